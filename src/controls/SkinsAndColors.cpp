/*
 * Reads the colour scheme named in an INI file into global colours and paints a window's controls
 * with them. LoadAtStart puts the shipped files in place, LoadSkinSettings then chooses the
 * scheme, and LoadColorScheme fills the globals together with gPresent, which records the colours
 * the file really gave. SetColors goes through a window's children and applies only recorded
 * colours, running the whole load first if none has happened yet. Val and CBool turn the INI texts
 * into numbers and flags on the way.
 */
#include "controls/SkinsAndColors.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "controls/VbColor.h"
#include "platform/Globals.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "platform/qt/QuestionService.h"

namespace {
// Presence is kept apart from the value because 0 is a valid colour (black). Indexed by
// SchemeColor.
std::array<bool, SkinsAndColors::SchemeColorCount> gPresent{};
bool gSkinSettingsLoaded = false;

// The empty path SchemeFilePath returns for a refused name reads as an empty value, so the colours
// of such a scheme count as absent.
std::string readIni(const std::string& section, const std::string& key, const std::string& file) {
    if (file.empty()) return {};
    return profile::GetPrivateProfileString(section, key, "", 255, file);
}

// Strips spaces at both ends; a text of nothing but spaces becomes empty.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The default branch serves ButtonDownForeColor, so a colour added to the enum needs its own case
// here or it would overwrite that global.
long* valueOf(SkinsAndColors::SchemeColor c) {
    switch (c) {
        case SkinsAndColors::LabelForeColor:
            return &gLabelForeColor;
        case SkinsAndColors::TitleColor:
            return &gTitleColor;
        case SkinsAndColors::ButtonForeColor:
            return &gButtonForeColor;
        case SkinsAndColors::TextBoxBackColor:
            return &gTextBoxBackColor;
        case SkinsAndColors::TextBoxForeColor:
            return &gTextBoxForeColor;
        case SkinsAndColors::ListBoxBackColor:
            return &gListBoxBackColor;
        default:
            return &gButtonDownForeColor;
    }
}

// Colours go to a property of that name where the control has one, else to its palette.
void setColor(QWidget* w, const char* property, long color,
              std::initializer_list<QPalette::ColorRole> roles) {
    // This finds declared properties only. A dynamic property of the same name does not count, and
    // the palette is used instead.
    if (w->metaObject()->indexOfProperty(property) >= 0) {
        w->setProperty(property, QVariant::fromValue(color));
        return;
    }
    // Changes go into a copy of the palette and take effect with setPalette; roles not listed keep
    // their colours.
    QPalette pal = w->palette();
    const QColor c = vbcolor::ToQColor(color);
    for (QPalette::ColorRole r : roles) pal.setColor(r, c);
    w->setPalette(pal);
}

void setForeColor(QWidget* w, SkinsAndColors::SchemeColor c) {
    if (!SkinsAndColors::HasSchemeColor(c)) return;
    setColor(w, "ForeColor", *valueOf(c), {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
}

void setBackColor(QWidget* w, SkinsAndColors::SchemeColor c,
                  std::initializer_list<QPalette::ColorRole> roles) {
    if (!SkinsAndColors::HasSchemeColor(c)) return;
    setColor(w, "BackColor", *valueOf(c), roles);
}

// The parts Qt builds inside a combo box, spin box or list (its line edit, viewport and
// scroll bars) are not controls of the window.
bool isInnerPart(const QWidget* w, const QWidget* window) {
    if (w->objectName().startsWith("qt_")) return true;
    // Climbs from the control towards the window; a combo box, spin box or scrolling view on the
    // way means that the control belongs to it.
    for (const QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget()) {
        if (qobject_cast<const QComboBox*>(a) || qobject_cast<const QAbstractSpinBox*>(a)) return true;
        // QScrollArea is let through because it holds ordinary controls of the window, while a
        // list or text view holds its own viewport and scroll bars.
        if (qobject_cast<const QAbstractScrollArea*>(a) && !qobject_cast<const QScrollArea*>(a)) return true;
    }
    return false;
}

bool isTextBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}
bool isComboOrList(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QListView*>(w);
}
}  // namespace

namespace SkinsAndColors {

const char* SchemeKey(SchemeColor c) {
    // The order must match the SchemeColor enum, whose value is the index.
    static const char* keys[] = {"LabelForeColor",     "TitleColor",       "ButtonForeColor",
                                 "TextBoxBackColor",   "TextBoxForeColor", "ListBoxBackColor",
                                 "ButtonDownForeColor"};
    return keys[c];
}

std::optional<bool> CBool(const std::string& text) {
    const QString q = QString::fromStdString(trim(text));
    if (q.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (q.compare("False", Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    // The whole text must be a number: "-1" is true, "0.0" is false, and "2x" gives nullopt
    // although Val would read it as 2.
    const double d = q.toDouble(&ok);
    if (ok) return d != 0;
    return std::nullopt;
}

bool HasSchemeColor(SchemeColor c) {
    return gPresent[c];
}

// Marks the leading number between i and j and converts just that piece: " 12.5abc" gives 12.5,
// "abc" gives 0.
double Val(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
        // Hexadecimal: at most 8 digits, taken as a signed 32-bit value as the run time does.
        uint64_t v = 0;
        int digits = 0;
        for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && digits < 16;
             ++i, ++digits)
            v = v * 16 +
                static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(text[i]))
                                          ? text[i] - '0'
                                          : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10);
        // A trailing "&" or more than four digits make it a Long, else it is an Integer.
        if (digits > 4 || (i < text.size() && text[i] == '&'))
            return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
        // The width decides the sign: "&HFFFF" has four digits and gives -1, "&HFFFF&" gives
        // 65535, and "&H8000000F" gives -2147483633, which is system colour index 15.
        return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    }
    size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t digitsStart = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    }
    // No digit was found: nothing at all, a lone sign, or a point without digits such as "-.".
    if (j == digitsStart || (j == digitsStart + 1 && text[digitsStart] == '.')) return 0;
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        // The exponent counts only when a digit follows it, so "1e3" is 1000 but "5e" stays 5.
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
            j = k;
        }
    }
    // Passing only the scanned piece keeps strtod from accepting forms of its own; "0x10" ends at
    // the "x" and gives 0.
    return std::strtod(text.substr(i, j - i).c_str(), nullptr);
}

