// The list and combo boxes' shared pieces: item text comparison, the
// directory listing of LB_DIR / CB_DIR, and DlgDirList, DlgDirSelectEx and
// their combo box forms.
#include "platform/user/controls/lists.h"

#include <win32/winbase.h>
#include <win32/winnls.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrel::user::controls {
namespace {

// Letters of the first 256 code points, folded to upper case.
char16_t fold(char16_t c) {
    // ASCII letters sit 32 apart, so u'k' (0x6B) becomes u'K' (0x4B).
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    // The accented Latin-1 letters keep the same distance of 32, é 0xE9 giving É 0xC9. 0xF7 is the
    // division sign, which would turn into the multiplication sign 0xD7, and 0xFF stays as it is
    // because its capital lies outside this block.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    return c;
}

// The order item texts sort in: punctuation and symbols, then digits, then
// letters, case ignored; other characters after them by code.
unsigned sort_key(char16_t c) {
    // Folding first lets the tests below look at capitals only, and gives both cases of a letter
    // the same key.
    c = fold(c);
    if (c >= u'0' && c <= u'9')
        return 0x10000u + c;
    if (c >= u'A' && c <= u'Z')
        return 0x20000u + c;
    // What is left of ASCII keeps its bare code, below each of the offset groups. So u'_' (0x5F)
    // sorts before u'0' (0x10030), that before u'a' (0x20041), and é (0x300C9) comes after the
    // whole alphabet.
    if (c < 0x80)
        return c;
    return 0x30000u + c;
}

// The colon counts too, so that a drive-relative path such as "c:*.txt" splits into "c:" and
// "*.txt".
bool is_separator(char16_t c) {
    return c == u'\\' || c == u'/' || c == u':';
}

// Where the folder part of a path and pattern ends (0 when it has none).
std::size_t folder_end(std::u16string_view file_pattern) {
    // Searches backwards and returns the index just past the last separator, so the folder part
    // keeps it: "C:\data\*.txt" gives 8, and substr(0, 8) is "C:\data\". A pattern can then be
    // appended without adding a separator.
    for (std::size_t i = file_pattern.size(); i > 0; --i)
        if (is_separator(file_pattern[i - 1]))
            return i;
    return 0;
}

bool is_folder(const std::u16string& path) {
    // A path that does not exist, or one with wildcards in it, yields the invalid value. That
    // value has all bits set, directory bit included, so it must be ruled out before the bit is
    // tested.
    const DWORD attrs = GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

// Files with nothing but these attributes are listed unless DDL_EXCLUSIVE
// asks for the flagged kinds alone.
constexpr DWORD kSpecial = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The DDL_ flags for these kinds have the same bit values as the file attributes, which is why the
// two can be masked against each other directly.
bool file_wanted(DWORD attrs, UINT flags) {
    const DWORD kinds = flags & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE);
    // Exclusive: one requested attribute is enough, and a plain file is left out.
    if (flags & DDL_EXCLUSIVE)
        return attrs & kinds;
    // Otherwise each special attribute a file carries must have been asked for. A read-only and
    // hidden file under DDL_READONLY alone leaves the hidden bit over and is not listed. The
    // archive bit is not in kSpecial, so it never keeps a file out.
    return (attrs & kSpecial & ~kinds) == 0;
}

// Calls `each` for every entry FindFirstFile gives for `pattern`; false
// when the folder cannot be read (an empty match is no error).
template <class Each>
bool each_entry(const std::u16string& pattern, Each&& each) {
    WIN32_FIND_DATAW fd{};
    HANDLE f = FindFirstFileW(pattern.c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_NO_MORE_FILES;
    // FindFirstFileW has already filled in the first entry, so it is handed on before the next one
    // is fetched.
    do
        each(fd);
    while (FindNextFileW(f, &fd));
    FindClose(f);
    return true;
}

std::u16string name_of(const WIN32_FIND_DATAW& fd) {
    return std::u16string(reinterpret_cast<const char16_t*>(fd.cFileName));
}

} // namespace

// Compares by key, character by character. When one text is the start of the other the shorter
// goes first: "File" comes before "file10", while "FILE" and "file" are equal.
int compare_nocase(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = sort_key(a[i]), y = sort_key(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// An empty prefix matches every text. A text shorter than the prefix is turned down before the
// comparison.
bool starts_nocase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           compare_nocase(text.substr(0, prefix.size()), prefix) == 0;
}

bool list_directory(std::u16string_view path_in, UINT flags,
                    const std::function<void(const std::u16string&)>& add) {
    std::u16string file_pattern(path_in.empty() ? u"*.*" : path_in);
    // A bare folder stands for its whole contents: "C:\data" becomes "C:\data\*.*". This has to
    // come before the split below, which would otherwise take "data" for the pattern.
    if (is_folder(file_pattern))
        file_pattern += u"\\*.*";
    const std::u16string folder = file_pattern.substr(0, folder_end(file_pattern));
    bool ok = true;
    // With DDL_EXCLUSIVE and no file kind asked for, no file could pass file_wanted, so the file
    // pass is skipped altogether. DDL_EXCLUSIVE with DDL_DIRECTORY thus lists folders only.
    const bool files = !(flags & DDL_EXCLUSIVE) ||
                       (flags & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE));
    if (files)
        ok = each_entry(file_pattern, [&](const WIN32_FIND_DATAW& fd) {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                file_wanted(fd.dwFileAttributes, flags))
                add(name_of(fd));
        });
    // The passes run in the order files, folders, drives, and a folder that cannot be read ends
    // the listing there. Names already handed to `add` are not taken back.
    if (ok && (flags & DDL_DIRECTORY))
        // Every folder is listed, whatever the pattern asks of files.
        ok = each_entry(folder + u"*.*", [&](const WIN32_FIND_DATAW& fd) {
            // "." is dropped but ".." stays, so the user can walk up. Hidden folders need
            // DDL_HIDDEN.
            const std::u16string name = name_of(fd);
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." &&
                ((fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0 || (flags & DDL_HIDDEN)))
                add(u"[" + name + u"]");
        });
    if (ok && (flags & DDL_DRIVES)) {
        // Bit 0 stands for drive a: a mask of 0x5 adds "[-a-]" and "[-c-]".
        const DWORD drives = GetLogicalDrives();
        for (int d = 0; d < 26; ++d)
            if (drives & (1u << d))
                add(std::u16string(u"[-") + static_cast<char16_t>(u'a' + d) + u"-]");
    }
    return ok;
}

