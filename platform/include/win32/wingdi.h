// GDI32 and MSIMG32: device contexts, bitmaps, raster operations, brushes,
// pens, shapes, regions, palettes, mapping modes, fonts and text.
#pragma once

#include <win32/windef.h>

#include <win32/gdi_core.h>
#include <win32/gdi_shapes.h>
#include <win32/gdi_text.h>
