// The profile functions: GetPrivateProfile*, WritePrivateProfile* and the
// WIN.INI forms, over the line model of profile.h. Every call reads the
// file afresh and every change is written whole through write_file_atomic.
#include "platform/kernel/profile.h"

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"

#include <win32/winbase.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace kestrel::kernel {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only spaces and tabs are cut, at both ends; a string of nothing but blanks gives an empty view.
// The result points into the caller's text, so it must not outlive it.
std::string_view trim(std::string_view s) {
    std::size_t start = s.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    return s.substr(start, s.find_last_not_of(kBlanks) - start + 1);
}

// One pair goes, and only when both ends carry the same quote character: "'a'" inside double
// quotes keeps its inner quotes, and a value of a single quote character stays because it takes
// two characters to make a pair.
std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// Upper-casing happens on UTF-16 units rather than on the ANSI bytes, so letters outside ASCII
// fold too and no byte of a multi-byte character is mistaken for a letter.
std::u16string fold(std::string_view ansi) {
    std::u16string w = ansi_to_utf16(ansi);
    for (char16_t& c : w)
        c = upper_char(c);
    return w;
}

// The byte comparison comes first because it spares the two conversions whenever the spelling
// already matches.
bool same_name(std::string_view a, std::string_view b) {
    return a == b || fold(a) == fold(b);
}

} // namespace

// Works out what a line means while raw keeps it exactly as read, which is what serialize writes
// back. The views below point into line.raw, so they may only be taken after the move; name and
// value are copies.
IniDocument::Line IniDocument::classify(std::string raw, bool first) {
    Line line;
    line.raw = std::move(raw);
    std::string_view text = line.raw;
    // Without this skip a byte-order mark would sit in front of a '[' on the first line, and that
    // section would be read as plain text. The mark stays in raw, so a rewrite preserves it.
    if (first && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::string_view t = trim(text);
    // Blank lines and comments leave as Kind::Other with an empty name, which makes every lookup
    // pass over them.
    if (t.empty() || t.front() == ';')
        return line;
    if (t.front() == '[') {
        std::string_view rest = t.substr(1);
        line.kind = Kind::Section;
        // With no ']' the find gives npos and substr takes the whole rest, so "[ Fonts" and "[
        // Fonts ] x" both name the section "Fonts".
        line.name = trim(rest.substr(0, rest.find(']')));
        return line;
    }
    // The first '=' splits the line, so "a = b=c" is key "a" with value "b=c". Quotes are still on
    // the value here; only value() takes them off.
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        line.kind = Kind::Text;
        line.name = t;
        return line;
    }
    line.kind = Kind::Key;
    line.name = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

// Each round takes one line and then its line end. "a\r\n\r\nb" gives "a", "" and "b"; a line end
// at the very end of the file adds no empty line after it, and empty input gives no lines at all.
IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        doc.lines_.push_back(classify(std::string(bytes.substr(pos, end - pos)), pos == 0));
        pos = end;
        // Stepping over an optional CR and then an optional LF takes CR LF as one line end, and a
        // lone CR or a lone LF as one each. The order matters: "\n\r" counts as two.
        if (pos < bytes.size() && bytes[pos] == '\r')
            ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    return doc;
}

// Line ends are not remembered by parse, so a file that used bare LF, or had none after its last
// line, comes out with CR LF throughout after any change.
std::string IniDocument::serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

// Names that differ only in case are listed once, in the spelling met first, which is also the
// section that find_section answers.
std::vector<std::string> IniDocument::section_names() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Section)
            continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || same_name(n, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

bool IniDocument::has_section(std::string_view section) const {
    return find_section(section).has_value();
}

std::optional<std::size_t> IniDocument::find_section(std::string_view section) const {
    std::string_view want = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && same_name(lines_[i].name, want))
            return i;
    return std::nullopt;
}

// Answers the index one past the section's last line: the next header of any name, or the end of
// the file. Comments and blank lines before the next header therefore belong to this section.
std::size_t IniDocument::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return i;
}

// The header must be the index of a section line. Only lines up to the next header are searched,
// so keys under a second section of the same name are not found.
std::optional<std::size_t> IniDocument::find_key(std::size_t header, std::string_view key) const {
    std::string_view want = trim(key);
    for (std::size_t i = header + 1, end = section_end(header); i < end; ++i)
        if (lines_[i].kind == Kind::Key && same_name(lines_[i].name, want))
            return i;
    return std::nullopt;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> out;
    auto header = find_section(section);
    if (!header)
        return out;
    // A key is listed only when find_key leads back to this very line, which drops later
    // duplicates. The list thus holds exactly the keys whose values value() can answer.
    for (std::size_t i = *header + 1, end = section_end(*header); i < end; ++i)
        if (lines_[i].kind == Kind::Key && find_key(*header, lines_[i].name) == i)
            out.push_back(lines_[i].name);
    return out;
}

