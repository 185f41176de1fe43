// GDI32 regions, clipping, world transforms, lines and filled shapes.
#pragma once

#include <win32/windef.h>

// ---- Region results and combine modes -------------------------------------------------
#define ERROR 0
// An empty region is a successful result and is not zero, so compare with ERROR to detect failure
// and with NULLREGION to detect emptiness.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The order of the sources matters only here and for RGN_COPY: RGN_DIFF keeps what is in the first
// but not in the second, and RGN_COPY ignores the second.
#define RGN_DIFF 4
#define RGN_COPY 5
#define RGN_MIN RGN_AND
#define RGN_MAX RGN_COPY

// ---- Polygon fill modes and arc directions ---------------------------------------------
#define ALTERNATE 1
// The modes differ where outlines overlap. In a five-pointed star drawn in one stroke, WINDING
// fills the centre and ALTERNATE leaves it open.
#define WINDING 2
#define POLYFILL_LAST 2

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// ---- Region data ------------------------------------------------------------------------
#define RDH_RECTANGLES 1

typedef struct _RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    // Start of nCount RECTs stored one after another. With the 32-byte header, three rectangles
    // need 32 + 3 * 16 = 80 bytes.
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

#ifndef KESTREL_XFORM_DEFINED
#define KESTREL_XFORM_DEFINED
// Points are row vectors: x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. The
// guard around the struct keeps it from being defined twice.
typedef struct tagXFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;
#endif

// ---- World transforms -------------------------------------------------------------------
#define GM_COMPATIBLE 1
// World transforms need this mode, so call SetGraphicsMode before SetWorldTransform. Going back to
// GM_COMPATIBLE requires the identity transform first.
#define GM_ADVANCED 2
#define MWT_IDENTITY 1
// Left multiplication applies the new transform before the current one, right multiplication after
// it.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

WINGDIAPI int WINAPI SetGraphicsMode(HDC hdc, int iMode);
WINGDIAPI int WINAPI GetGraphicsMode(HDC hdc);
WINGDIAPI BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* lpxf);
WINGDIAPI BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpxf);
WINGDIAPI BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode);
// The result applies lpxf1 first, then lpxf2. Doubling and then moving by 10 takes x = 3 to 16;
// the other order gives 26.
WINGDIAPI BOOL WINAPI CombineTransform(LPXFORM lpxfOut, const XFORM* lpxf1, const XFORM* lpxf2);

// ---- Regions ----------------------------------------------------------------------------
WINGDIAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
WINGDIAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect);
WINGDIAPI HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
WINGDIAPI HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2);
WINGDIAPI HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect);
WINGDIAPI HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
WINGDIAPI HRGN WINAPI CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode);
WINGDIAPI HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);
// With a null lpRgnData it returns the number of bytes needed, so call it once to size the buffer
// and again to fill it.
WINGDIAPI DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
// hrgnDst must already be a valid region, whose shape is replaced; it may also be one of the
// sources.
WINGDIAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
WINGDIAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
WINGDIAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
WINGDIAPI BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect);
WINGDIAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
WINGDIAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
WINGDIAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);

WINGDIAPI BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
WINGDIAPI BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
WINGDIAPI BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn);
WINGDIAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn);

// ---- Clipping ---------------------------------------------------------------------------
WINGDIAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
// A null region is accepted only with RGN_COPY, where it removes the clipping. The context keeps
// its own copy, so the caller still owns hrgn.
WINGDIAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
WINGDIAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI int WINAPI OffsetClipRgn(HDC hdc, int x, int y);
WINGDIAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
// Returns 1 if a clip region is set, 0 if there is none and -1 on error, so testing for nonzero is
// not enough.
WINGDIAPI int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);
#define CLIPRGN 1
#define METARGN 2
#define APIRGN 3
#define SYSRGN 4
WINGDIAPI int WINAPI GetRandomRgn(HDC hdc, HRGN hrgn, INT i);
WINGDIAPI BOOL WINAPI PtVisible(HDC hdc, int x, int y);
WINGDIAPI BOOL WINAPI RectVisible(HDC hdc, const RECT* lprect);

// ---- Lines ------------------------------------------------------------------------------
WINGDIAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
// Draws up to but not including the end point, then makes that point the current position.
WINGDIAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINGDIAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
WINGDIAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
WINGDIAPI BOOL WINAPI PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);
// Needs one start point and three points per curve: two curves take 7. PolyBezierTo starts at the
// current position and takes 6.
WINGDIAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt);
WINGDIAPI BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt);
WINGDIAPI BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
WINGDIAPI BOOL WINAPI ArcTo(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                            int xr2, int yr2);
WINGDIAPI int WINAPI SetArcDirection(HDC hdc, int dir);
WINGDIAPI int WINAPI GetArcDirection(HDC hdc);

// ---- Filled shapes ----------------------------------------------------------------------
WINGDIAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width,
                                int height);
WINGDIAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                            int y4);
WINGDIAPI BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                          int xr2, int yr2);
// Closes the figure itself by joining the last point to the first, and fills it by the mode set
// with SetPolyFillMode.
WINGDIAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
WINGDIAPI BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);
WINGDIAPI int WINAPI SetPolyFillMode(HDC hdc, int mode);
WINGDIAPI int WINAPI GetPolyFillMode(HDC hdc);
