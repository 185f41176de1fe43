// Dialogs, keyboard accelerators, the clipboard, carets, cursors and icons.
//
// The dialog manager and the user services are written on top of the window
// manager's public API; their declarations live here and winuser.h brings
// them in.
#pragma once

#include <win32/windef.h>

#include <win32/winuser.h>

// A dialog procedure answers TRUE when it handled a message and FALSE to have the dialog manager
// do its default work; it doesn't call DefDlgProc itself. Its return value is therefore not the
// message's result, which for most messages goes through the window bytes at DWLP_MSGRESULT.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------------------
// Dialog templates
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Both bits are needed, 0x40 | 0x08 = 0x48, so test it with (style & DS_SHELLFONT) ==
// DS_SHELLFONT. A plain nonzero test would also accept a template that has just DS_SETFONT.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#pragma pack(push, 2)
// Fixed head of a template in memory. Two-byte packing keeps it at 18 bytes (4 + 4 + 2 + 4 * 2),
// where default alignment would round it up to 20 and misplace what follows. The menu, class and
// title come directly after it, then the font when DS_SETFONT is in the style, so sizeof doesn't
// give the size of a whole template.
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    // Number of DLGITEMTEMPLATE records that follow the head. It has to match the data, as it is
    // what tells a reader where to stop.
    WORD cdit;
    // Position and size are in dialog units, not pixels; MapDialogRect does the same conversion
    // for a caller.
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEA, *LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

// Fixed head of one control, also 18 bytes because of the packing. Its class, title and creation
// data follow with variable length, and each record starts on a DWORD boundary, so the next one is
// found by walking the data and rounding up, not by array indexing.
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE, *PDLGITEMTEMPLATEA, *PDLGITEMTEMPLATEW;
#pragma pack(pop)

// The dialog class and its window extra bytes.
#define WC_DIALOG MAKEINTATOM(0x8002)
// A window class that uses DefDlgProc must reserve at least this many extra bytes, since the DWLP_
// slots below live in them. With 8-byte pointers the slots end at 24, which fits in 30; a class's
// own extra data has to start at offset 30 or later.
#define DLGWINDOWEXTRA 30
#ifndef DWLP_MSGRESULT
#define DWLP_MSGRESULT 0
#endif
// Each offset is built from the size of the slot before it, so they follow the pointer width: 0, 8
// and 16 in a 64-bit build, 0, 4 and 8 in a 32-bit one. Hard-coded numbers would overlap on one of
// the two.
#define DWLP_DLGPROC (DWLP_MSGRESULT + sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + sizeof(DLGPROC))

// Dialog messages and answers
#define DM_GETDEFID (WM_USER + 0)
// These messages start at WM_USER, so their numbers mean this for dialog windows alone; another
// class may use the same values for something else.
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// Goes in the high word of the DM_GETDEFID answer, with the id in the low word. For IDOK the
// answer is 0x534B0001; an answer of 0 means there is no default button.
#define DC_HASDEFID 0x534B

// Bits a control combines in its WM_GETDLGCODE answer. The dialog manager asks before it treats a
// key as navigation, so a control that leaves out DLGC_WANTARROWS or DLGC_WANTTAB loses those keys
// to focus movement.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS, so an answer can't tell the two apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// A static control that shows & as it is (no mnemonic).
#define SS_NOPREFIX 0x00000080L

// WM_ENTERIDLE
#define MSGF_DIALOGBOX 0
// WM_ENTERIDLE carries one of these in wParam, telling the owner whether a dialog or a menu is
// idle.
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2

// Standard command ids
#define IDOK 1
// Pressing Esc in a dialog arrives as WM_COMMAND with this id, even when no such button exists.
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9

// What the dialog manager sends to buttons and edits it moves through
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
// Used with BS_DEFPUSHBUTTON and BS_PUSHBUTTON to move the default-button border as focus moves
// between push buttons.
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BN_CLICKED 0
#define EM_SETSEL 0x00B1

// The Create calls return at once with a modeless dialog, whose messages the caller's own loop
// must pass through IsDialogMessage. dwInitParam reaches the dialog procedure as the lParam of
// WM_INITDIALOG.
WINUSERAPI HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate,
                                                  HWND hWndParent, DLGPROC lpDialogFunc,
                                                  LPARAM dwInitParam);
WINUSERAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                                  HWND hWndParent, DLGPROC lpDialogFunc,
                                                  LPARAM dwInitParam);
WINUSERAPI HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName,
                                          HWND hWndParent, DLGPROC lpDialogFunc,
                                          LPARAM dwInitParam);
WINUSERAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName,
                                          HWND hWndParent, DLGPROC lpDialogFunc,
                                          LPARAM dwInitParam);