// The values are positional and must follow the field order of DirMessages: reset, dir,
// get_cursel, get_textlen, get_text. The extern declarations in the header give these constants
// external linkage, which const alone would not.
const DirMessages kListDirMessages{LB_RESETCONTENT, LB_DIR, LB_GETCURSEL, LB_GETTEXTLEN,
                                   LB_GETTEXT};
const DirMessages kComboDirMessages{CB_RESETCONTENT, CB_DIR, CB_GETCURSEL, CB_GETLBTEXTLEN,
                                    CB_GETLBTEXT};

// Splits the path into folder and pattern, makes the folder current, fills the control and shows
// the current folder in the label. An `id` or `static_id` of 0 leaves that control out, and a null
// `path_buf` lists "*.*" in the current folder.
int dlg_dir_list(HWND dlg, LPWSTR path_buf, int id, int static_id, UINT flags,
                 const DirMessages& m) {
    std::u16string file_pattern =
        path_buf ? std::u16string(reinterpret_cast<char16_t*>(path_buf)) : u"";
    std::u16string folder, pattern;
    if (!file_pattern.empty() && is_folder(file_pattern)) {
        folder = file_pattern;
        pattern = u"*.*";
    } else {
        // "C:\data\*.txt" splits into "C:\data\" and "*.txt". A path that ends in a separator
        // leaves no pattern, and "*.*" takes its place.
        folder = file_pattern.substr(0, folder_end(file_pattern));
        pattern = file_pattern.substr(folder.size());
        if (pattern.empty())
            pattern = u"*.*";
    }
    // The listing's folder becomes the current one, as the dialogs that
    // walk folders expect.
    if (!folder.empty() && !SetCurrentDirectoryW(reinterpret_cast<LPCWSTR>(folder.c_str())))
        return FALSE;
    // The caller gets back the pattern alone, since the folder is now the current one:
    // "C:\data\*.txt" comes back as "*.txt".
    if (path_buf && pattern.size() <= std::max<std::size_t>(file_pattern.size(), 3))
        std::copy(pattern.c_str(), pattern.c_str() + pattern.size() + 1,
                  reinterpret_cast<char16_t*>(path_buf));
    if (id) {
        HWND list = GetDlgItem(dlg, id);
        if (!list)
            return FALSE;
        // The directory message adds to what the control holds, so the old items go first. The
        // pattern has no folder and relies on the current directory set above. It is a local
        // string, so the message must be sent, not posted.
        SendMessageW(list, m.reset, 0, 0);
        SendMessageW(list, m.dir, flags & ~DDL_POSTMSGS, reinterpret_cast<LPARAM>(pattern.c_str()));
    }
    if (static_id) {
        // A missing label is no failure, unlike a missing list.
        if (HWND label = GetDlgItem(dlg, static_id)) {
            WCHAR cwd[MAX_PATH];
            if (GetCurrentDirectoryW(MAX_PATH, cwd))
                SetWindowTextW(label, cwd);
        }
    }
    return TRUE;
}

