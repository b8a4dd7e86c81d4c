/*
 * Finds a Windows product name by narrowing a version record step by step: platform first, then
 * major and minor number, then product type and suite mask. GetOSVersionName fills such a record
 * from QSysInfo and hands it to VersionName, so the names are kept in one place. An empty text
 * means that no name matched.
 */
#include "shell/modGetOSVers.h"

#include <QStringList>
#include <QSysInfo>

namespace modGetOSVers {

QString VersionName(const VersionInfo& v) {
    const QString sp = v.servicePack.toUpper();
    switch (v.platformId) {
        case 0:
            return "Windows 3.x";
        case 1:
            if (v.minor == 0) return sp.contains('C') ? "Windows 95 OSR2" : "Windows 95";
            if (v.minor == 10) return sp.contains('A') ? "Windows 98 SE" : "Windows 98";
            if (v.minor == 90) return "Windows Me";
            return "";
        // Platform 2 leaves the switch here and is told apart by the version numbers below.
        case 2:
            break;
        default:
            return "";
    }
    if (v.major == 3) {
        switch (v.minor) {
            case 0:
                return "Windows NT 3";
            case 1:
                return "Windows NT 3.1";
            case 5:
                return "Windows NT 3.5";
            case 51:
                return "Windows NT 3.51";
            default:
                return "";
        }
    }
    if (v.major == 4) return "Windows NT 4";
    if (v.major != 5) return "";
    if (v.minor == 0) {
        if (v.productType == 1) return "Windows 2000 Professional";
        // Type 2 gets no name for 5.0, while for 5.1 each type other than 1 takes a server name.
        if (v.productType != 3) return "";
        if (v.suiteMask == 2) return "Windows 2000 Advanced Server";
        if (v.suiteMask == 128) return "Windows 2000 DataCenter Server";
        return "Windows 2000 Server";
    }
    if (v.minor == 1) {
        if (v.productType == 1)
            return v.suiteMask == 512 ? "Windows XP Home Edition" : "Windows XP Professional";
        return v.suiteMask == 2 ? "Windows .NET Enterprise Server" : "Windows .NET Server";
    }
    return "";
}

QString GetOSVersionName() {
    // Only an NT kernel can be one of the versions named; everything else cannot be told.
    if (QSysInfo::kernelType() != "winnt") return "";
    const QStringList parts = QSysInfo::kernelVersion().split('.');
    VersionInfo v;
    v.platformId = 2;
    // A missing part reads as 0, since value() then gives an empty text. "5.1.2600" gives 5 and 1;
    // with type 1 and suiteMask left at 0 that becomes "Windows XP Professional".
    v.major = parts.value(0).toInt();
    v.minor = parts.value(1).toInt();
    v.productType = QSysInfo::prettyProductName().contains("Server") ? 3 : 1;
    return VersionName(v);
}

}  // namespace modGetOSVers