// Modal form: disables the owner, runs its own message loop and returns the value given to
// EndDialog. It returns -1 when the dialog can't be created and 0 for an invalid parent, so those
// values are poor choices for an nResult.
WINUSERAPI INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance,
                                                  LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                                  DLGPROC lpDialogFunc, LPARAM dwInitParam);
WINUSERAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance,
                                                  LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                                  DLGPROC lpDialogFunc, LPARAM dwInitParam);
WINUSERAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName,
                                          HWND hWndParent, DLGPROC lpDialogFunc,
                                          LPARAM dwInitParam);
WINUSERAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName,
                                          HWND hWndParent, DLGPROC lpDialogFunc,
                                          LPARAM dwInitParam);
// The short forms pass 0 as dwInitParam, so WM_INITDIALOG then arrives with lParam 0.
#define CreateDialogIndirectA(i, t, p, f) CreateDialogIndirectParamA(i, t, p, f, 0)
#define CreateDialogIndirectW(i, t, p, f) CreateDialogIndirectParamW(i, t, p, f, 0)
#define DialogBoxIndirectA(i, t, p, f) DialogBoxIndirectParamA(i, t, p, f, 0)
#define DialogBoxIndirectW(i, t, p, f) DialogBoxIndirectParamW(i, t, p, f, 0)
// Ends a modal dialog by marking it finished; the window goes away after the dialog procedure
// returns and the modal loop sees the mark. A modeless dialog is closed with DestroyWindow
// instead.
WINUSERAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
WINUSERAPI LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
WINUSERAPI LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// A nonzero result means the message has been handled, dispatch included. Passing it on to
// TranslateMessage or DispatchMessage would process it twice.
WINUSERAPI BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
WINUSERAPI BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
WINUSERAPI LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                              LPARAM lParam);
WINUSERAPI LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                              LPARAM lParam);
// cchMax counts characters including the terminating null, and longer text is cut to fit. The
// result leaves the null out, so a buffer of 10 yields at most 9.
WINUSERAPI UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
WINUSERAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
WINUSERAPI BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
WINUSERAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
// A result of 0 can be the number zero or a failed conversion; lpTranslated is what separates
// them. With bSigned set, cast the result to int to read a negative value.
WINUSERAPI UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
WINUSERAPI BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
WINUSERAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
WINUSERAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks one button and clears the others whose ids lie from first to last, so the ids of a group
// should be consecutive and not shared with other controls.
WINUSERAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                        int nIDCheckButton);
WINUSERAPI HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
WINUSERAPI HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// Packs two averages of the system font, width in the low word and height in the high word. A
// dialog with another font needs MapDialogRect, which uses that dialog's own font.
WINUSERAPI LONG WINAPI GetDialogBaseUnits(void);
// Converts in place: x values are scaled by base width / 4 and y values by base height / 8. With
// an 8 by 16 base, a right edge of 40 becomes 80 and a bottom edge of 16 becomes 32.
WINUSERAPI BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);

// ---------------------------------------------------------------------------
// Keyboard accelerators
#define FVIRTKEY TRUE
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// One key binding. Ctrl+S as a virtual key has fVirt = FVIRTKEY | FCONTROL = 0x09 and key 'S'.
// Without FVIRTKEY, key is a character code and is matched against WM_CHAR instead. The WORD after
// the BYTE leaves a padding byte, so the record takes 6 bytes.
typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

WINUSERAPI HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
WINUSERAPI HACCEL WINAPI CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
WINUSERAPI BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel);
// With a null lpAccelDst it returns the number of entries, which lets a caller size its array
// before the second call.
WINUSERAPI int WINAPI CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst,
                                            int cAccelEntries);
WINUSERAPI int WINAPI CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst,
                                            int cAccelEntries);
// Nonzero means the key was turned into WM_COMMAND or WM_SYSCOMMAND and already sent to hWnd, so
// the loop must skip TranslateMessage and DispatchMessage. It has to run before TranslateMessage.
WINUSERAPI int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
WINUSERAPI int WINAPI TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
WINUSERAPI HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
WINUSERAPI HACCEL WINAPI LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);

