// GDI32 and MSIMG32, the core: device contexts, bitmaps and DIBs, raster
// operations and blits, brushes, pens and other objects, palettes, mapping
// modes and device capabilities.
#pragma once

#include <win32/windef.h>

// ---- Object types (GetObjectType) -----------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// Both error values are all bits set, but HGDI_ERROR goes through LONG_PTR so that -1 widens to
// the full pointer size. On a 64-bit build it is 0xFFFFFFFFFFFFFFFF, which a plain 32-bit constant
// would not equal.
#define GDI_ERROR (0xFFFFFFFFL)
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
// An ordinary RGB COLORREF has a zero high byte, so none of these three can be mistaken for a real
// colour. White, for example, is 0x00FFFFFF.
#define CLR_INVALID 0xFFFFFFFF
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

// ---- Stock objects ------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The indices jump here because stock fonts share the same numbering in Win32 and take 10 to 14,
// 16 and 17.
#define DEFAULT_PALETTE 15
// The colour of DC_BRUSH and DC_PEN belongs to the device context and is set with SetDCBrushColor
// and SetDCPenColor, so one stock object can paint in many colours.
#define DC_BRUSH 18
#define DC_PEN 19

// ---- Background modes, binary raster operations, stretch modes --------------
#define TRANSPARENT 1
#define OPAQUE 2

// Each code is one more than a four-bit truth table of pen P and destination D, whose bits 0 to 3
// hold the result for PD = 00, 01, 10 and 11. R2_XORPEN is 7, and 7 - 1 = 6 = 0110: set where
// exactly one of the two is set.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// ---- Ternary raster operations ---------------------------------------------
#define SRCCOPY (DWORD)0x00CC0020
// Bits 16 to 23 of each operation are a truth table, found by combining pattern 0xF0, source 0xCC
// and destination 0xAA. SRCPAINT is source OR destination, 0xCC | 0xAA = 0xEE; SRCERASE is source
// AND NOT destination, 0xCC & 0x55 = 0x44.
#define SRCPAINT (DWORD)0x00EE0086
#define SRCAND (DWORD)0x008800C6
#define SRCINVERT (DWORD)0x00660046
#define SRCERASE (DWORD)0x00440328
#define NOTSRCCOPY (DWORD)0x00330008
#define NOTSRCERASE (DWORD)0x001100A6
#define MERGECOPY (DWORD)0x00C000CA
#define MERGEPAINT (DWORD)0x00BB0226
#define PATCOPY (DWORD)0x00F00021
#define PATPAINT (DWORD)0x00FB0A09
#define PATINVERT (DWORD)0x005A0049
#define DSTINVERT (DWORD)0x00550009
#define BLACKNESS (DWORD)0x00000042
#define WHITENESS (DWORD)0x00FF0062
// These two are flags above the truth-table byte, to be ORed with an operation such as SRCCOPY
// rather than used in its place.
#define NOMIRRORBITMAP (DWORD)0x80000000
#define CAPTUREBLT (DWORD)0x40000000
// Moves the background operation's truth table from bits 16-23 to 24-31 and leaves the foreground
// code below it. MAKEROP4(PATCOPY, SRCCOPY) gives 0xCC000000 | 0x00F00021 = 0xCCF00021. MaskBlt
// applies the foreground where the mask bit is 1 and the background where it is 0.
#define MAKEROP4(fore, back) (DWORD)((((back) << 8) & 0xFF000000) | (fore))

// ---- Mapping modes -------------------------------------------------------------
#define MM_TEXT 1
// From here to MM_TWIPS a logical unit has a fixed physical size and y grows upwards, the reverse
// of MM_TEXT, so drawing below the origin needs negative y.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// The last two modes take their scale from the window and viewport extents. MM_ISOTROPIC shrinks
// one viewport extent to keep both axes equal, while MM_ANISOTROPIC uses the extents as given.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// ---- Device capabilities ----------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
// GetDeviceCaps answers this index with one of the DT_ values below.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Pixels per logical inch, the basis for point sizes: a 12 point height at 96 is 12 * 96 / 72 = 16
// pixels.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
// SIZEPALETTE, NUMRESERVED and COLORRES are meaningful only if RASTERCAPS reports RC_PALETTE.
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
// The vertical size comes first here, the opposite of HORZRES and VERTRES, so the order of the
// pair cannot be assumed.
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120
#define COLORMGMTCAPS 121

