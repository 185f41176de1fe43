// The INI file model behind the profile functions: a file is kept as its
// lines, so a write changes only the lines it must and every comment, blank
// line and the order of the rest survive.
#pragma once

#include <win32/windef.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::kernel {

// One INI file. Text is in the ANSI code page, as the file holds it; names
// compare without regard to case. Blanks (spaces and tabs) around section
// names, keys and values do not count. A line whose first character past
// the blanks is '[' starts a section (its name runs to ']' or the end), ';'
// makes a comment, and a line with '=' is a key; anything else is kept as
// plain text of its section. Lines before the first section belong to no
// section and are never read as keys. Where a section or key appears twice,
// the first one counts.
class IniDocument {
public:
    // Splits at CR LF, LF or a lone CR. A leading UTF-8 byte-order mark is
    // kept but does not count as text.
    static IniDocument parse(std::string_view bytes);
    // Every line ended by CR LF.
    std::string serialize() const;

    std::vector<std::string> section_names() const;
    bool has_section(std::string_view section) const;
    // The keys of a section, in file order (each once).
    std::vector<std::string> keys(std::string_view section) const;
    // The section's key lines as "key=value" and its plain text lines.
    std::vector<std::string> section_lines(std::string_view section) const;
    // The value as stored, blanks trimmed and one pair of matching quotes
    // (double or single) removed.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the key's value, or adds the key after the section's last
    // key (adding the section at the end of the file when missing).
    void set(std::string_view section, std::string_view key, std::string_view value);
    // Answer whether anything was removed.
    bool erase_key(std::string_view section, std::string_view key);
    bool erase_section(std::string_view section);
    // Puts `lines` ("key=value" or plain text) in place of the section's
    // keys and text lines; its comments and blank lines stay.
    void replace_section(std::string_view section, const std::vector<std::string>& lines);

private:
    enum class Kind { Other, Section, Key, Text };
    struct Line {
        std::string raw;
        Kind kind = Kind::Other;
        std::string name;  // section name or key, trimmed
        std::string value; // a key's value, trimmed
    };

    static Line classify(std::string raw, bool first);
    std::optional<std::size_t> find_section(std::string_view section) const;
    std::size_t section_end(std::size_t header) const;
    std::optional<std::size_t> find_key(std::size_t header, std::string_view key) const;
    std::size_t add_section(std::string_view section);

    std::vector<Line> lines_;
};

// The native path of a profile file named in UTF-8: a name without a folder
// lives in the Windows folder (KESTREL_HOME), and no name at all means
// WIN.INI there. Answers "" with *error set when it cannot be mapped.
std::string profile_native_path(std::optional<std::string_view> name, DWORD* error);

} // namespace kestrel::kernel