// Turns the selected item back into a path piece. TRUE means a folder or drive. FALSE means a file
// name, or no selection or no control, and in those last two cases a given buffer is left empty.
BOOL dlg_dir_select(HWND dlg, LPWSTR out, int count, int id, const DirMessages& m) {
    if (out && count > 0)
        out[0] = 0;
    HWND list = GetDlgItem(dlg, id);
    if (!list)
        return FALSE;
    const LRESULT sel = SendMessageW(list, m.get_cursel, 0, 0);
    // Without a selection the control answers a negative index. It must not be passed on as an
    // item, so the length is made negative as well and both cases leave together.
    const LRESULT len = sel < 0 ? -1 : SendMessageW(list, m.get_textlen, sel, 0);
    if (len < 0)
        return FALSE;
    // The control writes a terminator after the text, hence one unit more than the length, dropped
    // again afterwards.
    std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
    SendMessageW(list, m.get_text, sel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    bool folder = false;
    // The drive form is tested first because it also fits the folder form below. "[-c-]" becomes
    // "c:" and "[data]" becomes "data\", so a pattern can be appended directly to either.
    if (text.size() == 5 && text.starts_with(u"[-") && text.ends_with(u"-]")) {
        text = std::u16string(1, text[2]) + u":";
        folder = true;
    } else if (text.size() >= 2 && text.front() == u'[' && text.back() == u']') {
        text = text.substr(1, text.size() - 2) + u"\\";
        folder = true;
    }
    if (out && count > 0) {
        // Cuts the text to leave room for the terminator: with a `count` of 4, "data\" is returned
        // as "dat".
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(count) - 1);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
                  reinterpret_cast<char16_t*>(out));
        out[n] = 0;
    }
    return folder;
}

