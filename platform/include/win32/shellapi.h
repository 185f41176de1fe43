// The shell's file drops and icon extraction.
#pragma once

#include <win32/windef.h>

#define SHELLAPI WINBASEAPI

SHELLAPI VOID WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept);
SHELLAPI UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
SHELLAPI UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
SHELLAPI BOOL WINAPI DragQueryPoint(HDROP hDrop, LPPOINT ppt);
SHELLAPI VOID WINAPI DragFinish(HDROP hDrop);

// ExtractIcon: with nIconIndex -1 the number of icons in the file; NULL when
// the file has none, (HICON)1 when it is not a file icons come from.
SHELLAPI HICON WINAPI ExtractIconA(HINSTANCE hInst, LPCSTR pszExeFileName, UINT nIconIndex);
SHELLAPI HICON WINAPI ExtractIconW(HINSTANCE hInst, LPCWSTR pszExeFileName, UINT nIconIndex);

// The About box: szApp is "title#first line" or one text for both.
SHELLAPI INT WINAPI ShellAboutA(HWND hWnd, LPCSTR szApp, LPCSTR szOtherStuff, HICON hIcon);
SHELLAPI INT WINAPI ShellAboutW(HWND hWnd, LPCWSTR szApp, LPCWSTR szOtherStuff, HICON hIcon);
