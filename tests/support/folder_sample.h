// The sample's dialog and tabbed folder, as the folder-and-brush sample makes
// them: a 600 x 400 dialog, and in it a 200 x 150 folder at (3, 3) with three
// tabs carrying the alpha bitmaps. Nothing is shown yet.
#pragma once

#include "source/classes/dialog.h"
#include "source/classes/folderex.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::test {

// A file of the sample's bitmaps folder ("alphabmp/Facebook.bmp").
inline std::string sample_bitmap(const std::string& relative) {
    return (std::filesystem::path(KESTREL_BITMAPS_DIR) / relative).string();
}

struct FolderSample {
    rt::Ref<TDialog> dialog;
    rt::Ref<TFolderEx> folder;
};

// The captions are the sample's unless given; `action` becomes bAction.
inline FolderSample folder_sample(const rt::Value& dialog_brush = {}, const rt::Value& prompts = {},
                                  const rt::Value& action = {}) {
    FolderSample s;
    std::vector<rt::Value> args(20);
    args[4] = rt::Value("TFolderex - Brush -");
    args[11] = dialog_brush;
    args[17] = 600;
    args[18] = 400;
    s.dialog = TDialog::make(args);
    const rt::Value files = rt::Value::array({rt::Value(sample_bitmap("alphabmp/Facebook.bmp")),
                                              rt::Value(sample_bitmap("alphabmp/myspace.bmp")),
                                              rt::Value(sample_bitmap("alphabmp/Twitter.bmp"))});
    s.folder = TFolderEx::make(
        {.nTop = 3,
         .nLeft = 3,
         .nWidth = 200,
         .nHeight = 150,
         .aBitmaps = rt::Value::array({files}),
         .lPixel = true,
         .lDesign = false,
         .aPrompts = prompts.is_array()
                         ? prompts
                         : rt::Value::array(
                               {rt::Value("Facebock"), rt::Value("MySpace"), rt::Value("Twitter")}),
         .bAction = action,
         .lAdjust = false});
    return s;
}

} // namespace kestrel::test