namespace {

std::u16string wide_of(LPCSTR s) {
    if (!s)
        return {};
    // A length of -1 makes the count include the terminator: "abc" gives 4, and the last unit is
    // removed below. A failed conversion gives 0, which the max turns into an empty string.
    const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::u16string w(static_cast<std::size_t>(std::max(n, 1)), u'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, reinterpret_cast<LPWSTR>(w.data()), n);
    w.resize(w.size() - 1);
    return w;
}

// Writes `w` into an ANSI buffer of `count` bytes (terminator included).
void ansi_into(const char16_t* w, LPSTR out, int count) {
    if (!out || count <= 0)
        return;
    const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(w), -1, out, count,
                                      nullptr, nullptr);
    // A conversion that fails, also for want of room, leaves an empty string and not a partial
    // one.
    if (n <= 0)
        out[0] = 0;
    out[count - 1] = 0;
}

int dir_list_ansi(HWND dlg, LPSTR file_pattern, int id, int static_id, UINT flags,
                  const DirMessages& m) {
    std::u16string w = wide_of(file_pattern);
    const std::size_t room = file_pattern ? std::strlen(file_pattern) : 0;
    // The wide routine may write back "*.*" in place of something shorter, so the buffer holds at
    // least three characters and a terminator.
    w.resize(std::max<std::size_t>(w.size(), 3) + 1, u'\0');
    // Null is passed on as null, so that the wide routine picks its default and writes nothing
    // back.
    const int r = dlg_dir_list(dlg, file_pattern ? reinterpret_cast<LPWSTR>(w.data()) : nullptr, id,
                               static_id, flags, m);
    // After a failure the caller's text stays as it was.
    if (file_pattern && r)
        ansi_into(w.c_str(), file_pattern, static_cast<int>(std::max<std::size_t>(room, 3) + 1));
    return r;
}

BOOL dir_select_ansi(HWND dlg, LPSTR out, int count, int id, const DirMessages& m) {
    // One unit at least, so that `w` can be read as an empty string even when `count` is 0 or
    // negative and nothing is written to it.
    std::u16string w(static_cast<std::size_t>(std::max(count, 1)), u'\0');
    const BOOL r = dlg_dir_select(dlg, reinterpret_cast<LPWSTR>(w.data()), count, id, m);
    ansi_into(w.c_str(), out, count);
    return r;
}

} // namespace

} // namespace kestrel::user::controls

using namespace kestrel::user::controls;

extern "C" {

// The exported calls differ only in the message table, list box or combo box, and in whether the
// text passes through the ANSI wrappers.
WINUSERAPI int WINAPI DlgDirListW(HWND dlg, LPWSTR file_pattern, int id, int static_id,
                                  UINT flags) {
    return dlg_dir_list(dlg, file_pattern, id, static_id, flags, kListDirMessages);
}
WINUSERAPI int WINAPI DlgDirListA(HWND dlg, LPSTR file_pattern, int id, int static_id, UINT flags) {
    return dir_list_ansi(dlg, file_pattern, id, static_id, flags, kListDirMessages);
}
WINUSERAPI int WINAPI DlgDirListComboBoxW(HWND dlg, LPWSTR file_pattern, int id, int static_id,
                                          UINT flags) {
    return dlg_dir_list(dlg, file_pattern, id, static_id, flags, kComboDirMessages);
}
WINUSERAPI int WINAPI DlgDirListComboBoxA(HWND dlg, LPSTR file_pattern, int id, int static_id,
                                          UINT flags) {
    return dir_list_ansi(dlg, file_pattern, id, static_id, flags, kComboDirMessages);
}
WINUSERAPI BOOL WINAPI DlgDirSelectExW(HWND dlg, LPWSTR out, int count, int id) {
    return dlg_dir_select(dlg, out, count, id, kListDirMessages);
}
WINUSERAPI BOOL WINAPI DlgDirSelectExA(HWND dlg, LPSTR out, int count, int id) {
    return dir_select_ansi(dlg, out, count, id, kListDirMessages);
}
WINUSERAPI BOOL WINAPI DlgDirSelectComboBoxExW(HWND dlg, LPWSTR out, int count, int id) {
    return dlg_dir_select(dlg, out, count, id, kComboDirMessages);
}
WINUSERAPI BOOL WINAPI DlgDirSelectComboBoxExA(HWND dlg, LPSTR out, int count, int id) {
    return dir_select_ansi(dlg, out, count, id, kComboDirMessages);
}

} // extern "C"
