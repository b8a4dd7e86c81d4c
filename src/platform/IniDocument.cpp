/*
 * Splits INI text into lines, answers lookups from them, edits them in place and joins them back
 * into text. Parse hands each line to parseLine, which sorts it into section, key or other and
 * fills the name and value that findSection and findKey search. Serialize writes only the raw text
 * and line end, so an edit must change raw, not just name or value. Set therefore builds new text
 * with makeKeyLine or makeSectionLine and runs it through parseLine, which keeps both halves of a
 * line in step. Lines carry no link to their section: membership follows from order alone.
 */
#include "platform/IniDocument.h"

#include <cstring>

namespace ini {

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr const char* kBom = "\xEF\xBB\xBF";

// A fixed ASCII list: bytes from 0x80 up never count as blank, so Trim leaves them on names and
// values.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Settings names and values may hold any character; these would otherwise end the line, the
// name or the section header, or turn a key into a header.
std::string escape(const std::string& s, bool name, bool section) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Backslashes are doubled so that unescape can tell a written backslash followed by n from
        // a line break. As a key name, [a=b comes out as \[a\=b.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (name && !section && c == '=') {
            out += "\\=";
        } else if (name && !section && i == 0 && c == '[') {
            out += "\\[";
        } else if (section && c == ']') {
            out += "\\]";
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept. Before any character
        // but n and r the backslash is dropped and the character stands for itself, which covers
        // \\, \=, \[ and \].
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The first '=' that no backslash escapes.
std::size_t findUnescapedEquals(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            // Steps over the escaped character as well. In a\=b=c the '=' at index 2 is passed and
            // index 4 returned, giving the name a=b and the value c.
            ++i;
        } else if (s[i] == '=') {
            return i;
        }
    }
    return npos;
}

}  // namespace

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

Document Document::Parse(const std::string& bytes, Mode mode) {
    Document doc(mode);
    std::size_t pos = 0;
    // Kept out of the first line's text, where it would hide a '[' or become part of a key name;
    // Serialize puts it back.
    if (bytes.compare(0, 3, kBom) == 0) {
        doc.bom_ = true;
        pos = 3;
    }
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        std::string raw, eol;
        if (nl == npos) {
            raw = bytes.substr(pos);
            pos = bytes.size();
        } else {
            raw = bytes.substr(pos, nl - pos);
            eol.assign(1, '\n');
            pos = nl + 1;
        }
        // The carriage return moves into the line end, since Settings values are not trimmed and
        // would otherwise carry it.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
            eol = "\r" + eol;
        }
        doc.lines_.push_back(doc.parseLine(std::move(raw), std::move(eol)));
    }
    return doc;
}

Document::Line Document::parseLine(std::string raw, std::string eol) const {
    Line line;
    line.raw = std::move(raw);
    line.eol = std::move(eol);
    // The parameter has been moved from, so the text is read through the line's own copy from here
    // on.
    const std::string& r = line.raw;
    if (mode_ == Mode::Settings) {
        if (!r.empty() && r[0] == '[') {
            // The last ']' closes the header, so an escaped one inside the name does not cut it
            // short.
            std::size_t close = r.rfind(']');
            if (close != npos && close > 0) {
                line.kind = Kind::Section;
                line.name = unescape(r.substr(1, close - 1));
                return line;
            }
        }
        std::size_t eq = findUnescapedEquals(r);
        if (eq != npos) {
            line.kind = Kind::Key;
            line.name = unescape(r.substr(0, eq));
            line.value = unescape(r.substr(eq + 1));
            line.hasValue = true;
        }
        return line;
    }
    // Windows reads a line from its first non-blank character; '[' up to the last ']' names a
    // section, anything else with text is a key, its value after the first '='.
    std::size_t start = 0;
    while (start < r.size() && isBlank(r[start])) ++start;
    // Such lines stay Other: lookups pass over them and Serialize still writes them. Only Profile
    // mode knows ';' comments; in Settings mode a line starting with ';' that has an '=' is a key.
    if (start == r.size() || r[start] == ';') return line;
    if (r[start] == '[') {
        std::size_t close = r.rfind(']');
        if (close != npos && close > start) {
            line.kind = Kind::Section;
            line.name = Trim(r.substr(start + 1, close - start - 1));
            return line;
        }
    }
    // A line that opens with '[' but has no ']' also lands here and is read as a key.
    line.kind = Kind::Key;
    std::size_t eq = r.find('=', start);
    if (eq == npos) {
        line.name = Trim(r.substr(start));
    } else {
        // Only the first '=' divides the line: "Size = 10 = x" gives the name Size and the value
        // "10 = x".
        line.name = Trim(r.substr(start, eq - start));
        line.value = Trim(r.substr(eq + 1));
        line.hasValue = true;
    }
    return line;
}

