// CGETFILE, CGETFILE32 and CGETFILEEX over GetOpenFileNameA and
// GetSaveFileNameA.
#include "source/function/getfile.h"

#include "runtime/error.h"
#include "runtime/function.h"
#include "source/function/errors.h"
#include "source/function/filenames.h"

#include <win32/commdlg.h>
#include <win32/winuser.h>

#include <algorithm>
#include <optional>

namespace kestrel {
namespace {

using rt::Args;
using rt::Value;

constexpr size_t kNameBuffer = 256;
constexpr size_t kMultiBuffer = 5128;
constexpr size_t kMaxFilter = 398;
constexpr size_t kMaxInitialName = 255;
constexpr DWORD kDefaultFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;

// What the dialog answered: the buffer as it left it and where the first
// name starts in it.
struct Choice {
    std::string buffer;
    WORD file_offset = 0;
    bool several = false; // the buffer holds a folder and names
};

DWORD flags_for(Args a, bool save) {
    const Value& flags = a[6];
    if (!flags.is_number())
        return kDefaultFlags;
    if (const auto n = static_cast<DWORD>(flags.as_int()); n != 0)
        return n;
    DWORD f = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (save)
        f |= OFN_HIDEREADONLY;
    if (a[5].is_logical() && a[5].logical())
        f |= OFN_LONGNAMES;
    return f;
}

// The dialog's answer is too long for the buffer: a failure the caller
// must hear of, not a cancel.
void report_buffer_too_small() {
    rt::Ref<rt::Error> err = rt::error_new();
    err->set_gencode(rt::EG_LIMIT);
    err->set_severity(rt::ES_WARNING);
    err->set_subsystem("Kestrel");
    err->set_description("The names chosen do not fit the file dialog's buffer");
    err->set_operation("CGETFILE");
    err->set_can_default(true);
    ks_raise(*err);
}

// Shows the dialog CGETFILE's arguments describe, with `extra` flags
// added; nothing when the user cancelled or the dialog failed.
std::optional<Choice> choose(Args a, DWORD extra) {
    const std::string mask = a[0].is_string() ? a[0].to_std_string() : std::string();
    const std::string title = a[1].is_string() ? a[1].to_std_string() : "Select the file";
    const std::string initial_dir = a[3].is_string() ? a[3].to_std_string() : std::string();
    const bool save = a[4].is_logical() && a[4].logical();
    DWORD flags = flags_for(a, save) | extra;
    // The program's relative names must stay valid, and a save must not
    // replace a file unasked, whatever flags the caller passed.
    flags |= OFN_NOCHANGEDIR;
    if (save)
        flags |= OFN_OVERWRITEPROMPT;

    std::string filter = mask.substr(0, kMaxFilter);
    std::replace(filter.begin(), filter.end(), '|', '\0');
    filter.append(2, '\0');

    std::string name = a[7].is_string() ? a[7].to_std_string() : mask;
    if (mask.find('|') != std::string::npos && a.pcount() < 8)
        name.clear();
    name.resize(std::min(name.size(), kMaxInitialName));
    std::string buffer(flags & OFN_ALLOWMULTISELECT ? kMultiBuffer : kNameBuffer, '\0');
    std::copy(name.begin(), name.end(), buffer.begin());

    const int index = static_cast<BYTE>(a[2].as_int());
    OPENFILENAMEA ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = index == 0 ? 1 : index;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = initial_dir.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = flags;

    const BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!ok) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            report_buffer_too_small();
        return std::nullopt;
    }
    file_name_state().filter_index = static_cast<int>(ofn.nFilterIndex);
    Choice c;
    c.file_offset = ofn.nFileOffset;
    c.several = (flags & OFN_ALLOWMULTISELECT) && ofn.nFileOffset > 0 &&
                ofn.nFileOffset <= buffer.size() && buffer[ofn.nFileOffset - 1] != '\\';
    c.buffer = std::move(buffer);
    return c;
}

std::string text_of(const std::string& buffer) {
    return buffer.substr(0, buffer.find('\0'));
}

// The full names of a choice: one, or the folder joined with each name
// after it (separated by blanks or, in the newer layout, by NULs).
std::vector<std::string> names_of(const Choice& c) {
    if (!c.several)
        return {text_of(c.buffer)};
    std::string dir = c.buffer.substr(0, c.file_offset - 1);
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    const bool blanks = c.buffer[c.file_offset - 1] == ' ';
    const std::string_view ends = blanks ? std::string_view(" \0", 2) : std::string_view("\0", 1);
    std::vector<std::string> out;
    size_t pos = c.file_offset;
    while (pos < c.buffer.size() && c.buffer[pos] != '\0') {
        size_t end = c.buffer.find_first_of(ends, pos);
        if (end == std::string::npos)
            end = c.buffer.size();
        if (end > pos)
            out.push_back(dir + c.buffer.substr(pos, end - pos));
        if (end >= c.buffer.size() || (blanks && c.buffer[end] == '\0'))
            break;
        pos = end + 1;
    }
    return out;
}

Value CGETFILE(Args a) {
    return cgetfile(a);
}

Value CGETFILEEX(Args a) {
    return cgetfile_ex(a);
}

const rt::FunctionRegistrar kRegistrars[] = {
    {"CGETFILE", &CGETFILE},
    {"CGETFILE32", &CGETFILE},
    {"CGETFILEEX", &CGETFILEEX},
};

} // namespace

Value cgetfile(Args a) {
    if (a.pcount() == 0)
        return Value("");
    const std::optional<Choice> c = choose(a, 0);
    if (!c)
        return Value("");
    const bool save = a[4].is_logical() && a[4].logical();
    if (!save && (flags_for(a, false) & OFN_ALLOWMULTISELECT))
        return Value(c->buffer);
    return Value(text_of(c->buffer));
}

std::string cgetfile(const GetFileOptions& options) {
    return cgetfile(Args(options.args())).to_std_string();
}

Value cgetfile_ex(Args a) {
    Value out = Value::array();
    if (a.pcount() == 0)
        return out;
    const std::optional<Choice> c = choose(a, OFN_ALLOWMULTISELECT);
    if (!c)
        return out;
    for (const std::string& n : names_of(*c))
        out.array_ptr()->push_back(Value(n));
    return out;
}

std::vector<std::string> cgetfile_ex(const GetFileOptions& options) {
    std::vector<std::string> out;
    const Value names = cgetfile_ex(Args(options.args()));
    for (const Value& n : *names.array_ptr())
        out.push_back(n.to_std_string());
    return out;
}

int last_filter_index() {
    return file_name_state().filter_index;
}

} // namespace kestrel
