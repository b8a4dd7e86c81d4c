#pragma once
// The name of the running system among the Windows versions the wizard knows; "" on any other.
#include <QString>

namespace modGetOSVers {

// The fields of a system version record that decide its name.
struct VersionInfo {
    int platformId = 0;  // 0 Win32s, 1 Windows 95/98/Me, 2 NT
    int major = 0;
    int minor = 0;
    QString servicePack;
    int productType = 0;  // 1 workstation, 2 domain controller, 3 server
    int suiteMask = 0;
};

// The name of the first row of the table of known versions that `v` matches; "" when none does.
// The suite mask is compared as a whole number.
QString VersionName(const VersionInfo& v);

// The running system's name, read from QSysInfo: "" on anything but a known Windows version.
QString GetOSVersionName();

}  // namespace modGetOSVers
