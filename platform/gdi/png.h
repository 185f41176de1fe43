// Pictures out: any surface or bitmap as a PNG file, for screenshots and
// test diagnostics.
#pragma once

#include "platform/gdi/surface.h"

#include <win32/windef.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::gdi {

// Writes 8-bit RGB (the fourth byte of colour pixels is not a real alpha
// in GDI, so it is left out). The file is written beside its final name
// and renamed into place, so a crash never leaves half a picture.
bool write_png(const Surface& s, const std::string& path);
bool write_png(HBITMAP bitmap, const std::string& path);

// The same PNG in memory.
bool encode_png(const Surface& s, std::vector<std::uint8_t>& out);

// Reads a PNG (any colour type, 8 or 16 bits, alpha dropped) into a new
// 32 bpp surface, for comparing pictures; nullptr when it is not a PNG.
std::shared_ptr<Surface> decode_png(const std::vector<std::uint8_t>& data);

} // namespace kestrel::gdi