#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// RC_ values are bits of the RASTERCAPS answer, so test them with &; the DT_ values above are
// plain numbers to compare with ==.
#define RC_BITBLT 1
#define RC_BANDING 2
#define RC_SCALING 4
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000
#define CP_RECTANGLE 1
#define CP_REGION 2
// Bits of the SHADEBLENDCAPS answer.
#define SB_CONST_ALPHA 0x00000001
#define SB_PIXEL_ALPHA 0x00000002
#define SB_PREMULT_ALPHA 0x00000004

// ---- Brushes and pens ------------------------------------------------------
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
// With BS_DIBPATTERN, lbHatch of a LOGBRUSH holds a global memory handle to a packed DIB; with
// BS_DIBPATTERNPT it holds a pointer to one.
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#define HS_SOLIDCLR 6
#define HS_DITHEREDCLR 7
#define HS_SOLIDTEXTCLR 8
#define HS_DITHEREDTEXTCLR 9
#define HS_SOLIDBKCLR 10
#define HS_DITHEREDBKCLR 11
// One past the last hatch value, so a range check is index < HS_API_MAX.
#define HS_API_MAX 12

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A pen style packs four fields into one DWORD, and the masks take them apart. PS_GEOMETRIC |
// PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is 0x00012201, and masking it with PS_JOIN_MASK gives
// 0x2000. PS_SOLID, PS_ENDCAP_ROUND, PS_JOIN_ROUND and PS_COSMETIC are zero, so they can be
// recognised only by comparing the masked field, not by testing a bit.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// ---- DIBs -------------------------------------------------------------------------
#define BI_RGB 0L
// BI_RLE8 goes with 8 bits per pixel and BI_RLE4 with 4. Compressed rows vary in length, so
// biSizeImage must give the byte count.
#define BI_RLE8 1L
#define BI_RLE4 2L
// With a 40-byte header, three DWORD masks for red, green and blue follow it, and code that
// locates the pixels must skip these 12 bytes.
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit indices into the palette selected in the device context, not
// RGBQUADs, so its entries are 2 bytes each instead of 4.
#define DIB_PAL_COLORS 1
// Passed as init to CreateDIBitmap to have the new bitmap filled from the given bits; without it
// the contents are left undefined.
#define CBM_INIT 0x04L
// Colour spaces of a version 4 or 5 header.
#define LCS_CALIBRATED_RGB 0x00000000L
// The first character is the most significant byte: 0x73 is 's'. On a little-endian machine the
// bytes in memory therefore run backwards.
#define LCS_sRGB 0x73524742L                // 'sRGB'
#define LCS_WINDOWS_COLOR_SPACE 0x57696E20L // 'Win '
#define PROFILE_LINKED 0x4C494E4BL          // 'LINK'
#define PROFILE_EMBEDDED 0x4D424544L        // 'MBED'

// ---- Flood fill, MSIMG32 -------------------------------------------------------
#define FLOODFILLBORDER 0
// The border mode fills outwards until it meets the given colour; the surface mode fills as long
// as it finds that colour.
#define FLOODFILLSURFACE 1

#define AC_SRC_OVER 0x00
// Per-pixel alpha needs a 32-bit source whose colours are already multiplied by alpha: pure red at
// alpha 128 is stored as red 128, not 255.
#define AC_SRC_ALPHA 0x01
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002

// ---- Palettes ---------------------------------------------------------------------
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define SYSPAL_ERROR 0
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2
#define SYSPAL_NOSTATIC256 3
// The high byte tags how a COLORREF is read: 1 for a palette index, 2 for a colour to match in the
// palette. The WORD cast keeps a large index out of the tag: 0x12345 becomes 0x01002345.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// ---- Structures -----------------------------------------------------------------
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. Rows of a device-dependent bitmap are
    // padded to 2 bytes and DIB rows to 4: 10 pixels of 24 bits take 30 bytes in the first and 32
    // in the second.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
    // Blue comes first, while a COLORREF has red in its lowest byte. Copying one to the other
    // unchanged swaps red and blue.
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

