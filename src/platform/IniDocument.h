#pragma once
// The INI text behind both the profile functions (GetPrivateProfileStringA and
// WritePrivateProfileStringA) and the per-user settings store (the registry branch that
// GetSetting and SaveSetting use). A document keeps every line of the file as it was read, so
// a change to one key rewrites only that key's line and leaves comments, odd lines, line ends
// and a byte-order mark exactly as they were. Section and key names are compared without
// regard to (ASCII) case; the spelling first written is kept.
#include <optional>
#include <string>
#include <vector>

namespace ini {

// Profile: Windows profile-file rules (names and values trimmed, lines taken as they stand).
// Settings: our settings store, whose names and values may hold any character; '\', line
// breaks, '=' in names and ']' in section names are written with a backslash escape.
enum class Mode { Profile, Settings };

class Document {
public:
    explicit Document(Mode mode = Mode::Profile) : mode_(mode) {}

    static Document Parse(const std::string& bytes, Mode mode);
    std::string Serialize() const;

    // The stored value text of a key (Profile: trimmed, quotes not yet removed). Empty optional
    // when the section or the key is missing, or the key's line has no '='.
    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    bool HasSection(const std::string& section) const;
    // Section names in file order (the lines before the first section have no name and are
    // not listed), and the key names of the first section of that name.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(const std::string& section) const;
    // Keys with their values, in file order, of the first section of that name.
    std::vector<std::pair<std::string, std::string>> Entries(const std::string& section) const;

    // Sets a key, adding it after the section's last entry or adding the section at the end.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Each returns whether something was removed.
    bool RemoveKey(const std::string& section, const std::string& key);
    bool RemoveSection(const std::string& section);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string raw;  // without its line end
        std::string eol;  // "\n", "\r\n" or "" (last line without a line end)
        Kind kind = Kind::Other;
        std::string name;   // section or key name, as the file spells it (unescaped)
        std::string value;  // key value (unescaped)
        bool hasValue = false;
    };

    Line parseLine(std::string raw, std::string eol) const;
    std::string makeKeyLine(const std::string& key, const std::string& value) const;
    std::string makeSectionLine(const std::string& section) const;
    std::string newLineEnd() const;
    // Index of the first header line of the section, or npos; the end of that section.
    std::size_t findSection(const std::string& section) const;
    std::size_t sectionEnd(std::size_t header) const;
    std::size_t findKey(std::size_t header, const std::string& key) const;

    Mode mode_;
    bool bom_ = false;
    std::vector<Line> lines_;
};

// ASCII case-insensitive comparison, as the profile functions compare names.
bool EqualNoCase(const std::string& a, const std::string& b);
// Whitespace (space, tab, and the other ASCII blanks) trimmed from both ends.
std::string Trim(const std::string& s);

}  // namespace ini
