// The dialog templates, the modal and modeless dialog calls and the dialog
// units.
#include "source/winapi/dlg.h"

#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include "runtime/function.h"

#include <win32/winnls.h>

#include <algorithm>
#include <cstring>

namespace kestrel {

namespace {

// The template in moveable, zero-initialised global memory, freed with the
// object.
class GlobalCopy {
public:
    explicit GlobalCopy(std::string_view bytes)
        : memory_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size())) {
        if (memory_)
            data_ = GlobalLock(memory_);
        if (data_)
            std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GlobalCopy() {
        if (data_)
            GlobalUnlock(memory_);
        if (memory_)
            GlobalFree(memory_);
    }
    GlobalCopy(const GlobalCopy&) = delete;
    GlobalCopy& operator=(const GlobalCopy&) = delete;

    const void* data() const noexcept { return data_; }

private:
    HGLOBAL memory_;
    void* data_ = nullptr;
};

// A resource given as a name, or a number as an integer id.
class ResourceName {
public:
    explicit ResourceName(const rt::Value& v)
        : number_(v.is_number()), text_(v.is_number() ? std::string() : v.to_std_string()) {
        if (number_)
            id_ = static_cast<WORD>(v.as_int());
    }
    LPCSTR get() const { return number_ ? MAKEINTRESOURCEA(id_) : text_.c_str(); }

private:
    bool number_;
    WORD id_ = 0;
    std::string text_;
};

// ---------------------------------------------------------------------------
// Template bytes, little-endian.

void put16(std::string& out, std::int64_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
}

void put32(std::string& out, std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    put16(out, u & 0xFFFF);
    put16(out, u >> 16);
}

// Text converted from a code page to UTF-16, with its terminating 0.
void put_text(std::string& out, std::string_view text, UINT code_page) {
    if (!text.empty()) {
        const int n = MultiByteToWideChar(code_page, MB_PRECOMPOSED, text.data(),
                                          static_cast<int>(text.size()), nullptr, 0);
        std::wstring_view::size_type count = n > 0 ? static_cast<std::size_t>(n) : 0;
        std::u16string wide(count, u'\0');
        if (count)
            MultiByteToWideChar(code_page, MB_PRECOMPOSED, text.data(),
                                static_cast<int>(text.size()),
                                reinterpret_cast<LPWSTR>(wide.data()), n);
        for (char16_t c : wide)
            put16(out, c);
    }
    put16(out, 0);
}

void pad4(std::string& out) {
    while (out.size() % 4)
        out.push_back('\0');
}

} // namespace

PixelsToUnits pixels_to_units() {
    const LONG units = GetDialogBaseUnits();
    PixelsToUnits u;
    u.bx = std::max<std::int64_t>(units & 0xFFFF, 1);
    u.by = std::max<std::int64_t>((units >> 16) & 0xFFFF, 1);
    return u;
}

std::string dialog_template_header(const TemplateHeader& h) {
    std::int64_t style = h.style;
    std::int64_t ex_style = 0;
    if (style == 2) {
        style = std::int64_t{static_cast<DWORD>(WS_POPUP)} | 2;
        ex_style = WS_EX_TRANSPARENT;
    } else if (style == WS_VISIBLE) {
        style = std::int64_t{static_cast<DWORD>(WS_POPUP | WS_CAPTION)};
    }
    // A font part is read only when the style says it is there.
    if (h.font)
        style |= DS_SETFONT;
    std::string out;
    put32(out, style);
    put32(out, ex_style);
    put16(out, h.items);
    put16(out, h.left);
    put16(out, h.top);
    put16(out, h.right - h.left + 1);
    put16(out, h.bottom - h.top + 1);
    put16(out, 0); // no menu
    put16(out, 0); // the system dialog class
    put_text(out, h.caption, CP_OEMCP);
    if (h.font) {
        put16(out, h.font->point_size);
        put_text(out, h.font->face, CP_OEMCP);
    }
    if (h.padded || h.font)
        pad4(out);
    return out;
}

std::string dialog_template_item(const TemplateItem& item) {
    std::string out;
    put32(out, item.style);
    put32(out, 0);
    put16(out, item.left);
    put16(out, item.top);
    put16(out, item.right - item.left + 1);
    put16(out, item.bottom - item.top + 1);
    put16(out, item.id);
    put_text(out, item.class_name, CP_OEMCP);
    put_text(out, item.caption, CP_ACP);
    put16(out, 0); // no creation data
    pad4(out);
    return out;
}