typedef struct tagBITMAPCOREHEADER {
    // The size doubles as the type tag: 12 here, 40 for BITMAPINFOHEADER and 124 for
    // BITMAPV5HEADER. Read it before choosing which layout to use.
    DWORD bcSize;
    // Width and height are unsigned 16-bit values here, so this header cannot express the negative
    // height of a top-down image.
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER, *LPBITMAPCOREHEADER, *PBITMAPCOREHEADER;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive means the first row in memory is the bottom one, negative means it is the top one.
    // Take the absolute value before computing sizes.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // May be 0 for BI_RGB, when the size follows from the dimensions. A row takes (width * bits +
    // 31) / 32 * 4 bytes: 5 pixels of 24 bits give 151 / 32 = 4, hence 16 bytes.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means the full table for depths up to 8 bits, so 256 entries at 8 bits per pixel, and
    // not an empty one.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

// Fixed point with 30 fraction bits: 1.0 is 0x40000000 and 0.5 is 0x20000000.
typedef LONG FXPT2DOT30;

typedef struct tagCIEXYZ {
    FXPT2DOT30 ciexyzX;
    FXPT2DOT30 ciexyzY;
    FXPT2DOT30 ciexyzZ;
} CIEXYZ, *LPCIEXYZ;

typedef struct tagCIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
} CIEXYZTRIPLE, *LPCIEXYZTRIPLE;

// The version 5 header: masks, colour space and a colour profile whose
// offset counts from the start of this header.
typedef struct {
    DWORD bV5Size;
    LONG bV5Width;
    LONG bV5Height;
    WORD bV5Planes;
    WORD bV5BitCount;
    DWORD bV5Compression;
    DWORD bV5SizeImage;
    LONG bV5XPelsPerMeter;
    LONG bV5YPelsPerMeter;
    DWORD bV5ClrUsed;
    DWORD bV5ClrImportant;
    // Up to bV5ClrImportant the layout matches BITMAPINFOHEADER field by field, so code that knows
    // only the older header can read that part. The colour masks apply with BI_BITFIELDS.
    DWORD bV5RedMask;
    DWORD bV5GreenMask;
    DWORD bV5BlueMask;
    DWORD bV5AlphaMask;
    DWORD bV5CSType;
    // The endpoints and the three gamma values count only when bV5CSType is LCS_CALIBRATED_RGB.
    CIEXYZTRIPLE bV5Endpoints;
    DWORD bV5GammaRed;
    DWORD bV5GammaGreen;
    DWORD bV5GammaBlue;
    DWORD bV5Intent;
    DWORD bV5ProfileData;
    DWORD bV5ProfileSize;
    DWORD bV5Reserved;
} BITMAPV5HEADER, *LPBITMAPV5HEADER, *PBITMAPV5HEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry but used as a table of variable length, so sizeof(BITMAPINFO) covers
    // one colour. An image with 256 colours needs 40 + 256 * 4 = 1064 bytes.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

typedef struct tagBITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO, *LPBITMAPCOREINFO, *PBITMAPCOREINFO;

#pragma pack(push, 2)
// The packing of 2 puts bfSize at offset 2 and makes the struct 14 bytes, as on disk. Natural
// alignment would move bfSize to offset 4 and read every later field from the wrong place.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file: 14 + 40 = 54 for a 24-bit image without a colour table,
    // 1078 with 256 colours.
    DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagDIBSECTION {
    // The BITMAP comes first so that GetObject can fill either just this part or the whole struct,
    // according to the size the caller passes.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning depends on lbStyle: an HS_ value, a bitmap handle, or a packed DIB's handle or
    // pointer. It is pointer-sized to hold any of them.
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x is used as the width; y is ignored.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagEXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    // First of elpNumEntries dash and gap lengths, so the struct's real size varies; ask GetObject
    // for the size before allocating.
    DWORD elpStyleEntry[1];
} EXTLOGPEN, *PEXTLOGPEN, *LPEXTLOGPEN;

typedef struct tagPALETTEENTRY {
    // Red comes first, unlike RGBQUAD, so a DIB colour table must be converted entry by entry and
    // not copied as a block.
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    // Must be 0x300. The entries follow the 4-byte start of the struct, so 256 colours need 4 +
    // 256 * 4 = 1028 bytes.
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source on top of any per-pixel alpha: 255 leaves the pixels' own alpha as
    // it is, 0 makes the source invisible.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;

// Channels are 16 bits wide with the usual 8-bit value in the high byte: 0x80 becomes 0x8000.
typedef USHORT COLOR16;
typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX, *LPTRIVERTEX;

typedef struct _GRADIENT_TRIANGLE {
    // Mesh members are indices into the TRIVERTEX array given to GradientFill, not coordinates, so
    // shapes can share vertices.
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
} GRADIENT_TRIANGLE, *PGRADIENT_TRIANGLE;

typedef struct _GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;

// ---- Device contexts -------------------------------------------------------------
WINGDIAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
// The device mode is not read: the display is the only device.
WINGDIAPI HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort,
                               const void* pdm);