// Unlike keys(), this lists repeated keys every time they occur. Blanks around '=' are gone but
// quotes stay, so the line a = "x" is given as a="x".
std::vector<std::string> IniDocument::section_lines(std::string_view section) const {
    std::vector<std::string> out;
    auto header = find_section(section);
    if (!header)
        return out;
    for (std::size_t i = *header + 1, end = section_end(*header); i < end; ++i) {
        if (lines_[i].kind == Kind::Key)
            out.push_back(lines_[i].name + "=" + lines_[i].value);
        else if (lines_[i].kind == Kind::Text)
            out.push_back(lines_[i].name);
    }
    return out;
}

// An absent key gives nullopt while a key with nothing after '=' gives an empty string, and
// callers use their default only for the first. Since trimming came before unquoting, blanks
// inside the quotes survive.
std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    auto header = find_section(section);
    if (!header)
        return std::nullopt;
    auto at = find_key(*header, key);
    if (!at)
        return std::nullopt;
    return std::string(unquote(lines_[*at].value));
}

// Goes through classify so that the new line's kind and name agree with its raw text. The answer
// is the index of the header just added, which set and replace_section go on from.
std::size_t IniDocument::add_section(std::string_view section) {
    lines_.push_back(classify("[" + std::string(trim(section)) + "]", false));
    return lines_.size() - 1;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    auto header = find_section(section);
    std::size_t h = header ? *header : add_section(section);
    if (auto at = find_key(h, key)) {
        Line& line = lines_[*at];
        // The key keeps the spelling the file had, but blanks around '=' are not restored: "Size =
        // 1" set to 2 becomes "Size=2". The line is classified again so that raw, name and value
        // stay in step.
        line = classify(line.name + "=" + std::string(value), *at == 0);
        return;
    }
    // Starting at the header puts the first key of an empty section right below it. Otherwise the
    // last key or text line wins, so with "[a]", "x=1", "", "[b]" a new key lands after "x=1" and
    // the blank line still parts the sections.
    std::size_t after = h;
    for (std::size_t i = h + 1, end = section_end(h); i < end; ++i)
        if (lines_[i].kind == Kind::Key || lines_[i].kind == Kind::Text)
            after = i;
    std::string raw = std::string(trim(key)) + "=" + std::string(value);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1),
                  classify(std::move(raw), false));
}

