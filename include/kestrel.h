// The one header an application of the framework includes: the runtime,
// our Win32, and every public header of the framework.
#pragma once

#include "runtime/collector.h"
#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

// The framework's process-wide state and its reset (tests).
#include "source/state.h"
// The event kernel: dispatch, loops, the window registry, modal dialogs.
#include "source/winapi/dispatch.h"
#include "source/winapi/dlg.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"
// GDI objects the natives made, and the diagnostic logs.
#include "source/winapi/resources.h"
// Bitmap files, DIBs, palettes and the drawing primitives.
#include "source/winapi/bitmap_state.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dib.h"
#include "source/winapi/draw.h"
#include "source/winapi/palette.h"
// Brushes, fonts and pens.
#include "source/classes/brush.h"
#include "source/classes/font.h"
#include "source/classes/pen.h"
#include "source/winapi/brushes.h"
#include "source/winapi/fonts.h"
// The clipboard, timers and DDE conversations.
#include "source/classes/clipboard.h"
#include "source/classes/dde.h"
#include "source/classes/timer.h"
#include "source/winapi/clipboard.h"
#include "source/winapi/dde.h"
#include "source/winapi/memory.h"
// Settings: INI files and the registry.
#include "source/classes/ini.h"
#include "source/classes/reg32.h"
#include "source/winapi/profile.h"
#include "source/winapi/regapi.h"
// TWindow, the root of the window classes; dialogs and their controls.
#include "source/classes/control.h"
#include "source/classes/dialog.h"
#include "source/classes/window.h"
#include "source/winapi/create.h"
// Menus: the classes, the pull-down building calls and the natives.
#include "source/classes/acctable.h"
#include "source/classes/menu.h"
#include "source/classes/menuitem.h"
#include "source/function/pulldown.h"
#include "source/winapi/menu_draw.h"
#include "source/winapi/menus.h"
// Static texts, group boxes, push buttons, check boxes and radio groups.
#include "source/classes/button.h"
#include "source/classes/buttonbmp.h"
#include "source/classes/checkbox.h"
#include "source/classes/group.h"
#include "source/classes/radio.h"
#include "source/classes/radmenu.h"
#include "source/classes/say.h"
#include "source/winapi/statics.h"
// TScrollBar: scroll-bar controls and the windows' own bars.
#include "source/classes/scrollbar.h"
#include "source/winapi/scroll.h"
// TListBox and the list box natives.
#include "source/classes/listbox.h"
#include "source/winapi/listbox.h"
// TFolderEx, the tabbed folder, and its tab layout.
#include "source/classes/folderex.h"
#include "source/winapi/folder_layout.h"
// Blocks from typed C++ callables, setget blocks.
#include "source/function/blocks.h"
// The framework's errors, cValToChar and colour strings.
#include "source/function/colors.h"
#include "source/function/errors.h"
// The error handler, its report and what the report says of the machine.
#include "source/function/error_report.h"
#include "source/function/errorsys.h"
#include "source/function/sysinfo.h"
#include "source/function/valtochar.h"
// Message boxes, Alert, MsgRun and the waits.
#include "source/function/msgbox.h"
// File names and the file dialog.
#include "source/function/filenames.h"
#include "source/function/getfile.h"
