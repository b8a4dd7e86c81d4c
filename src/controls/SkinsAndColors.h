#pragma once
// Colour schemes ("skins"): the scheme in use is named in the data folder's "Local.Ini"
// (section "Skins"), and its seven colours live in the data folder's scheme folder, in the
// file <scheme>/<scheme>.Ini, section "Colors". Windows paint their tagged controls with
// those colours when they load. A control's tag is its dynamic property "Tag" (a QString).
#include <QString>
#include <optional>
#include <string>

class QWidget;

// The scheme in use and its colours (0x00BBGGRR or system colour values).
inline bool gUseSkins = false;
inline std::string gSkinScheme;
inline std::string gLocalIniPath;
inline long gLabelForeColor = 0;
inline long gTitleColor = 0;
inline long gButtonForeColor = 0;
inline long gTextBoxBackColor = 0;
inline long gTextBoxForeColor = 0;
inline long gListBoxBackColor = 0;
// A colour number 0 to 15 of the 16-colour palette (QBColor).
inline long gButtonDownForeColor = 0;

namespace SkinsAndColors {

// The seven scheme keys, in the order they are read.
enum SchemeColor {
    LabelForeColor,
    TitleColor,
    ButtonForeColor,
    TextBoxBackColor,
    TextBoxForeColor,
    ListBoxBackColor,
    ButtonDownForeColor,
    SchemeColorCount
};
const char* SchemeKey(SchemeColor c);
// Whether the scheme file gave this colour a value; a colour without one is not applied.
bool HasSchemeColor(SchemeColor c);

// Reads the seven colours of the scheme gSkinScheme.
void LoadColorScheme();
// Paints the tagged controls, text boxes, combo boxes and list boxes of `window` with the
// scheme's colours; loads the scheme in use first when nothing has loaded it yet.
void SetColors(QWidget* window);
// Windows call it as they load; it does nothing.
void SkinHook(QWidget* window, const QString& unit, bool flag);

// The colour of number 0 to 15 of the 16-colour palette as 0x00BBGGRR; other numbers give black.
long QBColor(int number);
// The run time's Boolean conversion of a stored text: "True" or "False" in any capitals, or a
// number (not 0 is true); nullopt for anything else.
std::optional<bool> CBool(const std::string& text);
// The run time's Val: the leading number of a text ("&H" hexadecimal too), 0 when there is none.
double Val(const std::string& text);

// The data folder's "Local.Ini".
std::string LocalIniPath();
// The scheme file of `scheme`, or "" for a name that cannot be a folder of the data folder.
std::string SchemeFilePath(const std::string& scheme);

// Copies the shipped scheme files (the program folder's "skins/schemes/") that are missing
// into the data folder, as the installer would have: "Local.Ini", "Skins.INI" and the scheme
// folders. Nothing already there is replaced.
void SeedSchemeFiles();
// What start-up runs once: seeds the scheme files and loads the scheme in use.
void LoadAtStart();

// Tests: forget the loaded scheme, so the next SetColors loads it again.
void ResetForTests();

}  // namespace SkinsAndColors

namespace StartUp {
// Finds the scheme in use in "Local.Ini" and loads its colours.
void LoadSkinSettings();
}  // namespace StartUp

namespace modIconFolder {
// Writes (or, with no value, removes) a key of an INI file; true unless the write failed.
// An empty file name writes nothing.
bool WriteINI(const std::string& section, const std::string& key, const std::optional<std::string>& value,
              const std::string& file);
}  // namespace modIconFolder