bool IniDocument::erase_key(std::string_view section, std::string_view key) {
    auto header = find_section(section);
    if (!header)
        return false;
    bool erased = false;
    // All duplicates must go: removing only the first would bring the next one to light with its
    // older value. The header index stays valid because every erased line lies below it.
    while (auto at = find_key(*header, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
        erased = true;
    }
    return erased;
}

bool IniDocument::erase_section(std::string_view section) {
    bool erased = false;
    // Every section of this name is removed with all its lines, comments included, since a later
    // one left behind would become the section that counts.
    while (auto header = find_section(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(section_end(*header)));
        erased = true;
    }
    return erased;
}

void IniDocument::replace_section(std::string_view section, const std::vector<std::string>& lines) {
    auto header = find_section(section);
    std::size_t h = header ? *header : add_section(section);
    std::size_t at = h + 1;
    bool placed = false;
    // section_end is worked out again each round because every erase moves the next header up by
    // one. After an erase, i already points at the following line, hence the continue.
    for (std::size_t i = h + 1; i < section_end(h);) {
        if (lines_[i].kind == Kind::Key || lines_[i].kind == Kind::Text) {
            // Remembers where the first key or text line stood. Later erases happen at or below
            // that place, so it does not shift: with "[s]", "; c", "a=1", "", "b=2" the new lines
            // go in at index 2, between the comment and the blank line.
            if (!placed)
                at = i, placed = true;
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    for (const std::string& raw : lines)
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at++), classify(raw, false));
}

std::string profile_native_path(std::optional<std::string_view> name, DWORD* error) {
    // No name and an empty name differ: the first means win.ini, the second fails with
    // ERROR_FILE_NOT_FOUND.
    std::string win = name ? std::string(*name) : std::string("win.ini");
    if (win.empty()) {
        *error = ERROR_FILE_NOT_FOUND;
        return {};
    }
    // A separator or a colon means the caller chose a place, and the name goes to resolve_path
    // unchanged. A bare name gets the home folder in its Windows form, so that the file is still
    // found without regard to case.
    if (win.find_first_of("\\/:") == std::string::npos)
        win = windows_path(kestrel_home()) + "\\" + win;
    ResolvedPath p = resolve_path(win);
    *error = p.error;
    return p.native;
}

namespace {

// Profile calls of this process follow one another, so a write's read,
// change and rename are never interleaved with another's.
std::mutex& profile_lock() {
    // A function-local static is built on first use, and safely when several threads arrive at
    // once.
    static std::mutex m;
    return m;
}

// The arguments as the file's text (ANSI) and file names as UTF-8.
std::string text_arg(const char* s) {
    // A null pointer becomes an empty string, which is how a missing default ends up as "".
    // Callers for which null has a meaning of its own test the pointer before coming here.
    return s ? std::string(s) : std::string();
}
std::string text_arg(const char16_t* s) {
    return s ? utf16_to_ansi(s) : std::string();
}
std::optional<std::string> name_arg(const char* s) {
    // Null stays distinct from "", since profile_native_path treats the two differently.
    return s ? std::optional<std::string>(ansi_to_utf8(s)) : std::nullopt;
}
std::optional<std::string> name_arg(const char16_t* s) {
    return s ? std::optional<std::string>(utf16_to_utf8(s)) : std::nullopt;
}

// The unnamed second parameter only selects the overload: C{} picks the character type, and the
// narrow form needs no conversion because the document is ANSI already.
std::string out_text(const std::string& ansi, char) {
    return ansi;
}
std::u16string out_text(const std::string& ansi, char16_t) {
    return ansi_to_utf16(ansi);
}

// A single answer: cut to size - 1 characters, always NUL-terminated;
// answers the characters copied.
template <class C>
DWORD copy_value(const std::string& ansi, C* buf, DWORD size) {
    if (!buf || size == 0)
        return 0;
    auto text = out_text(ansi, C{});
    // One place is kept for the NUL: "hello" into a buffer of 4 gives "hel" and answers 3, so an
    // answer of size - 1 may mean the text was cut.
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buf, text.data(), n * sizeof(C));
    buf[n] = 0;
    return static_cast<DWORD>(n);
}

// A list answer: each item ended by a NUL and the list by one more. A list
// that does not fit is cut to size - 2 characters and ended by two NULs,
// and the answer is size - 2.
template <class C>
DWORD copy_list(const std::vector<std::string>& items, C* buf, DWORD size) {
    if (!buf || size == 0)
        return 0;
    std::basic_string<C> all;
    for (const std::string& item : items) {
        all += out_text(item, C{});
        all += C{0};
    }
    // The + 1 is the NUL that closes the list. Items "a" and "bc" make five characters with their
    // own NULs, need a buffer of six, and answer 4, the last item's NUL not being counted.
    if (all.size() + 1 <= size) {
        std::memcpy(buf, all.data(), all.size() * sizeof(C));
        buf[all.size()] = 0;
        // An empty list has no item NUL in front of the closing one, so a second is written when
        // there is room; a caller that looks for two NULs in a row then stops.
        if (all.empty() && size > 1)
            buf[1] = 0;
        return static_cast<DWORD>(all.empty() ? 0 : all.size() - 1);
    }
    if (size < 2) {
        buf[0] = 0;
        return 0;
    }
    // "ab" and "cd" need seven places; with a size of 5 the first three characters (a, b and a
    // NUL) are copied, two NULs follow, and the answer is 3.
    std::memcpy(buf, all.data(), (size - 2) * sizeof(C));
    buf[size - 2] = 0;
    buf[size - 1] = 0;
    return size - 2;
}

// The file's lines; a missing or unreadable file reads as empty, with the
// reason in *error.
IniDocument load(const std::string& native, DWORD* error) {
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = error_from_errno(errno, native);
        return {};
    }
    std::string bytes;
    char chunk[8192];
    ssize_t n;
    // On a read error the loop ends with n below zero and the bytes read so far are still parsed;
    // *error tells the caller. The error is taken from errno before the close, which could change
    // it.
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(n));
    *error = n < 0 ? error_from_errno(errno, native) : ERROR_SUCCESS;
    ::close(fd);
    return IniDocument::parse(bytes);
}

