// The folder tests' fixture: the sample's folder (three tabs with the alpha
// bitmaps, 200 x 150 at (3, 3)) in a 600 x 400 dialog, shown modeless on
// the headless screen.
#pragma once

#include "framework/dialog/dialog_fixture.h"

#include "source/classes/folderex.h"
#include "support/folder_sample.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace kestrel::dialog_test {

inline std::string sample_bitmap(const char* name) {
    return test::sample_bitmap(std::string("alphabmp/") + name);
}

class FolderTest : public DialogTest {
protected:
    void TearDown() override {
        // The windows go first, then the objects, so the collector takes
        // the dialog, the folder and its pages together.
        user::testing::shutdown();
        folder_ = {};
        dlg_ = {};
        DialogTest::TearDown();
    }

    // The dialog and the folder as the sample makes them, not yet shown.
    void describe_sample(const Value& dialog_brush = Value()) {
        test::FolderSample made = test::folder_sample(dialog_brush);
        dlg_ = made.dialog;
        folder_ = made.folder;
    }
    void show_sample(const Value& dialog_brush = Value()) {
        describe_sample(dialog_brush);
        show_modeless(*dlg_);
    }

    // A folder of its own in a dialog of 600 x 400, not yet shown.
    rt::Ref<TFolderEx> folder_with(TFolderEx::NewOptions o) {
        if (!dlg_) {
            std::vector<Value> args(20);
            args[17] = 600;
            args[18] = 400;
            dlg_ = TDialog::make(args);
        }
        o.oWnd = dlg_;
        o.lPixel = true;
        folder_ = TFolderEx::make(o);
        return folder_;
    }
    static Value prompts(std::initializer_list<const char*> texts) {
        Value out = Value::array();
        for (const char* t : texts)
            out.array_ptr()->push_back(Value(t));
        return out;
    }

    // Runs the queued messages through the dialog manager, as a dialog's
    // own loop does, then paints.
    void pump_dialog() {
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            if (!IsDialogMessageA(dlg_->hwnd(), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        pump();
    }

    Value page(int i) const { return (*folder_->member(TFolderEx::k_aDialogs).array_ptr())[i - 1]; }
    HWND page_hwnd(int i) const { return hwnd_of(page(i)); }
    int option() const { return static_cast<int>(folder_->member(TFolderEx::k_nOption).as_int()); }
    // The middle of tab `i` in the folder's client coordinates.
    POINT tab_centre(int i) const {
        const rt::Array& pos = *folder_->member(TFolderEx::k_aPos).array_ptr();
        const rt::Array& xy = *pos[std::size_t(i - 1)].array_ptr();
        const auto w = (*folder_->member(TFolderEx::k_aSizes).array_ptr())[std::size_t(i - 1)];
        return POINT{static_cast<LONG>(xy[0].as_int() + w.as_int() / 2),
                     static_cast<LONG>(xy[1].as_int() + 12)};
    }
    POINT tab_on_screen(int i) const {
        const POINT c = tab_centre(i);
        return client_to_screen(folder_->hwnd(), c.x, c.y);
    }

    rt::Ref<TDialog> dlg_;
    rt::Ref<TFolderEx> folder_;
};

} // namespace kestrel::dialog_test