// Entries are 0x00BBGGRR, so number 1, RGB(0, 0, 128), is 128 * 65536 = 8388608.
long QBColor(int number) {
    static const long colors[16] = {
        vbcolor::RGB(0, 0, 0),      vbcolor::RGB(0, 0, 128),     vbcolor::RGB(0, 128, 0),
        vbcolor::RGB(0, 128, 128),  vbcolor::RGB(128, 0, 0),     vbcolor::RGB(128, 0, 128),
        vbcolor::RGB(128, 128, 0),  vbcolor::RGB(192, 192, 192), vbcolor::RGB(128, 128, 128),
        vbcolor::RGB(0, 0, 255),    vbcolor::RGB(0, 255, 0),     vbcolor::RGB(0, 255, 255),
        vbcolor::RGB(255, 0, 0),    vbcolor::RGB(255, 0, 255),   vbcolor::RGB(255, 255, 0),
        vbcolor::RGB(255, 255, 255)};
    return number >= 0 && number < 16 ? colors[number] : 0;
}

std::string LocalIniPath() {
    return gDataFolder + "Local.Ini";
}

std::string SchemeFilePath(const std::string& scheme) {
    // The scheme name is a folder name of the data folder, never a path.
    if (scheme.find('/') != std::string::npos || scheme.find("..") != std::string::npos) return {};
    // The folder and the file share the name: "Blue" gives "Blue/Blue.Ini", appended directly to
    // gDataFolder, which therefore has to end with a separator.
    return gDataFolder + scheme + "/" + scheme + ".Ini";
}

void LoadColorScheme() {
    const std::string file = SchemeFilePath(gSkinScheme);
    for (int i = 0; i < SchemeColorCount; ++i) {
        const auto c = static_cast<SchemeColor>(i);
        const std::string text = trim(readIni("Colors", SchemeKey(c), file));
        // Any text makes the colour present, even one without a number, which then paints black.
        // An absent colour is reset to 0, so nothing of the previous scheme stays behind.
        gPresent[i] = !text.empty();
        // Infinite values and those of 4.0e18 or more become 0 before the rounding, which needs a
        // value that fits the integer type.
        const double v = gPresent[i] ? Val(text) : 0;
        *valueOf(c) = (std::isfinite(v) && std::fabs(v) < 4.0e18) ? rounding::RoundHalfEvenTo<long>(v) : 0;
    }
    // Set even if the scheme gave no colour, so that SetColors does not repeat the load for each
    // window.
    gSkinSettingsLoaded = true;
}