// The last error is cleared only on success; on failure it stays as write_file_atomic left it.
BOOL store(const std::string& native, const IniDocument& doc) {
    if (!write_file_atomic(native, doc.serialize()))
        return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Runs `read` on the file's document under the lock.
template <class C, class F>
auto with_document(const C* file, F&& read) {
    std::lock_guard guard(profile_lock());
    DWORD error = 0;
    std::string native = profile_native_path(name_arg(file), &error);
    // A name that cannot be mapped reads as an empty document, so readers answer their defaults
    // instead of failing.
    IniDocument doc = native.empty() ? IniDocument() : load(native, &error);
    // Must come before the call to read, because get_struct sets its own code. The other readers
    // leave this one in place, so a default taken from a missing file comes with the reason still
    // in GetLastError.
    SetLastError(error);
    return read(doc);
}

// Holds the folder of a profile file against the writers of other
// processes, so that two read-change-write rounds on one file never
// interleave and lose one change. Readers need no lock: the rename shows
// them the old file or the new one.
class FolderLock {
public:
    explicit FolderLock(const std::string& native) {
        std::string folder = native.substr(0, native.find_last_of('/'));
        // The folder is locked, not the file, because the rename puts a new file in place of the
        // old and a lock on the old one would not hold back a writer that opens the new. A file
        // directly under the root leaves an empty folder name, hence "/".
        fd_ = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // flock waits for the other process; a signal can interrupt the wait, and only that case
        // is tried again.
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_); // drops the lock
    }
    // A copy would close the same descriptor a second time and give up the lock while the other
    // object still counts on it.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Reads, lets `change` edit, and writes the file when `change` answers that
// it changed something.
template <class C, class F>
BOOL change_document(const C* file, F&& change) {
    std::lock_guard guard(profile_lock());
    DWORD error = 0;
    std::string native = profile_native_path(name_arg(file), &error);
    if (native.empty()) {
        SetLastError(error);
        return FALSE;
    }
    // Taken before load and held until after store, so the document being edited is still the
    // latest when it is written. The order is the same for every change: first the lock of this
    // process, then the folder's.
    FolderLock folder(native);
    IniDocument doc = load(native, &error);
    // A missing file is a fine start for a new one. Any other error stops here, because writing a
    // document that was not fully read would wipe out the contents it lacks.
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
        SetLastError(error);
        return FALSE;
    }
    // Nothing to change counts as success and leaves the file untouched, so erasing a key from a
    // file that does not exist does not create it.
    if (!change(doc)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    return store(native, doc);
}

// Only trailing blanks of the default go; leading ones stay. When all is blank, find_last_not_of
// gives npos and erase(0) empties the string.
std::string trim_default(std::string def) {
    std::size_t end = def.find_last_not_of(kBlanks);
    def.erase(end == std::string::npos ? 0 : end + 1);
    return def;
}

// Leading blanks, an optional sign, then decimal digits up to the first
// other character; no digits reads as 0. Held within a signed 32-bit value.
INT parse_int(std::string_view s) {
    s = trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        // Capping at 2^31 on every digit keeps v * 10 from overflowing however long the number is.
        // The cap is one above INT_MAX so that "-2147483648" still comes out exact; the clamp
        // below brings a positive 2^31 down to INT_MAX.
        v = std::min<long long>(v * 10 + (c - '0'), 1LL << 31);
    }
    v = negative ? -v : v;
    return static_cast<INT>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

template <class C>
DWORD get_string(const C* app, const C* key, const C* def, C* buf, DWORD size, const C* file) {
    return with_document(file, [&](const IniDocument& doc) {
        // A null section is tested first, so it lists the sections whatever the key is; a null key
        // lists the keys of the section.
        if (!app)
            return copy_list(doc.section_names(), buf, size);
        std::string section = text_arg(app);
        if (!key)
            return copy_list(doc.keys(section), buf, size);
        auto v = doc.value(section, text_arg(key));
        return copy_value(v ? *v : trim_default(text_arg(def)), buf, size);
    });
}

template <class C>
UINT get_int(const C* app, const C* key, INT def, const C* file) {
    return with_document(file, [&](const IniDocument& doc) {
        if (!app || !key)
            return static_cast<UINT>(def);
        auto v = doc.value(text_arg(app), text_arg(key));
        // The default is for a key that is absent; one that is present without digits gives 0. A
        // negative number comes back as its unsigned bit pattern, -1 as 0xFFFFFFFF.
        return static_cast<UINT>(v ? parse_int(*v) : def);
    });
}

template <class C>
DWORD get_section(const C* app, C* buf, DWORD size, const C* file) {
    return with_document(file, [&](const IniDocument& doc) {
        return copy_list(app ? doc.section_lines(text_arg(app)) : std::vector<std::string>{}, buf,
                         size);
    });
}

template <class C>
DWORD get_section_names(C* buf, DWORD size, const C* file) {
    return with_document(
        file, [&](const IniDocument& doc) { return copy_list(doc.section_names(), buf, size); });
}

template <class C>
BOOL write_string(const C* app, const C* key, const C* value, const C* file) {
    if (!app) {
        // All three NULL only asks to flush what is cached; nothing is.
        if (!key && !value)
            return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string section = text_arg(app);
    return change_document(file, [&](IniDocument& doc) {
        // The pointers choose the action: no key removes the whole section, no value removes the
        // key, and both given sets it. The erasing calls answer whether they found something,
        // which decides if the file is written.
        if (!key)
            return doc.erase_section(section);
        if (!value)
            return doc.erase_key(section, text_arg(key));
        doc.set(section, text_arg(key), text_arg(value));
        return true;
    });
}

// "key=value\0key=value\0\0" as its lines.
template <class C>
std::vector<std::string> split_list(const C* list) {
    std::vector<std::string> out;
    // An empty item marks the end of the list, so a list that begins with a NUL gives no lines.
    // The + 1 steps over the item's own NUL.
    for (const C* p = list; *p;) {
        std::basic_string<C> item(p);
        out.push_back(text_arg(item.c_str()));
        p += item.size() + 1;
    }
    return out;
}

template <class C>
BOOL write_section(const C* app, const C* list, const C* file) {
    if (!app) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string section = text_arg(app);
    return change_document(file, [&](IniDocument& doc) {
        // A null list removes the section with its header and comments, while an empty list keeps
        // those, drops the keys and text lines, and adds the section if it is not there.
        if (!list)
            return doc.erase_section(section);
        doc.replace_section(section, split_list(list));
        return true;
    });
}

// A structure is stored as two upper-case hex digits per byte and one more
// pair for the checksum, the low byte of the bytes' sum.
constexpr char kHex[] = "0123456789ABCDEF";

std::string struct_text(const BYTE* data, UINT size) {
    std::string out;
    unsigned sum = 0;
    // The extra round at i == size writes the checksum from the sum so far. The bytes 01 FF add up
    // to 0x100, whose low byte is 00, so the text is "01FF00"; a size of 0 gives just "00".
    for (UINT i = 0; i <= size; ++i) {
        BYTE b = i < size ? data[i] : static_cast<BYTE>(sum);
        sum += b;
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

template <class C>
BOOL get_struct(const C* app, const C* key, LPVOID data, UINT size, const C* file) {
    return with_document(file, [&](const IniDocument& doc) -> BOOL {
        auto v = app && key ? doc.value(text_arg(app), text_arg(key)) : std::nullopt;
        if (!v) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        // The stored length must fit the caller's size exactly: two digits per byte and two for
        // the checksum. Computing in size_t keeps the + 1 and the doubling from wrapping in 32
        // bits where size_t is wider. It also makes the length even, so the pairs below never run
        // past the end.
        if (!data || v->size() != 2 * (static_cast<std::size_t>(size) + 1)) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        std::string bytes;
        unsigned sum = 0;
        for (std::size_t i = 0; i < v->size(); i += 2) {
            int hi = hex_digit((*v)[i]), lo = hex_digit((*v)[i + 1]);
            if (hi < 0 || lo < 0) {
                SetLastError(ERROR_INVALID_DATA);
                return FALSE;
            }
            bytes += static_cast<char>(hi * 16 + lo);
        }
        for (UINT i = 0; i < size; ++i)
            sum += static_cast<BYTE>(bytes[i]);
        // Only the data bytes are summed; the last one is the checksum they are held against. The
        // caller's buffer is filled after this test, so it is untouched on every failure.
        if (static_cast<BYTE>(sum) != static_cast<BYTE>(bytes[size])) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        std::memcpy(data, bytes.data(), size);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

template <class C>
BOOL write_struct(const C* app, const C* key, LPVOID data, UINT size, const C* file) {
    if (!app || !key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string section = text_arg(app), name = text_arg(key);
    return change_document(file, [&](IniDocument& doc) {
        // Null data removes the key, as a null value does in write_string.
        if (!data)
            return doc.erase_key(section, name);
        doc.set(section, name, struct_text(static_cast<const BYTE*>(data), size));
        return true;
    });
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

// The A and W entry points differ only in the character type, which the templates deduce from the
// arguments; conversion happens in text_arg, name_arg and out_text. A null file name here reaches
// WIN.INI too.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf,
                                                 DWORD size, LPCSTR file) {
    return get_string(app, key, def, buf, size, file);
}
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buf,
                                                 DWORD size, LPCWSTR file) {
    return get_string(app, key, def, buf, size, file);
}
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR app, LPCSTR key, INT def, LPCSTR file) {
    return get_int(app, key, def, file);
}
WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR app, LPCWSTR key, INT def, LPCWSTR file) {
    return get_int(app, key, def, file);
}
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionA(LPCSTR app, LPSTR buf, DWORD size, LPCSTR file) {
    return get_section(app, buf, size, file);
}
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR app, LPWSTR buf, DWORD size,
                                                  LPCWSTR file) {
    return get_section(app, buf, size, file);
}
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR buf, DWORD size, LPCSTR file) {
    return get_section_names(buf, size, file);
}
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR buf, DWORD size, LPCWSTR file) {
    return get_section_names(buf, size, file);
}
WINBASEAPI BOOL WINAPI GetPrivateProfileStructA(LPCSTR app, LPCSTR key, LPVOID data, UINT size,
                                                LPCSTR file) {
    return get_struct(app, key, data, size, file);
}
WINBASEAPI BOOL WINAPI GetPrivateProfileStructW(LPCWSTR app, LPCWSTR key, LPVOID data, UINT size,
                                                LPCWSTR file) {
    return get_struct(app, key, data, size, file);
}
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR value,
                                                  LPCSTR file) {
    return write_string(app, key, value, file);
}
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR value,
                                                  LPCWSTR file) {
    return write_string(app, key, value, file);
}
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionA(LPCSTR app, LPCSTR list, LPCSTR file) {
    return write_section(app, list, file);
}
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR app, LPCWSTR list, LPCWSTR file) {
    return write_section(app, list, file);
}
WINBASEAPI BOOL WINAPI WritePrivateProfileStructA(LPCSTR app, LPCSTR key, LPVOID data, UINT size,
                                                  LPCSTR file) {
    return write_struct(app, key, data, size, file);
}
WINBASEAPI BOOL WINAPI WritePrivateProfileStructW(LPCWSTR app, LPCWSTR key, LPVOID data, UINT size,
                                                  LPCWSTR file) {
    return write_struct(app, key, data, size, file);
}

