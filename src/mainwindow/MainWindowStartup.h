#pragma once
// Start-up wiring of the main window: registers frmVesk as the shell's and the savers' main
// window and fills the shell's hooks with the services of the layers above it.
void InstallMainWindow();