WINGDIAPI HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort,
                               const void* pdm);
WINGDIAPI HDC WINAPI CreateICA(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR pszPort, const void* pdm);
WINGDIAPI HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort,
                               const void* pdm);
// For contexts made by the Create functions; one obtained from GetDC goes back through ReleaseDC.
// Select the original objects back first, so that your own can be deleted.
WINGDIAPI BOOL WINAPI DeleteDC(HDC hdc);
WINGDIAPI int WINAPI SaveDC(HDC hdc);
// A positive value names a level returned by SaveDC, a negative one counts back from the latest.
// With three levels saved, -1 restores the third, while 1 restores the first and discards the
// other two.
WINGDIAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
WINGDIAPI int WINAPI GetDeviceCaps(HDC hdc, int index);

// ---- Objects -------------------------------------------------------------------------
WINGDIAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
// Select an object out of its device context before deleting it.
WINGDIAPI BOOL WINAPI DeleteObject(HGDIOBJ h);
WINGDIAPI HGDIOBJ WINAPI GetStockObject(int i);
WINGDIAPI DWORD WINAPI GetObjectType(HGDIOBJ h);
WINGDIAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
WINGDIAPI int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv);
WINGDIAPI int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv);
// Maps to the ANSI version whether or not UNICODE is defined. The difference matters for fonts,
// whose face name is text, so wide code must call GetObjectW by name.
#define GetObject GetObjectA
WINGDIAPI BOOL WINAPI UnrealizeObject(HGDIOBJ h);

// ---- Attributes -----------------------------------------------------------------------
WINGDIAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINGDIAPI COLORREF WINAPI GetTextColor(HDC hdc);
WINGDIAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINGDIAPI COLORREF WINAPI GetBkColor(HDC hdc);
WINGDIAPI int WINAPI SetBkMode(HDC hdc, int mode);
WINGDIAPI int WINAPI GetBkMode(HDC hdc);
WINGDIAPI int WINAPI SetROP2(HDC hdc, int rop2);
WINGDIAPI int WINAPI GetROP2(HDC hdc);
WINGDIAPI int WINAPI SetStretchBltMode(HDC hdc, int mode);
WINGDIAPI int WINAPI GetStretchBltMode(HDC hdc);
// Call this after choosing the HALFTONE stretch mode, which otherwise can leave the brush pattern
// misaligned.
WINGDIAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt);
WINGDIAPI COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
WINGDIAPI COLORREF WINAPI GetDCBrushColor(HDC hdc);
WINGDIAPI COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color);
WINGDIAPI COLORREF WINAPI GetDCPenColor(HDC hdc);
WINGDIAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
WINGDIAPI BOOL WINAPI GetDCOrgEx(HDC hdc, LPPOINT lppt);

// ---- Mapping modes ---------------------------------------------------------------------
WINGDIAPI int WINAPI SetMapMode(HDC hdc, int mode);
WINGDIAPI int WINAPI GetMapMode(HDC hdc);
// The extents matter only in MM_ISOTROPIC and MM_ANISOTROPIC. In the former set the window extent
// before the viewport extent, which is adjusted to match it.
WINGDIAPI BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt);
// On each axis, device = (logical - window origin) * viewport extent / window extent + viewport
// origin. With extents 500 and 1000 and origins 0 and 20, logical 200 maps to 120.
WINGDIAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt);
WINGDIAPI BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz);
// Converts the points in place, so keep a copy if the device coordinates are still needed.
WINGDIAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c);
WINGDIAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c);

// ---- Bitmaps and DIBs ------------------------------------------------------------------
WINGDIAPI HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, const VOID* bits);
WINGDIAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm);
// Pass the screen's or window's context for a colour bitmap. A new memory context holds a 1 by 1
// monochrome bitmap, and a bitmap compatible with it is monochrome too.
WINGDIAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
WINGDIAPI HBITMAP WINAPI CreateDiscardableBitmap(HDC hdc, int cx, int cy);
// When hSection is null the system allocates the pixels and DeleteObject frees them, so the
// pointer stored in ppvBits dies with the bitmap.
WINGDIAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage,
                                          VOID** ppvBits, HANDLE hSection, DWORD offset);
WINGDIAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD init,
                                        const VOID* pjBits, const BITMAPINFO* pbmi, UINT usage);
WINGDIAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits,
                               const BITMAPINFO* lpbmi, UINT usage);
