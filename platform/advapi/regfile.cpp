// Reading and writing .reg files through the registry's own W functions.
#include "platform/advapi/regfile.h"

#include "platform/advapi/registry.h"
#include "platform/kernel/codepage.h"

#include <win32/winreg.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

namespace kestrel::advapi {
namespace {

// Converts between the registry and the text of .reg files. Export walks a key depth first through
// the enumeration functions, gathers the text as UTF-8 and encodes it once at the end. Import goes
// the other way: the bytes become joined UTF-8 lines, a Parser turns them into RegChange records,
// and these are applied in file order inside one Batch. Parsing ends before the first change is
// applied, so a refused line leaves the registry untouched. Value lines depend on the section
// above them, both in the Parser and through the one open key that apply hands from change to
// change.
constexpr char kHeader4[] = "REGEDIT4";
constexpr char kHeader5[] = "Windows Registry Editor Version 5.00";

// Puts the low byte of each unit first whatever the machine's byte order, so U+20AC becomes AC 20.
std::string bytes_of(const std::u16string& w) {
    std::string out;
    for (char16_t c : w) {
        out += static_cast<char>(c & 0xff);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::u16string utf16_of(const std::string& b) {
    std::u16string out;
    // The bound drops an odd last byte, which is why quotable tests the size for itself.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                     static_cast<unsigned char>(b[i + 1]) << 8);
    return out;
}

// These types hold text, so a REGEDIT4 file carries them in the ANSI page; other types pass
// through byte for byte.
bool is_string_type(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// ---------------------------------------------------------------------------
// Writing

std::string quoted(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        // Only these two are escaped. read_quoted takes whatever follows a backslash literally, so
        // the two functions stay inverse: C:\a is written C:\\a.
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Text fit for the quoted form: one final NUL, no other, no line breaks,
// and (for REGEDIT4) nothing the ANSI page cannot carry.
std::optional<std::string> quotable(const std::string& data, RegFormat format) {
    std::u16string w = utf16_of(data);
    // read_data adds exactly one NUL to quoted text, so data without a final NUL, or of odd size,
    // would not come back the same.
    if (data.size() % 2 || w.empty() || w.back() != 0)
        return std::nullopt;
    w.pop_back();
    for (char16_t c : w)
        if (c == 0 || c == '\r' || c == '\n')
            return std::nullopt;
    // The round trip comes back changed when the ANSI page lacks a character.
    if (format == RegFormat::Regedit4 && kernel::ansi_to_utf16(kernel::utf16_to_ansi(w)) != w)
        return std::nullopt;
    return kernel::utf16_to_utf8(w);
}

// "hex(N):" and the bytes, wrapped as regedit wraps them: a backslash after
// the comma once a line passes 76 characters, the rest indented by two.
std::string hex_list(const std::string& prefix, const std::string& bytes) {
    std::string out = prefix;
    // The value's name and the type prefix share the first line with the bytes, so they count
    // towards its length.
    std::size_t line = out.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char cell[4];
        std::snprintf(cell, sizeof cell, "%02x", static_cast<unsigned char>(bytes[i]));
        out += cell;
        line += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++line;
            // A continuation line starts at 2 for its indent and grows by 3 a byte, so it passes
            // 76 after 25 bytes (2 + 75 = 77).
            if (line > 76) {
                out += "\\\r\n  ";
                line = 2;
            }
        }
    }
    return out;
}

std::string value_line(const std::string& name, DWORD type, const std::string& data,
                       RegFormat format) {
    // A value really named @ is quoted, which keeps it apart from the unnamed one.
    std::string out = (name.empty() ? std::string("@") : quoted(name)) + "=";
    if (type == REG_SZ)
        if (auto text = quotable(data, format))
            return out + quoted(*text);
    // dword: stands for exactly four bytes, so a REG_DWORD of another size goes on to the hex
    // form.
    if (type == REG_DWORD && data.size() == 4) {
        char cell[16];
        // Starts at the last byte because the data is little-endian: 05 00 00 00 gives
        // dword:00000005.
        unsigned v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
        std::snprintf(cell, sizeof cell, "dword:%08x", v);
        return out + cell;
    }
    std::string bytes = data;
    if (format == RegFormat::Regedit4 && is_string_type(type))
        bytes = kernel::utf16_to_ansi(utf16_of(data));
    if (type == REG_BINARY)
        return hex_list(out + "hex:", bytes);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    return hex_list(out + prefix, bytes);
}

// A line break would split the line on reading, and the quoted form has no escape for it.
bool has_line_break(const std::string& name) {
    return name.find_first_of("\r\n") != std::string::npos;
}

// Appends one key's section, then its subkeys' sections, so an import meets parents before
// children. On failure `out` keeps partial text, which export_registry discards.
LONG export_key(HKEY key, const std::string& path, RegFormat format, std::string& out) {
    // The path ends in the name the caller has just enumerated, so this one test covers the key
    // names at each level.
    if (has_line_break(path))
        return ERROR_INVALID_DATA;
    out += "[" + path + "]\r\n";
    WCHAR name[16384];
    for (DWORD i = 0;; ++i) {
        DWORD count = 16384, type = 0, size = 0;
        // Without a data buffer this call only learns the size; the second call fills a buffer of
        // that size.
        LONG rc = RegEnumValueW(key, i, name, &count, nullptr, &type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        std::string data(size, '\0');
        // The first call left the name's length here, so the capacity must be set again.
        count = 16384;
        rc = RegEnumValueW(key, i, name, &count, nullptr, &type,
                           reinterpret_cast<LPBYTE>(data.data()), &size);
        if (rc != ERROR_SUCCESS)
            return rc;
        data.resize(size);
        std::string utf8 = kernel::utf16_to_utf8(name);
        if (has_line_break(utf8))
            return ERROR_INVALID_DATA;
        out += value_line(utf8, type, data, format) + "\r\n";
    }
    out += "\r\n";
    for (DWORD i = 0;; ++i) {
        // create_key admits names of at most 255 UTF-16 units, so 256 leaves room for the NUL.
        DWORD count = 256;
        LONG rc = RegEnumKeyExW(key, i, name, &count, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        HKEY sub;
        if ((rc = RegOpenKeyExW(key, name, 0, KEY_READ, &sub)) != ERROR_SUCCESS)
            return rc;
        rc = export_key(sub, path + "\\" + kernel::utf16_to_utf8(name), format, out);
        RegCloseKey(sub);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

// The root and the rest of "ROOT\path".
std::optional<std::pair<HKEY, std::string>> split_key_path(const std::string& path) {
    // With no backslash the whole text is the root: HKCU\Software splits into the root and
    // Software, HKCU alone gives an empty path.
    std::size_t slash = path.find('\\');
    auto root = root_by_name(path.substr(0, slash));
    if (!root)
        return std::nullopt;
    return std::make_pair(*root, slash == std::string::npos ? "" : path.substr(slash + 1));
}

// ---------------------------------------------------------------------------
// Reading

// The file as UTF-8 lines, continuations joined.
std::vector<std::string> file_lines(std::string_view bytes) {
    std::string text;
    // The mark alone picks the decoding, before the header is looked at; bytes without one are
    // read in the ANSI page.
    if (bytes.starts_with("\xFF\xFE"))
        text = kernel::utf16_to_utf8(utf16_of(std::string(bytes.substr(2))));
    else if (bytes.starts_with("\xEF\xBB\xBF"))
        text = bytes.substr(3);
    else
        text = kernel::ansi_to_utf8(bytes);
    std::vector<std::string> lines;
    std::string cur;
    bool continued = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // CR LF is one break, but a lone CR or LF ends a line too.
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        // Trimmed before the continuation test, so blanks after the backslash do not hide it.
        std::size_t last = line.find_last_not_of(" \t");
        line.erase(last == std::string::npos ? 0 : last + 1);
        if (continued) {
            std::size_t first = line.find_first_not_of(" \t");
            cur += first == std::string::npos ? "" : line.substr(first);
        } else {
            cur = line;
        }
        // Only a line containing "=hex" can continue; other lines that end in a backslash stay
        // whole. The test sees the joined text, so a list may run over many lines.
        continued = !cur.empty() && cur.back() == '\\' && cur.find('=') != std::string::npos &&
                    cur.find("=hex") != std::string::npos;
        if (continued) {
            cur.pop_back();
            continue;
        }
        lines.push_back(cur);
        if (end == text.size())
            break;
    }
    return lines;
}

// A quoted string at s[*pos] (which is '"'); *pos ends past the closing quote.
std::optional<std::string> read_quoted(const std::string& s, std::size_t* pos) {
    std::string out;
    std::size_t i = *pos + 1;
    for (; i < s.size() && s[i] != '"'; ++i) {
        // An escaped quote does not end the string. No escape has a special meaning: \n reads as
        // n.
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    if (i >= s.size())
        return std::nullopt;
    *pos = i + 1;
    return out;
}

// Reads one or two digits a byte, with blanks allowed around each. Empty input is an empty value,
// but "01," and "01,,02" are refused because a byte must follow each comma.
std::optional<std::string> read_hex(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    };
    skip();
    if (i == s.size())
        return out;
    while (true) {
        skip();
        unsigned v = 0;
        int digits = 0;
        for (; i < s.size() && digits < 2 && std::isxdigit(static_cast<unsigned char>(s[i]));
             ++i, ++digits)
            v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(s[i]))
                                                   ? s[i] - '0'
                                                   : (s[i] | 0x20) - 'a' + 10);
        if (digits == 0)
            return std::nullopt;
        out += static_cast<char>(v);
        skip();
        if (i == s.size())
            return out;
        // Also stops a third digit: in 012 the byte 01 is followed by 2, not by a comma.
        if (s[i] != ',')
            return std::nullopt;
        ++i;
    }
}

// With `remove` set, type and data carry nothing.
struct Parsed {
    bool remove = false;
    DWORD type = REG_NONE;
    std::string data; // as the W functions take it
};

std::optional<Parsed> read_data(const std::string& s, RegFormat format) {
    Parsed p;
    if (s == "-") {
        p.remove = true;
        return p;
    }
    if (s.starts_with("\"")) {
        std::size_t pos = 0;
        auto text = read_quoted(s, &pos);
        // Text after the closing quote, even a comment, makes the line unreadable.
        if (!text || pos != s.size())
            return std::nullopt;
        p.type = REG_SZ;
        p.data = bytes_of(kernel::utf8_to_utf16(*text) + u'\0');
        return p;
    }
    if (s.starts_with("dword:")) {
        std::string digits = s.substr(6);
        // Eight digits at most keep the number within 32 bits, and the digit test keeps stoul from
        // throwing or taking a sign.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        unsigned long v = std::stoul(digits, nullptr, 16);
        p.type = REG_DWORD;
        // Stores the low byte first: dword:0000012c gives 2c 01 00 00.
        for (int i = 0; i < 4; ++i)
            p.data += static_cast<char>(v >> (8 * i));
        return p;
    }
    std::size_t colon = s.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string kind = s.substr(0, colon);
    if (kind == "hex") {
        p.type = REG_BINARY;
    } else if (kind.starts_with("hex(") && kind.back() == ')' && kind.size() > 5 &&
               kind.size() <= 13 &&
               kind.substr(4, kind.size() - 5).find_first_not_of("0123456789abcdefABCDEF") ==
                   std::string::npos) {
        // "hex()" itself takes five characters, so the sizes 6 to 13 admitted above mean one to
        // eight digits, which fit a DWORD.
        p.type = static_cast<DWORD>(std::stoul(kind.substr(4, kind.size() - 5), nullptr, 16));
    } else {
        return std::nullopt;
    }
    auto bytes = read_hex(std::string_view(s).substr(colon + 1));
    if (!bytes)
        return std::nullopt;
    p.data = *bytes;
    // The changes go through the W functions, which take string data as UTF-16LE.
    if (format == RegFormat::Regedit4 && is_string_type(p.type))
        p.data = bytes_of(kernel::ansi_to_utf16(p.data));
    return p;
}

// Reads one line at a time into changes, keeping the section it is in.
class Parser {
public:
    explicit Parser(RegFormat format) : format_(format) {}

    bool line(const std::string& s, std::vector<RegChange>& out) {
        if (s.empty() || s.front() == ';')
            return true;
        if (s.front() == '[')
            return section(s, out);
        return value(s, out);
    }

private:
    bool section(const std::string& s, std::vector<RegChange>& out) {
        // Set again only for a key that is created, so a value line under a deleting section is
        // refused.
        in_key_ = false;
        if (s.back() != ']')
            return false;
        bool remove = s.size() > 2 && s[1] == '-';
        // Cuts the brackets and the minus: "[-HKCU\A]" has 9 characters, and 6 of them from index
        // 2 give HKCU\A.
        auto where = split_key_path(s.substr(remove ? 2 : 1, s.size() - (remove ? 3 : 2)));
        if (!where)
            return false;
        RegChange c;
        c.kind = remove ? RegChange::DeleteKey : RegChange::CreateKey;
        c.root = where->first;
        c.path = where->second;
        out.push_back(c);
        in_key_ = !remove;
        if (in_key_)
            current_ = c;
        return true;
    }

    bool value(const std::string& s, std::vector<RegChange>& out) {
        if (!in_key_)
            return false;
        // Starts from the section's change to take over its root and path; the name stays empty
        // for @.
        RegChange c = current_;
        std::size_t pos = 0;
        if (s.front() == '@') {
            pos = 1;
        } else if (s.front() == '"') {
            auto n = read_quoted(s, &pos);
            if (!n)
                return false;
            c.name = *n;
        } else {
            return false;
        }
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
            ++pos;
        if (pos >= s.size() || s[pos] != '=')
            return false;
        std::size_t start = s.find_first_not_of(" \t", pos + 1);
        // Nothing after the equals sign gives an empty string, which read_data refuses for want of
        // a colon.
        auto data = read_data(start == std::string::npos ? "" : s.substr(start), format_);
        if (!data)
            return false;
        c.kind = data->remove ? RegChange::DeleteValue : RegChange::SetValue;
        c.type = data->type;
        c.data = std::move(data->data);
        out.push_back(std::move(c));
        return true;
    }

    RegFormat format_;
    bool in_key_ = false;
    RegChange current_;
};

// One change made through the W functions; a missing key or value to
// delete is no failure.
LONG apply(const RegChange& c, HKEY* key) {
    std::u16string path = kernel::utf8_to_utf16(c.path);
    std::u16string name = kernel::utf8_to_utf16(c.name);
    switch (c.kind) {
    // The key opened here stays in *key for the value changes that follow, so they need no path of
    // their own. The Parser lets no value come before its section.
    case RegChange::CreateKey:
        if (*key)
            RegCloseKey(*key);
        *key = nullptr;
        return RegCreateKeyExW(c.root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key,
                               nullptr);
    case RegChange::DeleteKey: {
        LONG rc = delete_tree(c.root, c.path);
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    case RegChange::SetValue:
        return RegSetValueExW(*key, name.c_str(), 0, c.type,
                              reinterpret_cast<const BYTE*>(c.data.data()),
                              static_cast<DWORD>(c.data.size()));
    case RegChange::DeleteValue: {
        LONG rc = RegDeleteValueW(*key, name.c_str());
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    }
    return ERROR_INVALID_PARAMETER;
}

} // namespace

LONG export_registry(const std::string& key_path, RegFormat format, std::string* out) {
    auto where = split_key_path(key_path);
    if (!where)
        return ERROR_BAD_PATHNAME;
    HKEY key;
    std::u16string sub = kernel::utf8_to_utf16(where->second);
    LONG rc = RegOpenKeyExW(where->first, sub.c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The root gets its full name even when the caller gave the short one, so HKCU\Software is
    // exported as HKEY_CURRENT_USER\Software.
    std::string path = root_name(where->first);
    if (!where->second.empty())
        path += "\\" + where->second;
    std::string text =
        std::string(format == RegFormat::Regedit4 ? kHeader4 : kHeader5) + "\r\n\r\n";
    rc = export_key(key, path, format, text);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (format == RegFormat::Regedit4)
        *out = kernel::utf8_to_ansi(text);
    else
        *out = "\xFF\xFE" + bytes_of(kernel::utf8_to_utf16(text));
    return ERROR_SUCCESS;
}

std::optional<std::vector<RegChange>> parse_registry_file(std::string_view bytes) {
    std::vector<std::string> lines = file_lines(bytes);
    std::size_t first = 0;
    // Blank lines may come before the header, which must then match exactly.
    while (first < lines.size() && lines[first].empty())
        ++first;
    if (first == lines.size())
        return std::nullopt;
    RegFormat format;
    if (lines[first] == kHeader4)
        format = RegFormat::Regedit4;
    else if (lines[first] == kHeader5)
        format = RegFormat::Version5;
    else
        return std::nullopt;
    std::vector<RegChange> out;
    Parser parser(format);
    // One refused line drops the changes gathered so far; the caller gets the whole list or none.
    for (std::size_t i = first + 1; i < lines.size(); ++i)
        if (!parser.line(lines[i], out))
            return std::nullopt;
    return out;
}

LONG import_registry(std::string_view bytes) {
    auto changes = parse_registry_file(bytes);
    if (!changes)
        return ERROR_BAD_FORMAT;
    // Holds the registry's lock until this function returns. When a change fails, commit is not
    // called and the destructor rolls back.
    Batch batch;
    HKEY key = nullptr;
    LONG rc = ERROR_SUCCESS;
    for (const RegChange& c : *changes)
        if ((rc = apply(c, &key)) != ERROR_SUCCESS)
            break;
    if (key)
        RegCloseKey(key);
    return rc == ERROR_SUCCESS ? batch.commit() : rc;
}

} // namespace kestrel::advapi