// ---------------------------------------------------------------------------
// The clipboard
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_DSPENHMETAFILE 0x008E
// Handles stored under the private range aren't freed when the clipboard is emptied; the owner
// releases them on WM_DESTROYCLIPBOARD. Those in the CF_GDIOBJFIRST range are deleted as GDI
// objects.
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// Writing goes open, empty, set, close. The clipboard stays locked to other windows until
// CloseClipboard, so each successful open needs its close on every path.
WINUSERAPI BOOL WINAPI OpenClipboard(HWND hWndNewOwner);
WINUSERAPI BOOL WINAPI CloseClipboard(void);
// Frees the old contents and makes the window that opened the clipboard its owner. With a null
// window at opening there is no owner, and SetClipboardData then fails.
WINUSERAPI BOOL WINAPI EmptyClipboard(void);
// On success the system owns hMem, and the caller must no longer write to it or free it. A null
// hMem promises the format for later, to be supplied on WM_RENDERFORMAT.
WINUSERAPI HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem);
// The handle still belongs to the clipboard: don't free it, and copy the data out before
// CloseClipboard.
WINUSERAPI HANDLE WINAPI GetClipboardData(UINT uFormat);
WINUSERAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format);
// Start with 0 and pass each result back in; 0 ends the walk, with GetLastError separating the end
// from a failure.
WINUSERAPI UINT WINAPI EnumClipboardFormats(UINT format);
WINUSERAPI int WINAPI CountClipboardFormats(void);
// Returns the first listed format that is present, 0 for an empty clipboard, and -1 when there is
// data but none in a listed format.
WINUSERAPI int WINAPI GetPriorityClipboardFormat(UINT* paFormatPriorityList, int cFormats);
WINUSERAPI UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat);
WINUSERAPI UINT WINAPI RegisterClipboardFormatW(LPCWSTR lpszFormat);
WINUSERAPI int WINAPI GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount);
WINUSERAPI int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount);
WINUSERAPI HWND WINAPI GetClipboardOwner(void);
WINUSERAPI DWORD WINAPI GetClipboardSequenceNumber(void);
WINUSERAPI HWND WINAPI GetOpenClipboardWindow(void);

// ---------------------------------------------------------------------------
// Carets
WINUSERAPI BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
WINUSERAPI BOOL WINAPI DestroyCaret(void);
// A new caret starts hidden, and hiding is counted: two HideCaret calls need two ShowCaret calls
// before it appears again.
WINUSERAPI BOOL WINAPI ShowCaret(HWND hWnd);
WINUSERAPI BOOL WINAPI HideCaret(HWND hWnd);
WINUSERAPI BOOL WINAPI SetCaretPos(int X, int Y);
WINUSERAPI BOOL WINAPI GetCaretPos(LPPOINT lpPoint);
WINUSERAPI UINT WINAPI GetCaretBlinkTime(void);
// Changes the blink time for the whole system, not just for the calling window.
WINUSERAPI BOOL WINAPI SetCaretBlinkTime(UINT uMSeconds);

// ---------------------------------------------------------------------------
// Icons and cursors
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// MAKEINTRESOURCEA gives a narrow string pointer, so these need a cast to LPCWSTR when passed to
// LoadIconW. The system icons are loaded with a null instance.
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_SHIELD MAKEINTRESOURCEA(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
// DI_MASK | DI_IMAGE, that is 1 | 2 = 3, so both halves of the icon are drawn.
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

// Describes icons and cursors alike: fIcon picks which, and the hotspot counts for cursors only.
// With a null hbmColor, hbmMask is twice the height, the AND mask above the XOR mask, so a 32 by
// 32 monochrome icon has a 32 by 64 bitmap.
typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

// Each pixel joins one bit from both planes: AND 0 with XOR 0 is black, 0 with 1 white, 1 with 0
// leaves the screen, and 1 with 1 inverts it.
WINUSERAPI HCURSOR WINAPI CreateCursor(HINSTANCE hInst, int xHotSpot, int yHotSpot, int nWidth,
                                       int nHeight, const VOID* pvANDPlane, const VOID* pvXORPlane);
WINUSERAPI BOOL WINAPI DestroyCursor(HCURSOR hCursor);
WINUSERAPI HICON WINAPI CreateIcon(HINSTANCE hInstance, int nWidth, int nHeight, BYTE cPlanes,
                                   BYTE cBitsPixel, const BYTE* lpbANDbits, const BYTE* lpbXORbits);
WINUSERAPI HICON WINAPI CreateIconIndirect(PICONINFO piconinfo);
// Fills in newly made copies of the bitmaps, which the caller must free with DeleteObject or they
// leak at each call.
WINUSERAPI BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo);
// Returns a shared icon, which the caller must not pass to DestroyIcon.
WINUSERAPI HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
WINUSERAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);

// Images from resources or files.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
// Zero, so it can't be tested as a bit; it just means LR_MONOCHROME is absent.
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_COPYRETURNORG 0x0004
#define LR_COPYDELETEORG 0x0008
#define LR_CREATEDIBSECTION 0x2000
#define LR_COPYFROMRESOURCE 0x4000
#define LR_SHARED 0x8000

// The type decides both the kind of handle and how to free it: DeleteObject, DestroyIcon or
// DestroyCursor, and none of them with LR_SHARED. With LR_LOADFROMFILE, name is a path instead of
// a resource.
WINUSERAPI HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy,
                                    UINT fuLoad);
WINUSERAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy,
                                    UINT fuLoad);
WINUSERAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
WINUSERAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// The result is the number of characters copied without the null, and 0 when the string doesn't
// exist. Text that doesn't fit is cut and still terminated.
WINUSERAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
WINUSERAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
// DrawState
#define DST_COMPLEX 0x0000
// The kind sits in the low four bits and the DSS_ states above them, so the two are joined with
// OR: a disabled icon is DST_ICON | DSS_DISABLED = 0x23. The kinds are plain numbers, DST_ICON
// being 3, and must be compared after masking.
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
#define DST_ICON 0x0003
#define DST_BITMAP 0x0004
#define DSS_NORMAL 0x0000
#define DSS_UNION 0x0010
#define DSS_DISABLED 0x0020
#define DSS_MONO 0x0080
#define DSS_HIDEPREFIX 0x0200
#define DSS_PREFIXONLY 0x0400
#define DSS_RIGHT 0x8000

typedef BOOL(CALLBACK* DRAWSTATEPROC)(HDC hdc, LPARAM lData, WPARAM wData, int cx, int cy);

// lData and wData change meaning with the kind: for text, the string and its length (0 to have it
// measured); for an icon or bitmap, the handle in lData. DST_COMPLEX leaves the drawing to
// qfnCallBack, which must then be given.
WINUSERAPI BOOL WINAPI DrawStateA(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData,
                                  WPARAM wData, int x, int y, int cx, int cy, UINT uFlags);
WINUSERAPI BOOL WINAPI DrawStateW(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData,
                                  WPARAM wData, int x, int y, int cx, int cy, UINT uFlags);
WINUSERAPI HICON WINAPI CopyIcon(HICON hIcon);
WINUSERAPI HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);
WINUSERAPI BOOL WINAPI DestroyIcon(HICON hIcon);
WINUSERAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// A zero width or height means the system metric size with DI_DEFAULTSIZE and the image's own size
// without it.
WINUSERAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth,
                                  int cyWidth, UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw,
                                  UINT diFlags);

// ---------------------------------------------------------------------------
// Sounds
WINUSERAPI BOOL WINAPI Beep(DWORD dwFreq, DWORD dwDuration);

// ---------------------------------------------------------------------------
// Message boxes
#define MB_OK 0x00000000L
// The button set is a number in the low four bits, not a set of flags; mask with MB_TYPEMASK
// before comparing.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Shares bits with MB_ICONHAND and MB_ICONQUESTION (0x10 | 0x20 = 0x30), so testing a single bit
// would mistake a warning for either.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_USERICON 0x00000080L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L
#define MB_SERVICE_NOTIFICATION 0x00200000L
// The masks split uType into fields. MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 is 0x134, which
// gives type 0x4, icon 0x30 and default button 0x100. Flags from 0x00010000 up lie outside all
// five masks and are tested one by one.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

#define IDTRYAGAIN 10
#define IDCONTINUE 11

// What a message box's Help button calls with WM_HELP's record (HELPINFO,
// in winuser.h).
typedef void(CALLBACK* MSGBOXCALLBACK)(LPHELPINFO lpHelpInfo);

// Record for MessageBoxIndirectA. The caller sets cbSize to the structure's size; lpszText and
// lpszCaption can be strings or resource ids looked up in hInstance.
typedef struct tagMSGBOXPARAMSA {
    UINT cbSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpszText;
    LPCSTR lpszCaption;
    DWORD dwStyle;
    // Used just when dwStyle has MB_USERICON, and then loaded from hInstance.
    LPCSTR lpszIcon;
    DWORD_PTR dwContextHelpId;
    MSGBOXCALLBACK lpfnMsgBoxCallback;
    DWORD dwLanguageId;
} MSGBOXPARAMSA, *LPMSGBOXPARAMSA;
typedef const MSGBOXPARAMSA* LPCMSGBOXPARAMSA;
// Same layout as the A record, with wide string pointers.
typedef struct tagMSGBOXPARAMSW {
    UINT cbSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpszText;
    LPCWSTR lpszCaption;
    DWORD dwStyle;
    LPCWSTR lpszIcon;
    DWORD_PTR dwContextHelpId;
    MSGBOXCALLBACK lpfnMsgBoxCallback;
    DWORD dwLanguageId;
} MSGBOXPARAMSW, *LPMSGBOXPARAMSW;
typedef const MSGBOXPARAMSW* LPCMSGBOXPARAMSW;

// Returns the id of the chosen button, such as IDYES, or 0 when the box couldn't be made. Closing
// it with Esc gives IDCANCEL if it has a Cancel button.
WINUSERAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
WINUSERAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
WINUSERAPI int WINAPI MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType,
                                    WORD wLanguageId);
WINUSERAPI int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType,
                                    WORD wLanguageId);
WINUSERAPI int WINAPI MessageBoxIndirectA(const MSGBOXPARAMSA* lpmbp);
WINUSERAPI int WINAPI MessageBoxIndirectW(const MSGBOXPARAMSW* lpmbp);
