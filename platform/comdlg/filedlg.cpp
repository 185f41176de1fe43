// GetOpenFileName and GetSaveFileName: the classic dialog with the file name
// above the list of files, the folder's path above the list of folders, the
// filter and drive combos, OK, Cancel, Help and Read only. Names go through
// the kernel's path functions, so they are found without regard to case and
// answered as the file system spells them.
#include "platform/comdlg/errors.h"
#include "platform/comdlg/hooked.h"
#include "platform/user/dialog/template_writer.h"

#include <win32/commdlg.h>
#include <win32/dlgs.h>
#include <win32/winbase.h>
#include <win32/winnls.h>
#include <win32/winuser_lists.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::comdlg {
namespace {

using String = std::u16string;
using user::dialog::ItemClass;
using user::dialog::TemplateWriter;

// Shows the open and save dialogs and writes the chosen names into the caller's structure. The "A"
// functions build a UTF-16 copy of the request, so a single FileDialog serves both forms; it
// leaves its result in a FileAnswer, which write_answer then fits into the caller's own buffers.
// Inside the dialog, go changes the folder and refills the lists, while on_ok decides whether the
// typed text is a filter, a folder or file names. Names pass through check before finish records
// them and ends the dialog. A false result with a zero extended error means the user cancelled.
bool is_wild(const String& s) {
    return s.find_first_of(u"*?") != String::npos;
}

// Folds the letters a to z alone; other characters, accented letters among them, compare by their
// exact code.
char16_t fold(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

bool less_folded(const String& a, const String& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

bool equal_folded(const String& a, const String& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// Wildcard match without regard to case; "*.*" takes names without a dot
// too, as it always has.
bool match_one(std::u16string_view p, std::u16string_view n) {
    if (p == u"*.*")
        return true;
    // The loop remembers the last star and where its match began. On a mismatch it returns there
    // and lets the star take one character more. For "a*b" and "aXbYb" the first b matches too
    // early, so the star grows until the last b fits. One remembered star is enough, because a
    // later star makes earlier ones irrelevant.
    size_t pi = 0, ni = 0, star = String::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || fold(p[pi]) == fold(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ni;
        } else if (star != String::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // Stars and dots left at the pattern's end match nothing at all, so "readme.*" also takes a
    // file called README.
    while (pi < p.size() && (p[pi] == u'*' || p[pi] == u'.'))
        ++pi;
    return pi == p.size();
}

// A filter pattern holds one or more patterns separated by ';'.
bool matches(const String& patterns, const String& name) {
    // Blanks around each pattern are dropped, so "*.txt; *.doc" works as two patterns. Empty
    // pieces are skipped, and an empty list matches no name.
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(u';', start);
        if (end == String::npos)
            end = patterns.size();
        String one = patterns.substr(start, end - start);
        while (!one.empty() && one.front() == u' ')
            one.erase(0, 1);
        while (!one.empty() && one.back() == u' ')
            one.pop_back();
        if (!one.empty() && match_one(one, name))
            return true;
        start = end + 1;
    }
    return false;
}

// A drive's root already ends in a backslash, and adding another would give a doubled one.
String join(const String& dir, const String& name) {
    if (!dir.empty() && dir.back() == u'\\')
        return dir + name;
    return dir + u'\\' + name;
}

// Gives INVALID_FILE_ATTRIBUTES when the path does not exist or cannot be read; callers treat both
// as missing.
DWORD attributes(const String& path) {
    return GetFileAttributesW(path.c_str());
}

bool is_folder(const String& path) {
    DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The part of a full name after its last backslash.
size_t name_offset(const String& full) {
    // A colon ends the folder part as well: "C:\docs\a.txt" gives 8 and "C:a.txt" gives 2. A plain
    // name gives 0, which on_ok uses to tell names from paths.
    size_t slash = full.find_last_of(u"\\:");
    return slash == String::npos ? 0 : slash + 1;
}

// Makes a path absolute and resolves "." and ".." in it. An empty result means failure or a name
// too long for the buffer.
String full_path(const String& path) {
    WCHAR buf[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buf, nullptr);
    // When the buffer is too small the function returns the size it needs, so a result at or above
    // the buffer's size means nothing usable was written.
    if (n == 0 || n >= MAX_PATH * 4)
        return {};
    return String(buf, n);
}

// The full name with every component that exists spelled as the file
// system spells it.
String spelled(const String& path) {
    String full = full_path(path);
    // Paths that do not begin with a drive, such as network names, come back as full_path gave
    // them.
    if (full.size() < 3 || full[1] != u':')
        return full;
    // The root, "C:\", is kept as typed and the walk begins after it. A backslash at the end of
    // the path adds no component, so "C:\docs\" comes out as "C:\docs".
    String out = full.substr(0, 3);
    size_t pos = 3;
    bool found = true;
    while (pos < full.size()) {
        size_t end = full.find(u'\\', pos);
        if (end == String::npos)
            end = full.size();
        String part = full.substr(pos, end - pos);
        if (found) {
            WIN32_FIND_DATAW fd;
            HANDLE h = FindFirstFileW(join(out, part).c_str(), &fd);
            if (h != INVALID_HANDLE_VALUE) {
                FindClose(h);
                // The search can answer with another name than the one asked for, as with a short
                // alias; the file system's spelling is taken just where the two differ in case
                // alone.
                if (equal_folded(fd.cFileName, part))
                    part = fd.cFileName;
            } else {
                // Nothing can exist below a missing component, so the remaining ones are copied as
                // typed without further searches.
                found = false;
            }
        }
        out = join(out, part);
        pos = end + 1;
    }
    return out;
}

// One folder's contents as names without a path, both lists sorted without regard to the case of a
// to z.
struct Entries {
    std::vector<String> files;
    std::vector<String> folders;
};

// A folder that cannot be read gives empty lists, the same as an empty folder. Hidden and system
// entries are left out, as are "." and "..".
Entries list_folder(const String& dir) {
    Entries e;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(join(dir, u"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return e;
    do {
        String name = fd.cFileName;
        if (name == u"." || name == u"..")
            continue;
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? e.folders : e.files).push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(e.files.begin(), e.files.end(), less_folded);
    std::sort(e.folders.begin(), e.folders.end(), less_folded);
    return e;
}

// A double-NUL list of description and pattern pairs.
std::vector<std::pair<String, String>> filter_pairs(LPCWSTR p) {
    // "Text", "*.txt", "All", "*.*" and a closing empty string give two pairs. A description
    // without a pattern ends the list and is dropped, and a null pointer gives no pairs.
    std::vector<std::pair<String, String>> out;
    while (p && *p) {
        String desc = p;
        p += desc.size() + 1;
        if (!*p)
            break;
        String pattern = p;
        p += pattern.size() + 1;
        out.emplace_back(desc, pattern);
    }
    return out;
}

// What a file dialog answers, before it is written into the caller's
// structure (the "A" entry points convert it first).
struct FileAnswer {
    // Set by finish alone, so it tells an accepted answer from a cancel.
    bool ok = false;
    String result; // full name, or folder and names separated by blanks
    bool several = false;
    bool read_only = false;
    // Empty when the type combo had no selection; the caller's nFilterIndex is then left alone.
    std::optional<DWORD> filter_index; // the type chosen, when there was a list of types
    // Filled when the user types a wildcard while the request has a custom filter. The entry
    // points copy it back into lpstrCustomFilter.
    String custom_pattern;
};

// One run of the dialog. run starts the modal loop, which calls init once and then handle for the
// messages. The object keeps a reference to the request and a pointer to the answer, so both must
// outlive run. dir_ and pattern_ decide what the lists show; a change to either needs the matching
// fill call.
class FileDialog {
public:
    FileDialog(const OPENFILENAMEW& ofn, bool save, LPARAM hook_param)
        : ofn_(ofn), save_(save), hook_param_(hook_param) {}

    // Shows the dialog; answers false with the extended error set when it
    // cannot be shown.
    bool run(FileAnswer& answer);

    // What the dialogs' frame asks of its state.
    void init(HWND dlg);
    INT_PTR handle(UINT msg, WPARAM wp, LPARAM lp);
    // The hook pointer is ignored unless its flag is set.
    LPOFNHOOKPROC hook() const { return flag(OFN_ENABLEHOOK) ? ofn_.lpfnHook : nullptr; }
    // The address of the caller's own record. For the "A" functions this differs from ofn_, which
    // is then the UTF-16 copy.
    LPARAM record() const { return hook_param_; }
    HWND owner() const { return ofn_.hwndOwner; }

private:
    bool flag(DWORD f) const { return (ofn_.Flags & f) != 0; }
    bool multi() const { return flag(OFN_ALLOWMULTISELECT); }

    // Moves to a folder and refills the lists; false, with the dialog unchanged, when it is not a
    // folder.
    bool go(const String& folder);
    void fill_folders();
    void fill_files();
    void fill_drives();
    // The name field's new text, selected so that typing replaces it.
    void set_name(const String& s) {
        SetDlgItemTextW(dlg_, edt1, s.c_str());
        SendDlgItemMessageW(dlg_, edt1, EM_SETSEL, 0, -1);
    }
    String name_text() const;
    void on_ok();
    void on_files_selected();
    void on_filter_changed();
    // Tells the user itself why a name is refused, so a caller just stops on an empty result.
    std::optional<String> check(const String& typed);
    int ask(const String& text, UINT type) {
        return MessageBoxW(dlg_, text.c_str(), title_.c_str(), type);
    }
    void finish(const String& result, bool several);

    const OPENFILENAMEW& ofn_;
    bool save_;
    LPARAM hook_param_;
    HWND dlg_ = nullptr;
    String title_;
    // Apart from a drive's root it has no backslash at its end.
    String dir_; // the folder shown, spelled as on disk
    String pattern_;
    std::vector<std::pair<String, String>> filters_;
    bool has_custom_ = false; // the custom filter heads the type combo
    // An item index below this is a level of the current path, and one at or above it a subfolder.
    size_t ancestors_ = 0;    // lst2's first items are the folder's path
    FileAnswer* answer_ = nullptr;
};

bool FileDialog::run(FileAnswer& answer) {
    answer_ = &answer;
    // An empty title from the caller is used as given; just a null pointer selects the default.
    title_ = ofn_.lpstrTitle ? String(ofn_.lpstrTitle) : String(save_ ? u"Save As" : u"Open");
    filters_ = filter_pairs(ofn_.lpstrFilter);
    // The custom filter takes part when its buffer has room for at least 40 characters and its
    // description is not empty.
    has_custom_ = ofn_.lpstrCustomFilter && ofn_.nMaxCustFilter >= 40 && *ofn_.lpstrCustomFilter;
    if (has_custom_) {
        String desc = ofn_.lpstrCustomFilter;
        // The pattern starts right after the description's terminating NUL.
        String pattern = ofn_.lpstrCustomFilter + desc.size() + 1;
        // At the front, so that combo item 0 is the custom filter, which matches filter index 0 in
        // the structure. init and finish depend on this.
        filters_.insert(filters_.begin(), {desc, pattern});
    }

    // Stays null for the standard layout, and the dialog call below chooses by that.
    LPCDLGTEMPLATEW tmpl = nullptr;
    TemplateWriter standard(user::dialog::kSystemDialogStyle, 0, 264, 134, title_);
    // The handle form takes precedence when both template flags are set. Here hInstance is a
    // memory handle holding the template, not a module.
    if (flag(OFN_ENABLETEMPLATEHANDLE)) {
        tmpl = static_cast<LPCDLGTEMPLATEW>(GlobalLock(reinterpret_cast<HGLOBAL>(ofn_.hInstance)));
        if (!tmpl) {
            set_extended_error(CDERR_NOTEMPLATE);
            return false;
        }
    } else if (flag(OFN_ENABLETEMPLATE)) {
        if (!ofn_.lpTemplateName) {
            set_extended_error(CDERR_NOTEMPLATE);
            return false;
        }
        HRSRC res = FindResourceW(reinterpret_cast<HMODULE>(ofn_.hInstance), ofn_.lpTemplateName,
                                  MAKEINTRESOURCEW(5)); // a dialog resource
        if (!res) {
            set_extended_error(CDERR_FINDRESFAILURE);
            return false;
        }
        HGLOBAL data = LoadResource(reinterpret_cast<HMODULE>(ofn_.hInstance), res);
        tmpl = data ? static_cast<LPCDLGTEMPLATEW>(LockResource(data)) : nullptr;
        if (!tmpl) {
            set_extended_error(CDERR_LOADRESFAILURE);
            return false;
        }
    } else {
        // LBS_NOTIFY makes the lists report selections and double clicks, which handle acts on.
        // There is no LBS_SORT: the folder list shows a path, and its order carries meaning.
        const DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        standard.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 6, 6, 90, 9, stc3,
                         u"File &Name:");
        standard.control(ItemClass::Edit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6,
                         16, 90, 12, edt1);
        standard.control(ItemClass::ListBox, WS_VISIBLE | list | (multi() ? LBS_EXTENDEDSEL : 0), 6,
                         32, 90, 68, lst1);
        standard.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 110, 6, 92, 9, 0xFFFF,
                         u"&Folders:");
        // SS_NOPREFIX shows an ampersand in a folder's name as it is instead of underlining the
        // next letter.
        standard.control(ItemClass::Static, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9,
                         stc1);
        standard.control(ItemClass::ListBox, WS_VISIBLE | list, 110, 32, 92, 68, lst2);
        standard.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 6, 104, 90, 9, stc2,
                         u"List Files of &Type:");
        standard.control(ItemClass::ComboBox, WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 6, 114,
                         90, 60, cmb1);
        standard.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 110, 104, 92, 9, stc4,
                         u"Dri&ves:");
        standard.control(ItemClass::ComboBox, WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 110, 114,
                         92, 60, cmb2);
        standard.control(ItemClass::Button, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 208, 6, 50,
                         14, IDOK, u"OK");
        standard.control(ItemClass::Button, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 208, 24, 50,
                         14, IDCANCEL, u"Cancel");
        standard.control(ItemClass::Button, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 208, 46, 50,
                         14, pshHelp, u"&Help");
        standard.control(ItemClass::Button, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 208, 68, 50,
                         12, chx1, u"&Read Only");
    }
    // Cleared once the template is in hand, so a later cancel leaves zero behind.
    set_extended_error(0);
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    INT_PTR r =
        tmpl ? DialogBoxIndirectParamW(nullptr, tmpl, ofn_.hwndOwner, object_proc<FileDialog>, self)
             : standard.run_modal(ofn_.hwndOwner, object_proc<FileDialog>, self);
    if (r == -1) {
        set_extended_error(CDERR_DIALOGFAILURE);
        return false;
    }
    // The dialog's return value tells failure alone; whether a name was chosen comes from the
    // answer.
    return answer.ok;
}

// Works out the start folder, the filter and the text of the name field, then fills the lists
// through go.
void FileDialog::init(HWND dlg) {
    dlg_ = dlg;
    String start;
    String file = ofn_.lpstrFile ? String(ofn_.lpstrFile) : String();
    // An initial folder that does not exist is ignored, and the next choices apply.
    if (ofn_.lpstrInitialDir && *ofn_.lpstrInitialDir && is_folder(ofn_.lpstrInitialDir))
        start = ofn_.lpstrInitialDir;
    // A name with a folder in front opens in that folder.
    size_t off = name_offset(file);
    if (start.empty() && off > 0 && is_folder(file.substr(0, off))) {
        start = file.substr(0, off);
        file.erase(0, off);
    } else if (off > 0 && !start.empty()) {
        // The initial folder wins over the one in the name, which is cut off.
        file.erase(0, off);
    }
    if (start.empty())
        start = u".";

    if (!filters_.empty()) {
        DWORD index = ofn_.nFilterIndex;
        // The structure counts its filters from 1 and keeps 0 for the custom one. With a custom
        // filter at the front the index is already the position; without it, index 2 means
        // position 1, and 0 falls back to the first.
        size_t pos = has_custom_ ? index : (index ? index - 1 : 0);
        if (pos >= filters_.size())
            pos = 0;
        pattern_ = filters_[pos].second;
        for (const auto& [desc, pattern] : filters_)
            SendDlgItemMessageW(dlg_, cmb1, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(desc.c_str()));
        // The combo does not sort, so its item numbers stay equal to positions in filters_.
        SendDlgItemMessageW(dlg_, cmb1, CB_SETCURSEL, pos, 0);
    } else {
        pattern_ = u"*.*";
    }
    // A wildcard passed as the file name overrides the chosen type's pattern, while the combo
    // still shows that type.
    if (is_wild(file)) {
        pattern_ = file;
    }
    if (file.empty())
        file = pattern_;

    if (flag(OFN_HIDEREADONLY))
        ShowWindow(GetDlgItem(dlg_, chx1), SW_HIDE);
    CheckDlgButton(dlg_, chx1, flag(OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    if (!flag(OFN_SHOWHELP))
        ShowWindow(GetDlgItem(dlg_, pshHelp), SW_HIDE);
    SetWindowTextW(dlg_, title_.c_str());
    // If the start folder cannot be opened, the current one is tried.
    if (!go(start))
        go(u".");
    // Set after the lists are filled and selected, so the user's first key replaces it.
    set_name(file);
    SetFocus(GetDlgItem(dlg_, edt1));
}

// Checks before changing anything, so a failed move leaves the lists and dir_ as they were.
bool FileDialog::go(const String& folder) {
    if (!is_folder(folder))
        return false;
    // dir_ must be set before the fill calls, which read it.
    dir_ = spelled(folder);
    // spelled leaves paths without a drive untouched, so their closing backslash goes here. The
    // size test keeps "C:\" whole.
    if (dir_.size() > 3 && dir_.back() == u'\\')
        dir_.pop_back();
    SetDlgItemTextW(dlg_, stc1, dir_.c_str());
    fill_folders();
    fill_files();
    fill_drives();
    return true;
}

void FileDialog::fill_folders() {
    HWND list = GetDlgItem(dlg_, lst2);
    // Drawing is held back while the list is rebuilt, to avoid flicker; the list must be switched
    // on again and invalidated at the end or it would not show the new items.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // The folder's path, one level a line, then its subfolders one deeper.
    std::vector<String> parts;
    size_t pos = 0;
    // The root is one part with its backslash. For C:\docs\new the parts are "C:\", "docs" and
    // "new", so ancestors_ is 3 and subfolders begin at item 3.
    if (dir_.size() >= 3 && dir_[1] == u':') {
        parts.push_back(dir_.substr(0, 3));
        pos = 3;
    }
    while (pos < dir_.size()) {
        size_t end = dir_.find(u'\\', pos);
        if (end == String::npos)
            end = dir_.size();
        parts.push_back(dir_.substr(pos, end - pos));
        pos = end + 1;
    }
    ancestors_ = parts.size();
    String indent;
    for (const String& part : parts) {
        String line = indent + part;
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        // Two blanks for each level. on_ok removes them again to get a subfolder's name.
        indent += u"  ";
    }
    for (const String& sub : list_folder(dir_).folders) {
        String line = indent + sub;
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    // Selects the current folder, the last line of the path.
    SendMessageW(list, LB_SETCURSEL, ancestors_ ? ancestors_ - 1 : 0, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void FileDialog::fill_files() {
    HWND list = GetDlgItem(dlg_, lst1);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // The folder is read again on each call, so files made meanwhile appear when the filter
    // changes.
    for (const String& f : list_folder(dir_).files)
        if (matches(pattern_, f))
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void FileDialog::fill_drives() {
    HWND combo = GetDlgItem(dlg_, cmb2);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // Bit 0 stands for drive a, bit 1 for b and so on, so a mask of 0x0C lists c: and d:.
    DWORD mask = GetLogicalDrives();
    int current = -1;
    for (int d = 0; d < 26; ++d) {
        if (!(mask & (1u << d)))
            continue;
        String name{static_cast<char16_t>(u'a' + d), u':'};
        LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The index comes from the combo itself, since missing drives make it differ from d. With
        // no matching drive, as for a network path, current stays -1 and the combo shows no
        // selection.
        if (!dir_.empty() && fold(dir_[0]) == fold(name[0]))
            current = static_cast<int>(at);
    }
    SendMessageW(combo, CB_SETCURSEL, current, 0);
}

String FileDialog::name_text() const {
    HWND edit = GetDlgItem(dlg_, edt1);
    int n = GetWindowTextLengthW(edit);
    // One character more than the text, because GetWindowTextW writes a terminating NUL; the count
    // it returns leaves that out.
    String s(static_cast<size_t>(n) + 1, u'\0');
    s.resize(GetWindowTextW(edit, s.data(), n + 1));
    while (!s.empty() && s.back() == u' ')
        s.pop_back();
    while (!s.empty() && s.front() == u' ')
        s.erase(0, 1);
    return s;
}

// Answers TRUE for the controls it knows, even for notifications it does nothing about, and FALSE
// for the others.
INT_PTR FileDialog::handle(UINT msg, WPARAM wp, LPARAM) {
    if (msg != WM_COMMAND)
        return FALSE;
    const WORD id = LOWORD(wp), code = HIWORD(wp);
    switch (id) {
    case IDOK:
        on_ok();
        return TRUE;
    case lst1:
        if (code == LBN_SELCHANGE)
            on_files_selected();
        else if (code == LBN_DBLCLK)
            on_ok();
        return TRUE;
    case lst2:
        if (code == LBN_DBLCLK)
            on_ok();
        return TRUE;
    case cmb1:
        if (code == CBN_SELCHANGE)
            on_filter_changed();
        return TRUE;
    case cmb2:
        if (code == CBN_SELCHANGE) {
            LRESULT sel = SendDlgItemMessageW(dlg_, cmb2, CB_GETCURSEL, 0, 0);
            WCHAR drive[8] = {};
            // The items look like "c:", so the length test keeps longer texts from a caller's own
            // template out of the small buffer.
            if (sel >= 0 && SendDlgItemMessageW(dlg_, cmb2, CB_GETLBTEXTLEN, sel, 0) < 4) {
                SendDlgItemMessageW(dlg_, cmb2, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(drive));
                // The backslash matters: "c:" alone would mean that drive's current folder, not
                // its root. If the drive cannot be opened, fill_drives puts the selection back on
                // the current one.
                if (!go(String(drive) + u'\\'))
                    fill_drives();
            }
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Copies the selection into the name field, with blanks between several names, which is the form
// on_ok splits again.
void FileDialog::on_files_selected() {
    HWND list = GetDlgItem(dlg_, lst1);
    std::vector<int> picked;
    // A list with extended selection reports a set of items, while LB_GETCURSEL serves the
    // single-selection list.
    if (multi()) {
        LRESULT n = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
        if (n > 0) {
            picked.resize(static_cast<size_t>(n));
            SendMessageW(list, LB_GETSELITEMS, n, reinterpret_cast<LPARAM>(picked.data()));
        }
    } else {
        LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (sel >= 0)
            picked.push_back(static_cast<int>(sel));
    }
    String text;
    for (int i : picked) {
        LRESULT len = SendMessageW(list, LB_GETTEXTLEN, i, 0);
        // List messages answer a negative number on failure, so lengths are held at 0; the extra
        // character takes the NUL.
        String item(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, u'\0');
        item.resize(static_cast<size_t>(std::max<LRESULT>(
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data())), 0)));
        if (!text.empty())
            text += u' ';
        text += item;
    }
    // When nothing is selected any more, the text in the field stays.
    if (!text.empty())
        set_name(text);
}

void FileDialog::on_filter_changed() {
    LRESULT sel = SendDlgItemMessageW(dlg_, cmb1, CB_GETCURSEL, 0, 0);
    // A negative value means no selection, and the upper bound covers a combo holding more items
    // than filters_.
    if (sel < 0 || static_cast<size_t>(sel) >= filters_.size())
        return;
    pattern_ = filters_[static_cast<size_t>(sel)].second;
    set_name(pattern_);
    fill_files();
}

// Runs for the OK button, Enter and double clicks. It tries the meanings of the input in turn: the
// folder list if it has the focus, a wildcard, a folder, and last file names. The earlier cases
// change the view and return; the last one can end the dialog.
void FileDialog::on_ok() {
    // Enter in the list of folders opens the folder chosen there.
    if (GetFocus() == GetDlgItem(dlg_, lst2)) {
        LRESULT sel = SendDlgItemMessageW(dlg_, lst2, LB_GETCURSEL, 0, 0);
        if (sel < 0)
            return;
        String target = dir_;
        if (static_cast<size_t>(sel) < ancestors_) {
            // Back up to that level of the path.
            for (size_t up = ancestors_ - 1 - static_cast<size_t>(sel); up > 0; --up)
                target = target.substr(0, std::max<size_t>(name_offset(target), 3));
        } else {
            LRESULT len = SendDlgItemMessageW(dlg_, lst2, LB_GETTEXTLEN, sel, 0);
            String item(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, u'\0');
            item.resize(static_cast<size_t>(
                std::max<LRESULT>(SendDlgItemMessageW(dlg_, lst2, LB_GETTEXT, sel,
                                                      reinterpret_cast<LPARAM>(item.data())),
                                  0)));
            // Removes the indent that fill_folders put in front.
            item.erase(0, item.find_first_not_of(u' '));
            target = join(dir_, item);
        }
        if (target.size() > 3 && target.back() == u'\\')
            target.pop_back();
        go(target);
        // The name field goes back to the filter, as a name typed for the previous folder no
        // longer applies.
        set_name(pattern_);
        return;
    }

    String text = name_text();
    if (text.empty())
        return;

    // A wildcard changes the filter, and a folder in front of it the folder.
    if (is_wild(text)) {
        size_t off = name_offset(text);
        String folder = text.substr(0, off);
        String mask = text.substr(off);
        if (!folder.empty() && !go(folder.size() > 3 && folder.back() == u'\\'
                                       ? join(dir_, folder.substr(0, folder.size() - 1))
                                       : join(dir_, folder))) {
            ask(text + u"\nPath not found.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
            return;
        }
        // The mask stays in force for folders opened later, until another type is chosen or
        // another wildcard typed.
        pattern_ = mask;
        if (has_custom_)
            answer_->custom_pattern = mask;
        set_name(mask);
        // go may already have filled the list, but with the previous pattern.
        fill_files();
        return;
    }

    // A folder's name (or a path to one) opens it.
    String typed_full = full_path(join(dir_, text));
    // Text with a backslash in front or a drive letter is a path of its own and must not be joined
    // to dir_. Other text is relative, so ".." in C:\docs\new gives C:\docs and opens it.
    if (text.size() >= 2 && (text[0] == u'\\' || text[1] == u':'))
        typed_full = full_path(text);
    if (!typed_full.empty() && is_folder(typed_full)) {
        go(typed_full);
        set_name(pattern_);
        return;
    }

    // Several names, separated by blanks, from the list of files.
    std::vector<String> names;
    // This comes after the folder test, so a folder whose name contains a blank opens and is not
    // split.
    if (multi() && text.find(u' ') != String::npos) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(u' ', start);
            if (end == String::npos)
                end = text.size();
            // Several blanks in a row give empty pieces, which are skipped.
            if (end > start)
                names.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    } else {
        names.push_back(text);
    }

    std::vector<String> chosen;
    for (const String& n : names) {
        // The answer holds one folder followed by bare names, so a path among several names cannot
        // be expressed.
        if (names.size() > 1 && name_offset(n) != 0) {
            ask(n + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
            return;
        }
        std::optional<String> full = check(n);
        // The first refused name stops the whole choice and leaves the dialog open with the text
        // unchanged.
        if (!full)
            return;
        chosen.push_back(*full);
    }
    if (chosen.size() == 1) {
        finish(chosen[0], false);
        return;
    }
    // Two files in C:\docs come out as "C:\docs a.txt b.txt". The names are cut from the checked
    // full names, so they carry any added extension and the disk's spelling.
    String result = dir_;
    for (const String& c : chosen)
        result += u' ' + c.substr(name_offset(c));
    finish(result, true);
}

// Applies the flags' checks to one typed name: its full name when the
// dialog may answer it, nullopt when the user was told why not.
std::optional<String> FileDialog::check(const String& typed) {
    // Wildcards need no test here, as on_ok has dealt with them before.
    if (!flag(OFN_NOVALIDATE) && typed.find_first_of(u"<>|\"") != String::npos) {
        ask(typed + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    String full = (typed.size() >= 2 && (typed[0] == u'\\' || typed[1] == u':'))
                      ? full_path(typed)
                      : full_path(join(dir_, typed));
    // full_path failed, or the name is too long for it.
    if (full.empty()) {
        ask(typed + u"\nPath not found.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    // The default extension goes onto a name without one, unless the name
    // as typed is a file that exists.
    String name = full.substr(name_offset(full));
    // When opening, the bare name is looked for first: with "txt" as the default, notes becomes
    // notes.txt if no file notes exists. When saving, the extension is added without looking.
    if (ofn_.lpstrDefExt && *ofn_.lpstrDefExt && name.find(u'.') == String::npos &&
        (save_ || attributes(full) == INVALID_FILE_ATTRIBUTES))
        full += u'.' + String(ofn_.lpstrDefExt);

    // Holding the length at 3 or more keeps the backslash of a drive's root, without which "C:"
    // would name another folder.
    String folder = full.substr(0, std::max<size_t>(name_offset(full), 3));
    // A file that must exist implies a folder that must exist, so either flag asks for this check.
    if ((flag(OFN_PATHMUSTEXIST) || flag(OFN_FILEMUSTEXIST)) && !is_folder(folder)) {
        ask(full + u"\nPath not found.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    // Read after the extension was added, so the checks below concern the name that will be
    // answered.
    const DWORD attr = attributes(full);
    if (attr != INVALID_FILE_ATTRIBUTES)
        full = spelled(full);
    const String shown = full.substr(name_offset(full));
    // The checks for a missing file end in this block; those after it concern one that exists.
    if (attr == INVALID_FILE_ATTRIBUTES) {
        if (flag(OFN_FILEMUSTEXIST)) {
            ask(shown + u"\nFile not found.\nCheck the file name and try again.",
                MB_OK | MB_ICONWARNING);
            return std::nullopt;
        }
        if (flag(OFN_CREATEPROMPT) &&
            ask(shown + u"\nThis file does not exist.\nDo you want to create it?",
                MB_YESNO | MB_ICONWARNING) != IDYES)
            return std::nullopt;
        if (save_ && !flag(OFN_NOTESTFILECREATE)) {
            // The name must be one the program can create: try it, and
            // leave nothing behind.
            HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            // CREATE_NEW fails on an existing file, so the trial cannot overwrite one that
            // appeared since the attributes were read.
            if (h == INVALID_HANDLE_VALUE) {
                ask(shown + u"\nThe file cannot be created.\nCheck the path and the name.",
                    MB_OK | MB_ICONWARNING);
                return std::nullopt;
            }
            CloseHandle(h);
            DeleteFileW(full.c_str());
        }
        // The folders take the disk's spelling, and the new name stays as typed.
        return spelled(full);
    }
    if (attr & FILE_ATTRIBUTE_DIRECTORY) {
        ask(shown + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    // Asked before the overwrite question, so the user does not agree to replace a file that is
    // then refused.
    if ((attr & FILE_ATTRIBUTE_READONLY) && flag(OFN_NOREADONLYRETURN)) {
        ask(shown + u"\nThis file exists and is read-only.\nUse a different file name.",
            MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    if (save_ && flag(OFN_OVERWRITEPROMPT) &&
        ask(shown + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) !=
            IDYES)
        return std::nullopt;
    return full;
}

// Records the answer while the controls still exist, because run's caller reads it after the
// dialog has gone.
void FileDialog::finish(const String& result, bool several) {
    answer_->ok = true;
    answer_->result = result;
    answer_->several = several;
    answer_->read_only = IsDlgButtonChecked(dlg_, chx1) == BST_CHECKED;
    LRESULT sel = SendDlgItemMessageW(dlg_, cmb1, CB_GETCURSEL, 0, 0);
    // The reverse of the mapping in init: item 1 is index 1 when a custom filter heads the list
    // and index 2 when none does. A negative selection leaves the index unset.
    if (sel >= 0)
        answer_->filter_index = static_cast<DWORD>(has_custom_ ? sel : sel + 1);
    // The current folder becomes the one shown in the dialog, which can differ from the folder of
    // a full path typed by the user.
    if (!flag(OFN_NOCHANGEDIR))
        SetCurrentDirectoryW(dir_.c_str());
    EndDialog(dlg_, 1);
}

// Checks the structure; false with the extended error set when the dialog
// cannot be shown for it.
bool valid_request(DWORD size, DWORD full_size, const void* file, DWORD max_file, DWORD flags,
                   const void* hook) {
    // Two layouts are accepted, the full structure and the shorter one from Windows NT 4.0. The
    // "A" caller translates its sizes before it comes here.
    if (size != full_size && size != OPENFILENAME_SIZE_VERSION_400W) {
        set_extended_error(CDERR_STRUCTSIZE);
        return false;
    }
    // The answer goes into this buffer, so the dialog is refused at once if there is none.
    if (!file || max_file == 0) {
        set_extended_error(CDERR_INITIALIZATION);
        return false;
    }
    if ((flags & OFN_ENABLEHOOK) && !hook) {
        set_extended_error(CDERR_NOHOOK);
        return false;
    }
    return true;
}

// Runs the dialog for a checked structure; the caller writes the answer.
bool run_file_dialog(const OPENFILENAMEW& ofn, bool save, LPARAM hook_param, FileAnswer& answer) {
    // Wildcards are not in this set, since a pattern such as "*.txt" is a proper start value.
    if (!(ofn.Flags & OFN_NOVALIDATE) && ofn.lpstrFile &&
        String(ofn.lpstrFile).find_first_of(u"<>|\"") != String::npos) {
        set_extended_error(FNERR_INVALIDFILENAME);
        return false;
    }
    FileDialog d(ofn, save, hook_param);
    return d.run(answer);
}

// Where the name starts, and where its extension starts (0 when it has
// none), in the answer as written.
template <class Char>
void offsets(const std::basic_string<Char>& s, bool several, WORD& name, WORD& ext) {
    if (several) {
        // For "C:\docs a.txt b.txt" the first blank is at 7, so the name offset is 8, where the
        // list of names begins.
        size_t blank = s.find(Char(' '));
        name = static_cast<WORD>(blank == std::basic_string<Char>::npos ? 0 : blank + 1);
        ext = 0;
        return;
    }
    size_t slash = s.find_last_of(Char('\\'));
    name = static_cast<WORD>(slash == std::basic_string<Char>::npos ? 0 : slash + 1);
    // In "C:\docs\a.txt" the name starts at 8 and the extension at 10. A dot before the name
    // belongs to a folder, as in "C:\my.dir\file", and gives 0.
    size_t dot = s.find_last_of(Char('.'));
    ext = static_cast<WORD>(dot != std::basic_string<Char>::npos && dot >= name ? dot + 1 : 0);
}

// Writes the answer into the caller's buffers: false, with
// FNERR_BUFFERTOOSMALL and the size needed in the buffer's first two bytes,
// when it does not fit.
template <class Ofn, class Char>
bool write_answer(Ofn& ofn, const std::basic_string<Char>& result, bool several,
                  const FileAnswer& answer, const std::basic_string<Char>& def_ext) {
    // Sizes count units of Char including the closing NUL: bytes for the "A" structure and UTF-16
    // units for the "W" one. This test comes before any other field is written, so a failure
    // changes just the start of the buffer.
    if (result.size() + 1 > ofn.nMaxFile) {
        const size_t needed = result.size() + 1;
        // Held at 65535, the most the two bytes can carry.
        WORD size = static_cast<WORD>(std::min<size_t>(needed, 0xFFFF));
        // A one-byte buffer cannot take the size, so it is left untouched.
        if (ofn.nMaxFile * sizeof(Char) >= sizeof(WORD))
            std::copy_n(reinterpret_cast<const BYTE*>(&size), sizeof size,
                        reinterpret_cast<BYTE*>(ofn.lpstrFile));
        set_extended_error(FNERR_BUFFERTOOSMALL);
        return false;
    }
    std::copy(result.begin(), result.end(), ofn.lpstrFile);
    ofn.lpstrFile[result.size()] = 0;
    offsets(result, several, ofn.nFileOffset, ofn.nFileExtension);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0 && !several) {
        std::basic_string<Char> title = result.substr(ofn.nFileOffset);
        // A title too long for its buffer is cut, not refused, with one place kept for the NUL.
        title.resize(std::min<size_t>(title.size(), ofn.nMaxFileTitle - 1));
        std::copy(title.begin(), title.end(), ofn.lpstrFileTitle);
        ofn.lpstrFileTitle[title.size()] = 0;
    }
    // Both flags also serve as output, so what the caller passed in is cleared before the dialog's
    // own result is set.
    ofn.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (answer.read_only)
        ofn.Flags |= OFN_READONLY;
    if (!def_ext.empty() && !several) {
        // A name without an extension compares as empty, so it counts as different from the
        // default. Case is ignored: TXT equals txt.
        std::basic_string<Char> ext =
            ofn.nFileExtension ? result.substr(ofn.nFileExtension) : std::basic_string<Char>();
        auto lower = [](Char c) { return (c >= 'A' && c <= 'Z') ? Char(c + 32) : c; };
        bool same = ext.size() == def_ext.size() &&
                    std::equal(ext.begin(), ext.end(), def_ext.begin(),
                               [&](Char a, Char b) { return lower(a) == lower(b); });
        if (!same)
            ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    }
    if (answer.filter_index)
        ofn.nFilterIndex = *answer.filter_index;
    return true;
}

String widen(LPCSTR s, int len = -1) {
    if (!s)
        return {};
    // The first call asks for the length and the second converts. With len = -1 the count includes
    // the NUL, which is removed below because the string keeps its own.
    int n = MultiByteToWideChar(CP_ACP, 0, s, len, nullptr, 0);
    String out(static_cast<size_t>(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, s, len, out.data(), n);
    if (len == -1 && !out.empty())
        out.pop_back();
    return out;
}

std::string narrow(const String& s) {
    int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0,
                                nullptr, nullptr);
    // An empty string has length 0, for which the conversion answers 0, so the result is empty and
    // the second call is skipped.
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

// A double-NUL list, each string converted.
String widen_list(LPCSTR p) {
    String out;
    while (p && *p) {
        // Converted one string at a time, as a conversion with length -1 stops at the first NUL.
        // The last NUL added after the loop closes the list.
        out += widen(p);
        out += u'\0';
        p += std::char_traits<char>::length(p) + 1;
    }
    out += u'\0';
    return out;
}

// Checks the request, runs the dialog on the caller's structure itself and writes the results back
// once the user has accepted.
BOOL file_dialog_w(LPOPENFILENAMEW ofn, bool save) {
    set_extended_error(0);
    if (!ofn) {
        set_extended_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (!valid_request(ofn->lStructSize, sizeof(OPENFILENAMEW), ofn->lpstrFile, ofn->nMaxFile,
                       ofn->Flags, reinterpret_cast<const void*>(ofn->lpfnHook)))
        return FALSE;
    FileAnswer answer;
    if (!run_file_dialog(*ofn, save, reinterpret_cast<LPARAM>(ofn), answer))
        return FALSE;
    // A custom pattern is recorded just when the request had a custom filter, so lpstrCustomFilter
    // is not null here.
    if (!answer.custom_pattern.empty()) {
        String desc = ofn->lpstrCustomFilter;
        // What remains after the description and its NUL. With 40 characters and the description
        // "Custom", room is 40 - 6 - 1 = 33, so up to 32 characters of pattern fit and the NUL
        // lands in the last place, 39.
        size_t room =
            ofn->nMaxCustFilter > desc.size() + 2 ? ofn->nMaxCustFilter - desc.size() - 1 : 1;
        String pat = answer.custom_pattern.substr(0, room - 1);
        std::copy(pat.begin(), pat.end(), ofn->lpstrCustomFilter + desc.size() + 1);
        ofn->lpstrCustomFilter[desc.size() + 1 + pat.size()] = 0;
    }
    return write_answer(*ofn, answer.result, answer.several, answer,
                        ofn->lpstrDefExt ? String(ofn->lpstrDefExt) : String())
               ? TRUE
               : FALSE;
}

// Runs the dialog on a UTF-16 copy of the request. The results are written into the caller's
// structure, not the copy, so its buffer sizes are the ones that count.
BOOL file_dialog_a(LPOPENFILENAMEA ofn, bool save) {
    set_extended_error(0);
    if (!ofn) {
        set_extended_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    // The "A" sizes are translated to their "W" counterparts, and an unknown size is passed on
    // unchanged so that the check refuses it.
    if (!valid_request(ofn->lStructSize == OPENFILENAME_SIZE_VERSION_400A
                           ? static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400W)
                           : (ofn->lStructSize == sizeof(OPENFILENAMEA)
                                  ? static_cast<DWORD>(sizeof(OPENFILENAMEW))
                                  : ofn->lStructSize),
                       sizeof(OPENFILENAMEW), ofn->lpstrFile, ofn->nMaxFile, ofn->Flags,
                       reinterpret_cast<const void*>(ofn->lpfnHook)))
        return FALSE;
    // The same request in UTF-16; the texts live here while the dialog runs.
    const String filter = widen_list(ofn->lpstrFilter);
    String custom;
    if (ofn->lpstrCustomFilter && *ofn->lpstrCustomFilter) {
        custom = widen_list(ofn->lpstrCustomFilter);
        // Padded with NULs to at least the size the caller states, since w.nMaxCustFilter repeats
        // that number.
        custom.resize(std::max<size_t>(custom.size(), ofn->nMaxCustFilter + 1), u'\0');
    }
    String file = widen(ofn->lpstrFile);
    file.resize(std::max<size_t>(file.size() + 1, ofn->nMaxFile), u'\0');
    const String initial = widen(ofn->lpstrInitialDir), title = widen(ofn->lpstrTitle),
                 def_ext = widen(ofn->lpstrDefExt);
    OPENFILENAMEW w{};
    w.lStructSize = sizeof w;
    w.hwndOwner = ofn->hwndOwner;
    w.hInstance = ofn->hInstance;
    // A null pointer must stay null: widen turns it into an empty string, and run would take an
    // empty title for the caller's choice instead of using the default.
    w.lpstrFilter = ofn->lpstrFilter ? filter.c_str() : nullptr;
    w.lpstrCustomFilter = custom.empty() ? nullptr : custom.data();
    w.nMaxCustFilter = custom.empty() ? 0 : ofn->nMaxCustFilter;
    w.nFilterIndex = ofn->nFilterIndex;
    w.lpstrFile = file.data();
    w.nMaxFile = static_cast<DWORD>(file.size());
    w.lpstrInitialDir = ofn->lpstrInitialDir ? initial.c_str() : nullptr;
    w.lpstrTitle = ofn->lpstrTitle ? title.c_str() : nullptr;
    w.Flags = ofn->Flags;
    w.lpstrDefExt = ofn->lpstrDefExt ? def_ext.c_str() : nullptr;
    w.lCustData = ofn->lCustData;
    w.lpfnHook = ofn->lpfnHook;
    // The name may be a resource number in the form of a pointer, which must not be read as text
    // and is passed on as it is. The converted name is a local of this function, so it lives until
    // the dialog has closed.
    const String tmpl_name = (ofn->lpTemplateName && !IS_INTRESOURCE(ofn->lpTemplateName))
                                 ? widen(ofn->lpTemplateName)
                                 : String();
    w.lpTemplateName =
        tmpl_name.empty() ? reinterpret_cast<LPCWSTR>(ofn->lpTemplateName) : tmpl_name.c_str();
    FileAnswer answer;
    // The hook is given the caller's "A" structure, not w.
    if (!run_file_dialog(w, save, reinterpret_cast<LPARAM>(ofn), answer))
        return FALSE;
    if (!answer.custom_pattern.empty()) {
        std::string desc = ofn->lpstrCustomFilter;
        std::string pat = narrow(answer.custom_pattern);
        // Counted in bytes, so the pattern is converted before it is cut to fit.
        size_t room =
            ofn->nMaxCustFilter > desc.size() + 2 ? ofn->nMaxCustFilter - desc.size() - 1 : 1;
        pat.resize(std::min(pat.size(), room - 1));
        std::copy(pat.begin(), pat.end(), ofn->lpstrCustomFilter + desc.size() + 1);
        ofn->lpstrCustomFilter[desc.size() + 1 + pat.size()] = 0;
    }
    // The result is converted before it is measured, because the needed size and the name and
    // extension offsets must count bytes of the ANSI text; a character may take more than one.
    return write_answer(*ofn, narrow(answer.result), answer.several, answer,
                        ofn->lpstrDefExt ? std::string(ofn->lpstrDefExt) : std::string())
               ? TRUE
               : FALSE;
}

} // namespace

} // namespace kestrel::comdlg

// The flag tells opening from saving. It decides the default title, when the default extension is
// added, and whether check tries to create a new file or asks before replacing one.
COMMDLGAPI BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) {
    return kestrel::comdlg::file_dialog_a(lpofn, false);
}

COMMDLGAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) {
    return kestrel::comdlg::file_dialog_w(lpofn, false);
}

COMMDLGAPI BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) {
    return kestrel::comdlg::file_dialog_a(lpofn, true);
}

COMMDLGAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) {
    return kestrel::comdlg::file_dialog_w(lpofn, true);
}