// The WIN.INI forms pass nullptr as the file. The character type has to be spelled out because it
// cannot be deduced from a bare nullptr.
WINBASEAPI DWORD WINAPI GetProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf,
                                          DWORD size) {
    return get_string<char>(app, key, def, buf, size, nullptr);
}
WINBASEAPI DWORD WINAPI GetProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buf,
                                          DWORD size) {
    return get_string<char16_t>(app, key, def, buf, size, nullptr);
}
WINBASEAPI UINT WINAPI GetProfileIntA(LPCSTR app, LPCSTR key, INT def) {
    return get_int<char>(app, key, def, nullptr);
}
WINBASEAPI UINT WINAPI GetProfileIntW(LPCWSTR app, LPCWSTR key, INT def) {
    return get_int<char16_t>(app, key, def, nullptr);
}
WINBASEAPI DWORD WINAPI GetProfileSectionA(LPCSTR app, LPSTR buf, DWORD size) {
    return get_section<char>(app, buf, size, nullptr);
}
WINBASEAPI DWORD WINAPI GetProfileSectionW(LPCWSTR app, LPWSTR buf, DWORD size) {
    return get_section<char16_t>(app, buf, size, nullptr);
}
WINBASEAPI BOOL WINAPI WriteProfileStringA(LPCSTR app, LPCSTR key, LPCSTR value) {
    return write_string<char>(app, key, value, nullptr);
}
WINBASEAPI BOOL WINAPI WriteProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR value) {
    return write_string<char16_t>(app, key, value, nullptr);
}
WINBASEAPI BOOL WINAPI WriteProfileSectionA(LPCSTR app, LPCSTR list) {
    return write_section<char>(app, list, nullptr);
}
WINBASEAPI BOOL WINAPI WriteProfileSectionW(LPCWSTR app, LPCWSTR list) {
    return write_section<char16_t>(app, list, nullptr);
}
