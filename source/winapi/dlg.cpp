// DIALOGBOXINDIRECT and ENDDIALOG.
#include "source/winapi/dlg.h"

#include "source/winapi/handles.h"

#include "runtime/function.h"

#include <cstring>

namespace kestrel {

namespace {

constexpr int kFailed = 0xFFFF; // -1 as an unsigned 16-bit number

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

} // namespace

int dialog_box_indirect(HINSTANCE instance, std::string_view dlg_template, HWND owner,
                        const rt::Value& dialog) {
    // The whole template is copied, however long: a template cut to 16 bits
    // of length would send the dialog manager reading past its end.
    if (dlg_template.empty())
        return 0;
    const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    GlobalCopy copy(dlg_template);
    SetCursor(previous);
    if (!copy.data())
        return kFailed;
    const INT_PTR result = run_modal_dialog(dialog, [&] {
        return DialogBoxIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(copy.data()), owner,
                                       &modal_dlg_proc, 0);
    });
    return static_cast<int>(result & 0xFFFF);
}

namespace {

rt::Value DIALOGBOXINDIRECT(rt::Args a) {
    return dialog_box_indirect(value_handle<HINSTANCE>(a[0]), a[1].str(), value_handle<HWND>(a[2]),
                               a[3]);
}

// ENDDIALOG(hDlg, nResult): the result is reduced to 16 bits.
rt::Value ENDDIALOG(rt::Args a) {
    return EndDialog(value_handle<HWND>(a[0]), static_cast<INT_PTR>(a[1].as_int() & 0xFFFF)) !=
           FALSE;
}

const rt::FunctionRegistrar reg_dialogbox("DIALOGBOXINDIRECT", &DIALOGBOXINDIRECT);
const rt::FunctionRegistrar reg_enddialog("ENDDIALOG", &ENDDIALOG);

} // namespace

} // namespace kestrel
