#include "controls/VbColor.h"

#include <QApplication>

namespace vbcolor {

QPalette::ColorRole SystemRole(int index, QPalette::ColorGroup* group) {
    if (group) *group = QPalette::Active;
    switch (index) {
        case 1:   // desktop
        case 12:  // application workspace
        case 16:  // button shadow
            return QPalette::Dark;
        case 2:   // active caption
        case 13:  // highlight
        case 26:  // hot-tracked item
        case 27:  // gradient of the active caption
        case 29:  // menu highlight
            return QPalette::Highlight;
        case 3:  // inactive caption
        case 28:
            if (group) *group = QPalette::Inactive;
            return QPalette::Highlight;
        case 5:  // window background
            return QPalette::Base;
        case 6:   // window frame
        case 21:  // 3D dark shadow
            return QPalette::Shadow;
        case 7:  // menu text
        case 8:  // window text
        case 9:  // caption text
            return QPalette::WindowText;
        case 14:  // highlighted text
            return QPalette::HighlightedText;
        case 17:  // grey text
            if (group) *group = QPalette::Disabled;
            return QPalette::WindowText;
        case 18:  // button text
            return QPalette::ButtonText;
        case 19:
            if (group) *group = QPalette::Inactive;
            return QPalette::HighlightedText;
        case 20:  // button highlight
            return QPalette::Light;
        case 22:  // 3D light
            return QPalette::Midlight;
        case 23:
            return QPalette::ToolTipText;
        case 24:
            return QPalette::ToolTipBase;
        case 15:  // button face
            return QPalette::Button;
        default:  // scroll bar, menu, borders, menu bar
            return QPalette::Window;
    }
}

QColor ToQColor(long color) {
    if (IsSystemColor(color)) {
        const uint32_t u = static_cast<uint32_t>(color);
        const int index = static_cast<int>(u & 0xFFFF);
        if ((u & 0x7FFF0000u) != 0 || index > 30) return QColor(0, 0, 0);
        QPalette::ColorGroup group;
        const QPalette::ColorRole role = SystemRole(index, &group);
        return QApplication::palette().color(group, role);
    }
    if (color < 0 || color > 0xFFFFFF) return QColor(0, 0, 0);
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

long OleTranslateColor(long color) {
    return FromQColor(ToQColor(color));
}

}  // namespace vbcolor