std::string Document::Serialize() const {
    std::string out;
    if (bom_) out += kBom;
    for (const auto& l : lines_) {
        out += l.raw;
        out += l.eol;
    }
    return out;
}

std::string Document::newLineEnd() const {
    // The first line that has an end decides for added lines, even where the file mixes styles.
    for (const auto& l : lines_) {
        if (!l.eol.empty()) return l.eol;
    }
    return "\n";
}

std::string Document::makeKeyLine(const std::string& key, const std::string& value) const {
    if (mode_ == Mode::Settings) return escape(key, true, false) + "=" + escape(value, false, false);
    return key + "=" + value;
}

std::string Document::makeSectionLine(const std::string& section) const {
    std::string line(1, '[');
    line += mode_ == Mode::Settings ? escape(section, true, true) : section;
    line += ']';
    return line;
}

std::size_t Document::findSection(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && EqualNoCase(lines_[i].name, section)) return i;
    }
    return npos;
}

std::size_t Document::sectionEnd(std::size_t header) const {
    // Needs a real header index: npos + 1 wraps to 0, which would select the lines before the
    // first section.
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

std::size_t Document::findKey(std::size_t header, const std::string& key) const {
    std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && EqualNoCase(lines_[i].name, key)) return i;
    }
    return npos;
}

std::optional<std::string> Document::Get(const std::string& section, const std::string& key) const {
    std::size_t h = findSection(section);
    if (h == npos) return std::nullopt;
    std::size_t k = findKey(h, key);
    // Tells "key=", whose value is the empty string, from a bare "key", which has none.
    if (k == npos || !lines_[k].hasValue) return std::nullopt;
    return lines_[k].value;
}

bool Document::HasSection(const std::string& section) const {
    return findSection(section) != npos;
}

std::vector<std::string> Document::SectionNames() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (l.kind == Kind::Section) out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> Document::KeyNames(const std::string& section) const {
    std::vector<std::string> out;
    for (auto& e : Entries(section)) out.push_back(e.first);
    return out;
}

std::vector<std::pair<std::string, std::string>> Document::Entries(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t h = findSection(section);
    if (h == npos) return out;
    std::size_t end = sectionEnd(h);
    for (std::size_t i = h + 1; i < end; ++i) {
        // Unlike Get, this lists a bare key too, with an empty value, and repeats duplicates.
        if (lines_[i].kind == Kind::Key) out.emplace_back(lines_[i].name, lines_[i].value);
    }
    return out;
}

void Document::Set(const std::string& section, const std::string& key, const std::string& value) {
    std::size_t h = findSection(section);
    if (h != npos) {
        std::size_t k = findKey(h, key);
        if (k != npos) {
            // Keep the spelling of the name already in the file.
            std::string name = lines_[k].name;
            // Parsing the new text again makes Get return what a later read of the file would: in
            // Profile mode blanks around the value are written but trimmed from the stored value.
            lines_[k] = parseLine(makeKeyLine(name, value), lines_[k].eol);
            return;
        }
        // After the section's last non-blank line, so blank lines stay between sections.
        std::size_t end = sectionEnd(h);
        // With no text below the header the key goes right under it. With the header at 0, a key
        // at 1, a blank at 2 and the next header at 3, the new line goes in at 2.
        std::size_t at = h + 1;
        for (std::size_t i = h + 1; i < end; ++i) {
            if (!Trim(lines_[i].raw).empty()) at = i + 1;
        }
        std::string eol = newLineEnd();
        // A last line without a line end would otherwise run together with the new one.
        if (lines_[at - 1].eol.empty()) lines_[at - 1].eol = eol;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                      parseLine(makeKeyLine(key, value), eol));
        return;
    }
    std::string eol = newLineEnd();
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = eol;
    lines_.push_back(parseLine(makeSectionLine(section), eol));
    lines_.push_back(parseLine(makeKeyLine(key, value), eol));
}

bool Document::RemoveKey(const std::string& section, const std::string& key) {
    std::size_t h = findSection(section);
    if (h == npos) return false;
    std::size_t k = findKey(h, key);
    if (k == npos) return false;
    // Only the first match goes; a later duplicate in the section is what Get finds next.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
}

bool Document::RemoveSection(const std::string& section) {
    bool removed = false;
    // Removes every section of that name, or the next one would start answering lookups. Each pass
    // erases at least the header, so the search ends.
    for (std::size_t h = findSection(section); h != npos; h = findSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                     lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(h)));
        removed = true;
    }
    return removed;
}

}  // namespace ini
