// The folder-and-brush sample's dialog, its folder, its controls and the two
// actions that change brushes.
#include "folder_brush.h"

#include <string>

namespace folder_brush {
namespace {

using kestrel::TBrush;
using kestrel::TButton;
using kestrel::TCheckBox;
using kestrel::TDialog;
using kestrel::TFolderEx;
using kestrel::TGroup;
using kestrel::TRadMenu;
using kestrel::TSay;
using kestrel::TWindow;
using kestrel::rt::Args;
using kestrel::rt::Ref;
using kestrel::rt::Value;

constexpr const char* kDialogPicture = "..\\bitmaps\\backgrnd\\beach.bmp";
constexpr const char* kPagePicture = "..\\bitmaps\\backgrnd\\back.bmp";
constexpr const char* kTabPictures[] = {"..\\bitmaps\\alphabmp\\Facebook.bmp",
                                        "..\\bitmaps\\alphabmp\\myspace.bmp",
                                        "..\\bitmaps\\alphabmp\\Twitter.bmp"};
constexpr const char* kTabCaptions[] = {"Facebock", "MySpace", "Twitter"};

template <std::size_t N>
Value strings(const char* const (&texts)[N]) {
    Value out = Value::array();
    for (const char* t : texts)
        out.array_ptr()->push_back(Value(t));
    return out;
}

Ref<TWindow> as_window(const Value& v) {
    return Ref<TWindow>(kestrel::rt::object_cast<TWindow>(v));
}

// The page the folder shows now.
Value selected_page(const Value& oFld) {
    const Value pages = kestrel::rt::send(oFld, "aDialogs");
    const Value option = kestrel::rt::send(oFld, "nOption");
    return pages.is_array() ? pages.array_ptr()->at1(option.as_int()) : Value();
}

// The BMP file the user picks, or "" when the file dialog is cancelled.
std::string choose_bitmap() {
    return kestrel::cgetfile({.cFileMask = "*.bmp", .cTitle = "Select Bitmap"});
}

// A brush from a BMP file for `holder`, which takes its own use of it; the
// use the brush was made with is given back at once, so every holder
// releases exactly the use it took when it lets the brush go.
Ref<TBrush> give_brush(const Value& holder, const std::string& file) {
    Ref<TBrush> brush = TBrush::make({.cBmpFile = file});
    kestrel::rt::send(holder, "SetBrush", {Value(brush)});
    brush->End({});
    return brush;
}

void describe_page(Sample& sample, const Ref<TWindow>& page) {
    TSay::make({.nRow = 8,
                .nCol = 1,
                .bText = kestrel::block([] { return Value("This a say sample"); }),
                .oWnd = page,
                .lCentered = false,
                .lRight = false,
                .lBorder = false,
                .lPixel = true,
                .lDesign = false,
                .lUpdate = false,
                .lBlackRect = false,
                .lGrayRect = false,
                .lWhiteRect = false,
                .lAdjust = false,
                .lTransparent = false});
    TCheckBox::make({.nRow = 2,
                     .nCol = 65,
                     .cCaption = "This a CheckBox sample",
                     .bSetGet = kestrel::setget(sample.checked),
                     .oWnd = page,
                     .lDesign = false,
                     .lPixel = true,
                     .lUpdate = false});
    TGroup::make({.nTop = 20,
                  .nLeft = 1,
                  .nBottom = 90,
                  .nRight = 180,
                  .cCaption = "Test Group",
                  .oWnd = page,
                  .lPixel = true});
    TRadMenu::make({.nRow = 30,
                    .nCol = 5,
                    .aPrompts = strings({"Option 1", "Option 2", "Option 3"}),
                    .bSetGet = kestrel::setget(sample.option),
                    .oWnd = page,
                    .lUpdate = false,
                    .lDesign = false,
                    .l3D = false,
                    .lPixel = true});
}

// An 80 x 20 push button of the dialog at pixel (row, col).
void describe_button(const Ref<TDialog>& dialog, int row, int col, const char* caption,
                     const Value& action) {
    TButton::make({.nRow = row,
                   .nCol = col,
                   .cCaption = caption,
                   .oWnd = dialog,
                   .bAction = action,
                   .nWidth = 80,
                   .nHeight = 20,
                   .lDefault = false,
                   .lPixel = true,
                   .lDesign = false,
                   .lUpdate = false,
                   .lCancel = false});
}

Value CHANGEDLGBRUSH(Args a) {
    change_dialog_brush(a[0], a[1]);
    return {};
}

Value CHANGEFLDBRUSH(Args a) {
    change_page_brush(a[0], a[1]);
    return {};
}

const kestrel::rt::FunctionRegistrar kRegistrars[] = {
    {"CHANGEDLGBRUSH", &CHANGEDLGBRUSH},
    {"CHANGEFLDBRUSH", &CHANGEFLDBRUSH},
};

} // namespace

void change_dialog_brush(const Value& oDlg, const Value& oFld) {
    const std::string file = choose_bitmap();
    if (file.empty())
        return;
    give_brush(oDlg, file);
    kestrel::rt::send(selected_page(oFld), "Refresh");
}

void change_page_brush(const Value& oPage, const Value& oFld) {
    const std::string file = choose_bitmap();
    if (file.empty())
        return;
    const Ref<TBrush> brush = give_brush(oPage, file);
    kestrel::rt::send(selected_page(oFld), "Refresh");
    // Each control gives back the use it held of its old brush once, in
    // SetBrush, and takes one of the new brush.
    const Value controls = kestrel::rt::send(oPage, "aControls");
    if (const kestrel::rt::Array* list = controls.array_ptr())
        for (const Value& control : *list)
            kestrel::rt::send(control, "SetBrush", {Value(brush)});
}

void build(Sample& sample) {
    Ref<TBrush> beach = TBrush::make({.cBmpFile = kDialogPicture});
    sample.dialog = TDialog::make({.cCaption = "TFolderex - Brush -",
                                   .lVbx = false,
                                   .oBrush = beach,
                                   .lPixel = false,
                                   .nWidth = 600,
                                   .nHeight = 400,
                                   .lTransparent = false});
    // The dialog holds the brush now.
    beach->End({});

    // The folder joins the dialog, the default window; each of its pages
    // is the default window in turn while it is made.
    sample.folder = TFolderEx::make({.nTop = 3,
                                     .nLeft = 3,
                                     .nWidth = 200,
                                     .nHeight = 150,
                                     .aBitmaps = Value::array({strings(kTabPictures)}),
                                     .lPixel = true,
                                     .lDesign = false,
                                     .aPrompts = strings(kTabCaptions),
                                     .lAdjust = false});
    const Value first = sample.folder->member(TFolderEx::k_aDialogs).array_ptr()->at1(1);
    give_brush(first, kPagePicture);
    describe_page(sample, as_window(first));

    const Value dialog(sample.dialog), folder(sample.folder);
    describe_button(sample.dialog, 3, 210, "Change Brush Dialog",
                    kestrel::block([](kestrel::rt::Captures c) { change_dialog_brush(c[0], c[1]); },
                                   dialog, folder));
    // The page is the one selected when the button is pressed.
    describe_button(
        sample.dialog, 30, 210, "Change Brush Selected Folder",
        kestrel::block(
            [](kestrel::rt::Captures c) { change_page_brush(selected_page(c[0]), c[0]); }, folder));
}

void run(Sample& sample) {
    sample.dialog->Activate({.lCentered = false});
}

// The framework's error handler is already the error block: the framework
// installs it when it loads, before main runs.
void run_program() {
    Sample sample;
    build(sample);
    run(sample);
    // The dialog, its folder, pages, controls and the blocks that name them
    // hold each other: the collector reclaims them once the program lets go.
    sample = {};
    kestrel::rt::collect();
}

} // namespace folder_brush