void SetColors(QWidget* window) {
    if (!window) return;
    // Windows opened before anything loaded the scheme still get its colours.
    if (!gSkinSettingsLoaded) LoadAtStart();
    // Waiting events run before the children are listed, so controls they add or delete are
    // already accounted for.
    QCoreApplication::processEvents();
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        if (isInnerPart(w, window)) continue;
        const QString tag = w->property("Tag").toString();
        // This mark may stand anywhere in the tag and in any capitals; the tags below must match
        // exactly.
        if (tag.toLower().contains("nocolorchange")) continue;
        // Tags are tested before control types, so a text box tagged "Label" gets the label colour
        // and keeps its background.
        if (tag == "Label") {
            setForeColor(w, LabelForeColor);
        } else if (tag == "TitleColor") {
            setForeColor(w, TitleColor);
        } else if (tag == "ButtonLabel") {
            setForeColor(w, ButtonForeColor);
        } else if (isTextBox(w)) {
            setForeColor(w, TextBoxForeColor);
            setBackColor(w, TextBoxBackColor, {QPalette::Base});
        } else if (isComboOrList(w)) {
            // Two roles, because a list fills its area from Base while a closed combo box is
            // commonly drawn with Button.
            setBackColor(w, ListBoxBackColor, {QPalette::Base, QPalette::Button});
            setForeColor(w, TextBoxForeColor);
        }
    }
}

void SkinHook(QWidget*, const QString&, bool) {}

void SeedSchemeFiles() {
    if (gDataFolder.empty()) return;
    platform::SeedShippedTree(platform::AppPath() + "skins/schemes/", gDataFolder);
}

void LoadAtStart() {
    // Seeding comes first so that on a first run "Local.Ini" and the scheme folders exist when the
    // settings are read.
    SeedSchemeFiles();
    StartUp::LoadSkinSettings();
}

void ResetForTests() {
    gSkinSettingsLoaded = false;
    gPresent.fill(false);
    // Needs resetting here, because LoadSkinSettings leaves the old value when "UseSkins" is
    // missing or unreadable.
    gUseSkins = false;
    gSkinScheme.clear();
    gLocalIniPath.clear();
    for (int i = 0; i < SchemeColorCount; ++i) *valueOf(static_cast<SchemeColor>(i)) = 0;
}

}  // namespace SkinsAndColors

namespace StartUp {

void LoadSkinSettings() {
    // The settings always live in the data folder's "Local.Ini", which a first write creates.
    gLocalIniPath = SkinsAndColors::LocalIniPath();
    if (auto b = SkinsAndColors::CBool(readIni("Skins", "UseSkins", gLocalIniPath))) gUseSkins = *b;
    if (gUseSkins) {
        gSkinScheme = readIni("Skins", "SkinScheme", gLocalIniPath);
        std::error_code ec;
        const std::string path = SkinsAndColors::SchemeFilePath(gSkinScheme);
        // Only the folder is checked, not the scheme file in it. With the error code passed, a
        // failing check counts as a missing folder instead of throwing.
        if (trim(gSkinScheme).empty() || path.empty() ||
            !std::filesystem::exists(gDataFolder + gSkinScheme, ec)) {
            const QString q = "\"";
            MsgBox("Unable to use the Skin " + q + QString::fromStdString(gSkinScheme) + q +
                       ". The skin folder doesn't exist. You can go to the " + q + "Colors Screen" + q +
                       " and specify another " + q + "Color Scheme" + q + " and " + q + "Skin Scheme" + q +
                       " from there.",
                   vb::vbInformation | vb::vbOKOnly, "Skin Folder...");
            // Dropped in memory only; "Local.Ini" keeps the name, so the message returns at the
            // next load until the setting or the folder changes.
            gSkinScheme.clear();
            gUseSkins = false;
        }
    }
    // Runs with skins off too, since this call also marks the settings as loaded.
    SkinsAndColors::LoadColorScheme();
}

}  // namespace StartUp

namespace modIconFolder {

bool WriteINI(const std::string& section, const std::string& key, const std::optional<std::string>& value,
              const std::string& file) {
    if (file.empty()) return false;
    // A key without a name becomes a null key, which in the platform call of this name removes the
    // whole section; `value` is ignored then.
    if (key.empty()) return profile::WritePrivateProfileString(section, std::nullopt, std::nullopt, file);
    return profile::WritePrivateProfileString(section, key, value, file);
}

}  // namespace modIconFolder