// With lpvBits null and biBitCount zero it fills in only the header, which callers use to size the
// buffer for a second call. The bitmap must not be selected into a device context during the call.
WINGDIAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                               LPBITMAPINFO lpbmi, UINT usage);
WINGDIAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc,
                                       int ySrc, UINT StartScan, UINT cLines, const VOID* lpvBits,
                                       const BITMAPINFO* lpbmi, UINT ColorUse);
WINGDIAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                                   int xSrc, int ySrc, int SrcWidth, int SrcHeight,
                                   const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                                   DWORD rop);
WINGDIAPI LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
WINGDIAPI LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* pvBits);
// This size is a note kept for the application in units of 0.1 mm; it is not the pixel size, which
// GetObject reports.
WINGDIAPI BOOL WINAPI GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize);
WINGDIAPI BOOL WINAPI SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz);
WINGDIAPI UINT WINAPI GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq);
WINGDIAPI UINT WINAPI SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq);
// GDI may batch drawing calls, so flush before reading or writing a DIB section's pixels directly.
WINGDIAPI BOOL WINAPI GdiFlush(void);

// ---- Raster operations ---------------------------------------------------------------
WINGDIAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                             DWORD rop);
// There is no source context, so only operations that ignore the source fit, such as PATCOPY,
// PATINVERT, DSTINVERT, BLACKNESS and WHITENESS.
WINGDIAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
WINGDIAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest,
                                 HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
WINGDIAPI BOOL WINAPI MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc,
                              int xSrc, int ySrc, HBITMAP hbmMask, int xMask, int yMask, DWORD rop);
WINGDIAPI BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest,
                                 int hDest, HDC hdcSrc, int xoriginSrc, int yoriginSrc, int wSrc,
                                 int hSrc, BLENDFUNCTION ftn);
WINGDIAPI BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest,
                                     int hDest, HDC hdcSrc, int xoriginSrc, int yoriginSrc,
                                     int wSrc, int hSrc, UINT crTransparent);
// ulMode decides how pMesh is read: an array of GRADIENT_RECT for the two rectangle modes, of
// GRADIENT_TRIANGLE for the triangle mode. nMesh counts those elements, not vertices.
WINGDIAPI BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh,
                                   ULONG nMesh, ULONG ulMode);

// ---- Pixels and rectangles ---------------------------------------------------------------
WINGDIAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
WINGDIAPI BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color);
WINGDIAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
WINGDIAPI BOOL WINAPI ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
// Equivalent to ExtFloodFill with FLOODFILLBORDER.
WINGDIAPI BOOL WINAPI FloodFill(HDC hdc, int x, int y, COLORREF color);
// FillRect, FrameRect, InvertRect and DrawFocusRect belong to USER32 in
// Win32; they are declared here because they are pure painting.
WINUSERAPI int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
WINUSERAPI int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
// Inverting the same rectangle twice restores the pixels; DrawFocusRect works by XOR too, so a
// second identical call erases it.
WINUSERAPI BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc);
WINUSERAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc);

// ---- Brushes and pens -----------------------------------------------------------------
WINGDIAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINGDIAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
WINGDIAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm);
WINGDIAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* lpPackedDIB, UINT iUsage);
WINGDIAPI HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL hglbDIBPacked, UINT iUsage);
WINGDIAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
// A width of 0 gives a line one pixel wide whatever the mapping mode.
WINGDIAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
WINGDIAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen);
WINGDIAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush,
                                   DWORD cStyle, const DWORD* pstyle);

// ---- Palettes ---------------------------------------------------------------------------
WINGDIAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal);
WINGDIAPI HPALETTE WINAPI CreateHalftonePalette(HDC hdc);
WINGDIAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
WINGDIAPI UINT WINAPI RealizePalette(HDC hdc);
WINGDIAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                        LPPALETTEENTRY pPalEntries);
WINGDIAPI UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                        const PALETTEENTRY* pPalEntries);
WINGDIAPI UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color);
WINGDIAPI BOOL WINAPI ResizePalette(HPALETTE hpal, UINT n);
// Changes only entries that were created with the PC_RESERVED flag.
WINGDIAPI BOOL WINAPI AnimatePalette(HPALETTE hPal, UINT iStartIndex, UINT cEntries,
                                     const PALETTEENTRY* ppe);
WINGDIAPI UINT WINAPI GetSystemPaletteUse(HDC hdc);
WINGDIAPI UINT WINAPI SetSystemPaletteUse(HDC hdc, UINT use);
WINGDIAPI COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color);
WINGDIAPI UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries,
                                              LPPALETTEENTRY pPalEntries);
