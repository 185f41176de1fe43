// A dialog built in memory with one control of each kind a form starts
// with: a static text, a group box around a radio menu, a check box, a push
// button, a bitmap button and a default button that closes the dialog. The
// check box and the radio menu are bound to the variables of the struct,
// and every action and change is told to `told` as a line ("check T",
// "radio 2", "go", "picture", "close T 2"), so a test in the same process
// or over a pipe sees what the input did.
#pragma once

#include "source/classes/button.h"
#include "source/classes/buttonbmp.h"
#include "source/classes/checkbox.h"
#include "source/classes/dialog.h"
#include "source/classes/group.h"
#include "source/classes/radmenu.h"
#include "source/classes/say.h"
#include "source/function/blocks.h"
#include "source/winapi/bitmaps.h"

#include <win32/windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace kestrel::test {

struct ControlsDialog {
    bool checked = false;
    std::int64_t option = 2;
    std::function<void(const std::string&)> told;

    rt::Ref<TDialog> dlg;
    rt::Ref<TSay> say;
    rt::Ref<TGroup> group;
    rt::Ref<TRadMenu> radios;
    rt::Ref<TCheckBox> check;
    rt::Ref<TButton> go, close;
    rt::Ref<TButtonBmp> picture;

    // The dialog, described; its window comes with Activate. The bitmap
    // button's picture is the framework's eye, written to `folder`.
    void build(const std::filesystem::path& folder) {
        const auto& eye = eye_bmp_image();
        const std::string bitmap = (folder / "eye.bmp").string();
        std::ofstream(bitmap, std::ios::binary)
            .write(reinterpret_cast<const char*>(eye.data()),
                   static_cast<std::streamsize>(eye.size()));
        auto tell = [this](const std::string& line) {
            if (told)
                told(line);
        };
        dlg = TDialog::make({.nTop = 20,
                             .nLeft = 20,
                             .nBottom = 230,
                             .nRight = 340,
                             .cCaption = "Every control",
                             .lPixel = true});
        say = TSay::make({.nRow = 10,
                          .nCol = 12,
                          .bText = block([] { return rt::Value("Every control, once:"); }),
                          .oWnd = dlg,
                          .lPixel = true});
        group = TGroup::make({.nTop = 32,
                              .nLeft = 8,
                              .nBottom = 118,
                              .nRight = 150,
                              .cCaption = "Options",
                              .oWnd = dlg,
                              .lPixel = true});
        radios = TRadMenu::make(
            {.nRow = 50,
             .nCol = 12,
             .aPrompts = rt::Value::array(
                 {rt::Value("Option &1"), rt::Value("Option &2"), rt::Value("Option &3")}),
             .bSetGet = setget(option),
             .oWnd = dlg,
             .bChange = block([this, tell] { tell("radio " + std::to_string(option)); }),
             .nWidth = 120,
             .nHeight = 20,
             .lPixel = true});
        check = TCheckBox::make({.nRow = 128,
                                 .nCol = 12,
                                 .cCaption = "&Check",
                                 .bSetGet = setget(checked),
                                 .oWnd = dlg,
                                 .nWidth = 100,
                                 .bChange = block([this, tell] {
                                     tell(std::string("check ") + (checked ? "T" : "F"));
                                 }),
                                 .lPixel = true});
        go = TButton::make({.nRow = 36,
                            .nCol = 200,
                            .cCaption = "&Go",
                            .oWnd = dlg,
                            .bAction = block([tell] { tell("go"); }),
                            .nWidth = 80,
                            .nHeight = 24,
                            .lPixel = true});
        picture = TButtonBmp::make({.nRow = 70,
                                    .nCol = 200,
                                    .cCaption = "&Picture",
                                    .oWnd = dlg,
                                    .bAction = block([tell] { tell("picture"); }),
                                    .lPixel = true,
                                    .cBitmap = bitmap,
                                    .cPosText = "TEXTBOTTOM"});
        close = TButton::make({.nRow = 170,
                               .nCol = 200,
                               .cCaption = "Close",
                               .oWnd = dlg,
                               .bAction = block([this, tell] {
                                   tell(std::string("close ") + (checked ? "T" : "F") + " " +
                                        std::to_string(option));
                                   rt::send(rt::Value(dlg), "End");
                               }),
                               .nWidth = 80,
                               .nHeight = 24,
                               .lDefault = true,
                               .lPixel = true});
    }

    // Up and running, not modal.
    void show() {
        rt::send(
            rt::Value(dlg), "Activate",
            {rt::Value(), rt::Value(), rt::Value(), rt::Value(), rt::Value(), rt::Value(false)});
    }

    // Run modally: returns once the dialog has ended.
    void run() { rt::send(rt::Value(dlg), "Activate"); }
};

} // namespace kestrel::test
