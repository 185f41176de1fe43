// The constructors of the statics, groups, buttons, bitmap buttons, check
// boxes and radio buttons by name of parameter store what their
// positional calls store.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/button.h"
#include "source/classes/buttonbmp.h"
#include "source/classes/checkbox.h"
#include "source/classes/group.h"
#include "source/classes/radio.h"
#include "source/classes/radmenu.h"
#include "source/classes/say.h"
#include "support/options_cases.h"

namespace kestrel::dialog_test {
namespace {

using kestrel::testing::at;
using kestrel::testing::equal_members;

using ControlOptions = DialogTest;

// Each pair is made in turn, so their ids differ.
const std::vector<std::string_view> kFreshIds{"nId"};

// Every case makes one control twice, first from an options struct and then from a positional
// list, and compares the members of the two objects. The dialog is not shown and no control is
// clicked, so the test sees just what the constructors leave behind. A parameter that goes to one
// slot by name and to another by position turns up as a member that differs.
TEST_F(ControlOptions, ConstructorsByNameStoreWhatThePositionalCallsStore) {
    // Both halves of each case get this dialog as their parent, so the stored parent is the same
    // object on both sides and needs no entry in the list of differing members. The cases share it
    // too: controls of the earlier cases already belong to it when the later ones are made.
    auto dlg = pixel_dialog(0, 0, 200, 300);
    // The same block value goes to both halves of a case, so a member that stores it holds the
    // same block on each side; two separately made blocks would be two objects. It stands in for
    // texts, actions, conditions and change blocks alike, because the comparison looks at where a
    // block is stored and not at its answer.
    const Value text = rt::make_block([](Args) { return Value(42); });
    // Gives the check box cases a logical to bind to. The block ignores its arguments, so a
    // control that tries to store a value through it changes nothing for the other half of the
    // case.
    const Value flag = rt::make_block([](Args) { return Value(true); });
    // Gives the radio menu a bound number that names the first of its two prompts. Like the
    // logical above, it answers the same however often and with whatever argument it is evaluated,
    // so both menus start from the same selection.
    const Value number = rt::make_block([](Args) { return Value(1); });
    // One row of the table. The braces of a row are evaluated from left to right, so the named
    // object is complete before the positional one is begun.
    struct Case {
        const char* what;
        // The references are to the base object type, so that says, groups, buttons and radio
        // menus fit in one table and one loop can compare them all.
        rt::Ref<rt::Object> named, positional;
        // Names of the members that may differ between the two halves. Rows whose controls receive
        // a new id list nId, while the redefine rows pass their id and allow no difference. The
        // group made in cells also lists its brush, and the radio menu its items, as each menu
        // makes buttons of its own.
        std::vector<std::string_view> differ;
    };
    // In the positional halves the first number given to at is the length of the argument list,
    // and each pair is a position counted from 0 and its value. In the first row at(21, ...) puts
    // the picture at 4 and lRight at 7, and leaves 5 and 6 unset, just as the named half doesn't
    // mention them. In each row the last position filled is the length less one, 20 here, so a new
    // trailing parameter needs both a longer list and a new pair.
    const Case cases[] = {
        {"a say in pixels, right-aligned over a grey rectangle",
         TSay::make({.nRow = 4,
                     .nCol = 6,
                     .bText = text,
                     .oWnd = dlg,
                     .cPicture = "999",
                     .lRight = true,
                     .lPixel = true,
                     .nClrText = 0x0000FF,
                     .nWidth = 50,
                     .lGrayRect = true,
                     .lTransparent = true}),
         TSay::make(at(21, {{0, Value(4)},
                            {1, Value(6)},
                            {2, text},
                            {3, Value(dlg)},
                            {4, Value("999")},
                            {7, Value(true)},
                            {9, Value(true)},
                            {10, Value(0x0000FF)},
                            {12, Value(50)},
                            {17, Value(true)},
                            {20, Value(true)}})),
         kFreshIds},
        {"a say bound again",
         TSay::redefine({.nId = 12, .bText = text, .oWnd = dlg, .lUpdate = true, .lAdjust = true}),
         TSay::redefine(at(
             10, {{0, Value(12)}, {1, text}, {2, Value(dlg)}, {6, Value(true)}, {9, Value(true)}})),
         {}},
        {"a transparent group in cells",
         TGroup::make({.nTop = 1,
                       .nLeft = 2,
                       .nBottom = 5,
                       .nRight = 20,
                       .cCaption = "G",
                       .oWnd = dlg,
                       .lTransparent = true}),
         TGroup::make(at(12, {{0, Value(1)},
                              {1, Value(2)},
                              {2, Value(5)},
                              {3, Value(20)},
                              {4, Value("G")},
                              {5, Value(dlg)},
                              {11, Value(true)}})),
         {"nId", "oBrush"}},
        {"a group bound again",
         TGroup::redefine({.nId = 30, .cCaption = "R", .oWnd = dlg, .nClrBack = 0x00FF00}),
         TGroup::redefine(
             at(5, {{0, Value(30)}, {1, Value("R")}, {2, Value(dlg)}, {4, Value(0x00FF00)}})),
         {}},
        {"a default cancel button in pixels",
         TButton::make({.nRow = 5,
                        .nCol = 7,
                        .cCaption = "&Go",
                        .oWnd = dlg,
                        .bAction = text,
                        .nHeight = 20,
                        .lDefault = true,
                        .lPixel = true,
                        .cMsg = "Goes",
                        .bWhen = text,
                        .lCancel = true}),
         TButton::make(at(17, {{0, Value(5)},
                               {1, Value(7)},
                               {2, Value("&Go")},
                               {3, Value(dlg)},
                               {4, text},
                               {6, Value(20)},
                               {9, Value(true)},
                               {10, Value(true)},
                               {12, Value("Goes")},
                               {14, text},
                               {16, Value(true)}})),
         kFreshIds},
        {"a button bound again",
         TButton::redefine(
             {.nId = 40, .bAction = text, .oWnd = dlg, .bValid = text, .cCaption = "B"}),
         TButton::redefine(
             at(9, {{0, Value(40)}, {1, text}, {2, Value(dlg)}, {7, text}, {8, Value("B")}})),
         {}},
        {"a bitmap button with its caption on the right",
         TButtonBmp::make({.nRow = 5,
                           .nCol = 7,
                           .cCaption = "&Play",
                           .oWnd = dlg,
                           .nHeight = 30,
                           .lPixel = true,
                           .cBitmap = "play.bmp",
                           .cPosText = "textright"}),
         TButtonBmp::make(at(19, {{0, Value(5)},
                                  {1, Value(7)},
                                  {2, Value("&Play")},
                                  {3, Value(dlg)},
                                  {6, Value(30)},
                                  {10, Value(true)},
                                  {17, Value("play.bmp")},
                                  {18, Value("textright")}})),
         kFreshIds},
        {"a bitmap button bound again",
         TButtonBmp::redefine({.nId = 45,
                               .oWnd = dlg,
                               .lCancel = true,
                               .cBitmap = 7,
                               .cPosText = "TEXTTOP",
                               .cToolTip = "Stop"}),
         TButtonBmp::redefine(at(13, {{0, Value(45)},
                                      {2, Value(dlg)},
                                      {9, Value(true)},
                                      {10, Value(7)},
                                      {11, Value("TEXTTOP")},
                                      {12, Value("Stop")}})),
         {}},
        {"a check box in pixels with its actions",
         TCheckBox::make({.nRow = 3,
                          .nCol = 4,
                          .cCaption = "&On",
                          .bSetGet = flag,
                          .oWnd = dlg,
                          .nHeight = 22,
                          .bChange = text,
                          .nClrBack = 0x00FF00,
                          .lPixel = true,
                          .cMsg = "On or off",
                          .bWhen = text}),
         TCheckBox::make(at(18, {{0, Value(3)},
                                 {1, Value(4)},
                                 {2, Value("&On")},
                                 {3, flag},
                                 {4, Value(dlg)},
                                 {6, Value(22)},
                                 {8, text},
                                 {12, Value(0x00FF00)},
                                 {14, Value(true)},
                                 {15, Value("On or off")},
                                 {17, text}})),
         kFreshIds},
        {"a check box bound again",
         TCheckBox::redefine(
             {.nId = 50, .bSetGet = flag, .oWnd = dlg, .lUpdate = true, .cCaption = "C"}),
         TCheckBox::redefine(at(
             12, {{0, Value(50)}, {1, flag}, {2, Value(dlg)}, {9, Value(true)}, {11, Value("C")}})),
         {}},
        {"a radio button starting a group",
         TRadio::make({.nRow = 8,
                       .nCol = 9,
                       .cCaption = "R",
                       .lGroup = true,
                       .lChecked = true,
                       .nPos = 2,
                       .oWnd = dlg,
                       .nHeight = 15,
                       .lPixel = true}),
         TRadio::make(at(19, {{0, Value(8)},
                              {1, Value(9)},
                              {2, Value("R")},
                              {3, Value(true)},
                              {4, Value(true)},
                              {5, Value(2)},
                              {6, Value(dlg)},
                              {15, Value(15)},
                              {18, Value(true)}})),
         kFreshIds},
        {"a radio button bound again",
         TRadio::redefine({.nId = 60, .lChecked = true, .nPos = 3, .oWnd = dlg, .cMsg = "M"}),
         TRadio::redefine(at(
             9,
             {{0, Value(60)}, {1, Value(true)}, {2, Value(3)}, {3, Value(dlg)}, {8, Value("M")}})),
         {}},
        {"a radio menu",
         TRadMenu::make({.nRow = 1,
                         .nCol = 2,
                         .aPrompts = Value::array({Value("a"), Value("b")}),
                         .bSetGet = number,
                         .oWnd = dlg,
                         .cMsg = "Pick",
                         .lUpdate = true}),
         TRadMenu::make(at(11, {{0, Value(1)},
                                {1, Value(2)},
                                {2, Value::array({Value("a"), Value("b")})},
                                {3, number},
                                {4, Value(dlg)},
                                {9, Value("Pick")},
                                {10, Value(true)}})),
         {"aItems"}},
    };
    // The whole table is built before this loop starts, so every object of every row exists when
    // the first pair is compared. A constructor that throws therefore stops the test before any
    // comparison.
    for (const Case& c : cases) {
        // The rows share the same two checks below, so the description is what tells a failing row
        // from the others in the test's output.
        SCOPED_TRACE(c.what);
        // Both references are dereferenced on the next line, so a null one has to end the test
        // here. An EXPECT would report it and then go on to use it.
        ASSERT_TRUE(c.named && c.positional);
        // A mismatch is reported without leaving the loop, so one run shows all the rows that
        // differ. The third argument names the members excused for this row; with an empty list
        // every member compared has to agree.
        EXPECT_TRUE(equal_members(*c.named, *c.positional, c.differ));
    }
}

} // namespace
} // namespace kestrel::dialog_test
