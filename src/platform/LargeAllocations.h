#pragma once
// The program's allocation of large blocks on transparent huge pages, and glibc's thresholds
// fixed at the start so that freed blocks go back to the system. Calling this function from code
// that is always linked keeps both in the program.
namespace platform {
void UseLargeAllocations();
}  // namespace platform
