// The folder-and-brush sample: a 600 x 400 modal dialog with a bitmap
// brush, a tabbed folder of three pages with pictures on their tabs, a few
// controls on the first page, and two buttons that take a new background
// for the dialog or for the selected page from a BMP file the user picks.
//
// The program runs from samples/: its pictures are named relative to the
// current directory ("..\bitmaps\backgrnd\beach.bmp").
#pragma once

#include "kestrel.h"

namespace folder_brush {

// The dialog and its folder as the program describes them, before the
// dialog has a window.
struct Sample {
    kestrel::rt::Ref<kestrel::TDialog> dialog;
    kestrel::rt::Ref<kestrel::TFolderEx> folder;
    // What the check box and the radio group are bound to.
    bool checked = true;
    std::int64_t option = 1;
};

// Makes the brushes, describes the dialog, makes the folder with its pages
// and the controls. `sample` must stay where it is while the dialog lives:
// the controls are bound to its members.
void build(Sample& sample);

// Shows the dialog modal until it is closed; the program's start function
// builds it and runs it.
void run(Sample& sample);
void run_program();

// The buttons' actions, also reached by name as CHANGEDLGBRUSH( oDlg,
// oFld ) and CHANGEFLDBRUSH( oPage, oFld ): a BMP file chosen in the
// open-file dialog becomes the background of the dialog, or of the page
// and every control on it. Cancelling the file dialog changes nothing.
void change_dialog_brush(const kestrel::rt::Value& oDlg, const kestrel::rt::Value& oFld);
void change_page_brush(const kestrel::rt::Value& oPage, const kestrel::rt::Value& oFld);

} // namespace folder_brush
