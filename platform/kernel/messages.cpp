// The system message texts, as FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM)
// gives them. Sorted by code.
#include "platform/kernel/messages.h"

#include <win32/winerror.h>

#include <algorithm>
#include <iterator>

namespace kestrel::kernel {
namespace {

// One row of the lookup table: a system error code paired with the wording for it. Both members
// are plain values, so the whole table is a constant built at compile time and no constructor runs
// at start-up. That lets system_message be called at any moment, even from the initializer of a
// global object in another file, without depending on the order in which files are initialized.
struct Message {
    // The search key. system_message compares this unsigned 32-bit value and nothing else, so it
    // has to be the bare Win32 code. An HRESULT that wraps one, such as 0x80070005 for
    // ERROR_ACCESS_DENIED (5), matches no row; a caller holding such a value must take its low 16
    // bits before asking.
    DWORD code;
    // Points to a string literal, which lives as long as the program. The pointer is handed out as
    // it stands, so callers may keep it for as long as they like but must not free it or write
    // through it. The texts are plain ASCII and therefore also valid UTF-8. They are fixed English
    // wording and do not follow the user's language.
    const char* text;
};

// Rows must stay in ascending numeric order of the code, not of the constant's name, because the
// lookup is a binary search: a row out of place can be missed and can also hide its neighbours. A
// new code goes between the next lower and the next higher value, as ERROR_BAD_PATHNAME (161)
// stands before ERROR_ALREADY_EXISTS (183). Give each code one row, since of two equal ones only
// the first is found. Long texts are split into adjacent literals that the compiler joins with
// nothing between them, so the space at a break must stand inside the quotes.
constexpr Message kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_BLOCK, "The storage control block address is invalid."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_ACCESS, "The access code is invalid."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_CURRENT_DIRECTORY, "The directory cannot be removed."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked "
                           "a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK,
     "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_NOT_LOCKED, "The segment is already unlocked."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_PARTIAL_COPY,
     "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
    {ERROR_ARITHMETIC_OVERFLOW, "Arithmetic result exceeded 32 bits."},
    {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit "
                              "or an application request."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_BADDB, "The configuration registry database is corrupt."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_REGISTRY_RECOVERED, "One of the files in the registry database had to be recovered by "
                               "use of a log or alternate copy. The recovery was successful."},
    {ERROR_REGISTRY_CORRUPT,
     "The registry is corrupted. The structure of one of the files containing registry data is "
     "corrupted, or the system's memory image of the file is corrupted, or the file could not be "
     "recovered because the alternate copy or log was absent or corrupted."},
    {ERROR_REGISTRY_IO_FAILED, "An I/O operation initiated by the registry failed unrecoverably. "
                               "The registry could not read in, or write out, or flush, one of the "
                               "files that contain the system's image of the registry."},
    {ERROR_NOT_REGISTRY_FILE, "The system has attempted to load or restore a file into the "
                              "registry, but the specified file is not in a registry file format."},
    {ERROR_KEY_DELETED,
     "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_KEY_HAS_CHILDREN,
     "Cannot create a symbolic link in a registry key that already has subkeys or values."},
    {ERROR_NO_UNICODE_TRANSLATION,
     "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_DDE_FAIL, "An error occurred in sending the command to the application."},
    {ERROR_NO_MORE_USER_HANDLES, "The current process has used all of its system allowance of "
                                 "handles for Window Manager objects."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_INVALID_MENU_HANDLE, "Invalid menu handle."},
    {ERROR_INVALID_CURSOR_HANDLE, "Invalid cursor handle."},
    {ERROR_INVALID_ACCEL_HANDLE, "Invalid accelerator table handle."},
    {ERROR_INVALID_HOOK_HANDLE, "Invalid hook handle."},
    {ERROR_INVALID_DWP_HANDLE, "Invalid handle to a multiple-window position structure."},
    {ERROR_TLW_WITH_WSCHILD, "Cannot create a top-level child window."},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class."},
    {ERROR_WINDOW_OF_OTHER_THREAD, "Invalid window; it belongs to other thread."},
    {ERROR_HOTKEY_ALREADY_REGISTERED, "Hot key is already registered."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_CLASS_HAS_WINDOWS, "Class still has open windows."},
    {ERROR_INVALID_INDEX, "Invalid index."},
    {ERROR_INVALID_ICON_HANDLE, "Invalid icon handle."},
    {ERROR_PRIVATE_DIALOG_INDEX, "Using private DIALOG window words."},
    {ERROR_LISTBOX_ID_NOT_FOUND, "The list box identifier was not found."},
    {ERROR_NO_WILDCARD_CHARACTERS, "No wildcards were found."},
    {ERROR_CLIPBOARD_NOT_OPEN, "Thread does not have a clipboard open."},
    {ERROR_HOTKEY_NOT_REGISTERED, "Hot key is not registered."},
    {ERROR_WINDOW_NOT_DIALOG, "The window is not a valid dialog window."},
    {ERROR_CONTROL_ID_NOT_FOUND, "Control ID not found."},
    {ERROR_INVALID_COMBOBOX_MESSAGE,
     "Invalid message for a combo box because it does not have an edit control."},
    {ERROR_WINDOW_NOT_COMBOBOX, "The window is not a combo box."},
    {ERROR_INVALID_EDIT_HEIGHT, "Height must be less than 256."},
    {ERROR_DC_NOT_FOUND, "Invalid device context (DC) handle."},
    {ERROR_INVALID_HOOK_FILTER, "Invalid hook procedure type."},
    {ERROR_INVALID_FILTER_PROC, "Invalid hook procedure."},
    {ERROR_HOOK_NEEDS_HMOD, "Cannot set nonlocal hook without a module handle."},
    {ERROR_GLOBAL_ONLY_HOOK, "This hook procedure can only be set globally."},
    {ERROR_JOURNAL_HOOK_SET, "The journal hook procedure is already installed."},
    {ERROR_HOOK_NOT_INSTALLED, "The hook procedure is not installed."},
    {ERROR_INVALID_LB_MESSAGE, "Invalid message for single-selection list box."},
    {ERROR_SETCOUNT_ON_BAD_LB, "LB_SETCOUNT sent to non-lazy list box."},
    {ERROR_LB_WITHOUT_TABSTOPS, "This list box does not support tab stops."},
    {ERROR_DESTROY_OBJECT_OF_OTHER_THREAD, "Cannot destroy object created by another thread."},
    {ERROR_CHILD_WINDOW_MENU, "Child windows cannot have menus."},
    {ERROR_NO_SYSTEM_MENU, "The window does not have a system menu."},
    {ERROR_INVALID_MSGBOX_STYLE, "Invalid message box style."},
    {ERROR_INVALID_SPI_VALUE, "Invalid system-wide (SPI_*) parameter."},
    {ERROR_SCREEN_ALREADY_LOCKED, "Screen already locked."},
    {ERROR_HWNDS_HAVE_DIFF_PARENT,
     "All handles to windows in a multiple-window position structure must have the same parent."},
    {ERROR_NOT_CHILD_WINDOW, "The window is not a child window."},
    {ERROR_INVALID_GW_COMMAND, "Invalid GW_* command."},
    {ERROR_INVALID_THREAD_ID, "Invalid thread identifier."},
    {ERROR_NON_MDICHILD_WINDOW, "Cannot process a message from a window that is not a multiple "
                                "document interface (MDI) window."},
    {ERROR_POPUP_ALREADY_ACTIVE, "Popup menu already active."},
    {ERROR_NO_SCROLLBARS, "The window does not have scroll bars."},
    {ERROR_INVALID_SCROLLBAR_RANGE, "Scroll bar range cannot be greater than MAXLONG."},
    {ERROR_INVALID_SHOWWIN_COMMAND, "Cannot show or remove the window in the way specified."},
    {ERROR_NO_SYSTEM_RESOURCES,
     "Insufficient system resources exist to complete the requested service."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_INVALID_MONITOR_HANDLE, "Invalid monitor handle."},
    {ERROR_INVALID_USER_BUFFER,
     "The supplied user buffer is not valid for the requested operation."},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    {ERROR_PRINTER_ALREADY_EXISTS, "The printer already exists."},
    {ERROR_INVALID_PRINTER_COMMAND, "The printer command is invalid."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     "The specified resource name cannot be found in the image file."},
    {ERROR_RESOURCE_LANG_NOT_FOUND,
     "The specified resource language ID cannot be found in the image file."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
    {ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid."},
    {ERROR_BAD_DRIVER, "The specified driver is invalid."},
    {ERROR_INVALID_WINDOW_STYLE,
     "The window style or class attribute is invalid for this operation."},
    {ERROR_METAFILE_NOT_SUPPORTED, "The requested metafile operation is not supported."},
    {ERROR_TRANSFORM_NOT_SUPPORTED, "The requested transformation operation is not supported."},
    {ERROR_CLIPPING_NOT_SUPPORTED, "The requested clipping operation is not supported."},
};

} // namespace

// Success is a row like the others, so code 0 gives a text and not nullptr. Inserts are not
// expanded: the text for ERROR_MR_MID_NOT_FOUND still holds %1 and %2, so a result must be printed
// as data and not used as a format string. Nothing is allocated, locked or changed, so threads may
// call this at the same time, and the last error is left alone: a caller may pass GetLastError()
// and still read the same value afterwards.
const char* system_message(DWORD code) {
    // lower_bound gives the first row whose code is not below the one asked for. It calls the
    // comparison with a row on the left and the bare code on the right, so no dummy Message has to
    // be built for the search. For code 6 it stops at ERROR_INVALID_HANDLE, an exact hit; for 7,
    // which has no row, it stops at the next higher one, ERROR_NOT_ENOUGH_MEMORY (8).
    auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                               [](const Message& m, DWORD c) { return m.code < c; });
    // Both tests are needed, in this order. A code above the last row,
    // ERROR_CLIPPING_NOT_SUPPORTED (2005), leaves the iterator at the end, where there is no row
    // to read, so the end test has to come first. A code that falls into a gap leaves it on a
    // larger neighbour: 7 lands on the row for 8, the codes differ, and the caller gets nullptr
    // instead of the wrong message.
    if (it == std::end(kMessages) || it->code != code)
        return nullptr;
    // No copy is made, so repeated calls with one code give the same address. Callers must test
    // for nullptr before they build a std::string from the result, because constructing one from a
    // null pointer is undefined.
    return it->text;
}

} // namespace kestrel::kernel