INT_PTR dialog_box_indirect(HINSTANCE instance, std::string_view dlg_template, HWND owner,
                            const rt::Value& dialog) {
    // The whole template is copied, however long: a template cut to 16 bits
    // of length would send the dialog manager reading past its end.
    if (dlg_template.empty())
        return 0;
    const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    GlobalCopy copy(dlg_template);
    SetCursor(previous);
    if (!copy.data())
        return kDialogFailed;
    return run_modal_dialog(dialog, [&] {
        return DialogBoxIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(copy.data()), owner,
                                       &modal_dlg_proc, 0);
    });
}

INT_PTR dialog_box(HINSTANCE instance, const rt::Value& resource, HWND owner,
                   const rt::Value& dialog) {
    const ResourceName name(resource);
    return run_modal_dialog(
        dialog, [&] { return DialogBoxParamA(instance, name.get(), owner, &modal_dlg_proc, 0); });
}

HWND create_dialog_indirect(HINSTANCE instance, std::string_view dlg_template, HWND owner,
                            const rt::Value& dialog) {
    if (dlg_template.empty())
        return nullptr;
    GlobalCopy copy(dlg_template);
    if (!copy.data())
        return nullptr;
    ModelessCreation creating(dialog);
    return CreateDialogIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(copy.data()), owner,
                                      &modeless_dlg_proc, 0);
}

HWND create_dialog(HINSTANCE instance, const rt::Value& resource, HWND owner,
                   const rt::Value& dialog) {
    const ResourceName name(resource);
    ModelessCreation creating(dialog);
    return CreateDialogParamA(instance, name.get(), owner, &modeless_dlg_proc, 0);
}

namespace {

rt::Value DIALOGBOXINDIRECT(rt::Args a) {
    return int_value(dialog_box_indirect(value_handle<HINSTANCE>(a[0]), a[1].str(),
                                         value_handle<HWND>(a[2]), a[3]));
}

rt::Value DIALOGBOX(rt::Args a) {
    return int_value(
        dialog_box(value_handle<HINSTANCE>(a[0]), a[1], value_handle<HWND>(a[2]), a[3]));
}

rt::Value CREATEDLGINDIRECT(rt::Args a) {
    return handle_value(create_dialog_indirect(value_handle<HINSTANCE>(a[0]), a[1].str(),
                                               value_handle<HWND>(a[2]), a[3]));
}

rt::Value CREATEDLG(rt::Args a) {
    return handle_value(
        create_dialog(value_handle<HINSTANCE>(a[0]), a[1], value_handle<HWND>(a[2]), a[3]));
}

// ENDDIALOG(hDlg, nResult): the result is reduced to 16 bits.
rt::Value ENDDIALOG(rt::Args a) {
    return EndDialog(value_handle<HWND>(a[0]), static_cast<INT_PTR>(a[1].as_int() & 0xFFFF)) !=
           FALSE;
}

rt::Value CDLG2CHR(rt::Args a) {
    TemplateHeader h;
    h.items = a[0].as_int();
    h.top = a[1].as_int();
    h.left = a[2].as_int();
    h.bottom = a[3].as_int();
    h.right = a[4].as_int();
    h.caption = a[5].str();
    h.style = a[6].as_int();
    h.padded = a.size() >= 7;
    if (a.size() > 7)
        h.font = TemplateFont{int_arg(a[7]), a[8].str()};
    return rt::Value(dialog_template_header(h));
}

rt::Value CCTRL2CHR(rt::Args a) {
    TemplateItem item;
    item.top = a[0].as_int();
    item.left = a[1].as_int();
    item.bottom = a[2].as_int();
    item.right = a[3].as_int();
    item.id = a[4].as_int();
    item.style = a[5].as_int();
    item.class_name = a[6].str();
    item.caption = a[7].str();
    return rt::Value(dialog_template_item(item));
}

rt::Value GETDLGBASEUNITS(rt::Args) {
    return int_value(GetDialogBaseUnits());
}

const rt::FunctionRegistrar reg_dialogbox("DIALOGBOXINDIRECT", &DIALOGBOXINDIRECT);
const rt::FunctionRegistrar reg_dialogbox_res("DIALOGBOX", &DIALOGBOX);
const rt::FunctionRegistrar reg_createdlg_indirect("CREATEDLGINDIRECT", &CREATEDLGINDIRECT);
const rt::FunctionRegistrar reg_createdlg("CREATEDLG", &CREATEDLG);
const rt::FunctionRegistrar reg_enddialog("ENDDIALOG", &ENDDIALOG);
const rt::FunctionRegistrar reg_cdlg2chr("CDLG2CHR", &CDLG2CHR);
const rt::FunctionRegistrar reg_cctrl2chr("CCTRL2CHR", &CCTRL2CHR);
const rt::FunctionRegistrar reg_dlgbaseunits("GETDLGBASEUNITS", &GETDLGBASEUNITS);

} // namespace

} // namespace kestrel
