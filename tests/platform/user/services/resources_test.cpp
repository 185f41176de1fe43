// USER's loaders over a module's resources: bitmaps, strings, icons and
// cursors from group resources, accelerator tables, named dialogs, and
// LoadImage from files.
#include "platform/kernel/resources.h"
#include "platform/user/services/services_fixture.h"
#include "tests/platform/res_builder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrel::user::test {
namespace {

using kestrel::test::ResBuilder;
using Bytes = ResBuilder::Bytes;

// A BITMAPINFOHEADER for a w x h picture of `bpp` bits.
Bytes info_header(int w, int h, int bpp) {
    // The size field says 40, which is the sum of what is written: three 32-bit values, two 16-bit
    // ones and the six zeros, 12 + 4 + 24.
    Bytes b;
    ResBuilder::put32(b, 40);
    ResBuilder::put32(b, static_cast<std::uint32_t>(w));
    ResBuilder::put32(b, static_cast<std::uint32_t>(h));
    ResBuilder::put16(b, 1);
    ResBuilder::put16(b, static_cast<std::uint32_t>(bpp));
    for (int i = 0; i < 6; ++i)
        ResBuilder::put32(b, 0);
    return b;
}

// 2 x 2 at 24 bpp, bottom-up: red, blue below; green, white above.
Bytes packed_dib() {
    Bytes b = info_header(2, 2, 24);
    // Pixels are stored blue, green, red, so 0, 0, 255 is red. A row of two takes 6 bytes and is
    // padded to 8, because DIB rows end on a multiple of four. Header and rows make 56 bytes.
    const BYTE rows[] = {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
    b.insert(b.end(), std::begin(rows), std::end(rows));
    return b;
}

// An icon or cursor image of one colour, fully opaque.
Bytes icon_image(int size, std::uint32_t argb, int hotspot = -1) {
    Bytes b;
    // A cursor image starts with its hot spot as two 16-bit values, x and then y. The default of
    // -1 leaves them out, which makes an icon image.
    if (hotspot >= 0) {
        ResBuilder::put16(b, static_cast<std::uint32_t>(hotspot));
        ResBuilder::put16(b, static_cast<std::uint32_t>(hotspot));
    }
    // The header gives twice the height because it covers the colour rows and the mask rows
    // together.
    Bytes h = info_header(size, size * 2, 32);
    b.insert(b.end(), h.begin(), h.end());
    for (int i = 0; i < size * size; ++i)
        ResBuilder::put32(b, argb);
    // The mask has one bit a pixel in rows of whole 32-bit units, so both 16 and 32 pixels need 4
    // bytes. All its bits are 0, which means opaque.
    int mask_stride = ((size + 31) / 32) * 4;
    b.insert(b.end(), static_cast<std::size_t>(mask_stride * size), 0);
    return b;
}

// A group directory naming images by id; `cursor` groups keep WORD sizes.
Bytes group(bool cursor, std::initializer_list<std::pair<int, int>> size_id) {
    Bytes b;
    ResBuilder::put16(b, 0);
    // The type field tells the two kinds of group apart: 1 for icons, 2 for cursors.
    ResBuilder::put16(b, cursor ? 2 : 1);
    ResBuilder::put16(b, static_cast<std::uint32_t>(size_id.size()));
    for (auto [size, id] : size_id) {
        // Both forms take 4 bytes, so every entry is 14 bytes long. The cursor form doubles the
        // height, like the image header, while the icon form has single bytes for width, height,
        // colour count and a reserved field.
        if (cursor) {
            ResBuilder::put16(b, static_cast<std::uint32_t>(size));
            ResBuilder::put16(b, static_cast<std::uint32_t>(size * 2));
        } else {
            b.push_back(static_cast<BYTE>(size));
            b.push_back(static_cast<BYTE>(size));
            b.push_back(0);
            b.push_back(0);
        }
        ResBuilder::put16(b, 1);
        ResBuilder::put16(b, 32);
        // The image's byte count is left at 0, so the tests expect a loader that manages without
        // it.
        ResBuilder::put32(b, 0);
        ResBuilder::put16(b, static_cast<std::uint32_t>(id));
    }
    return b;
}

// A string block: sixteen counted UTF-16 strings.
Bytes strings(std::initializer_list<std::u16string> texts) {
    Bytes b;
    std::size_t n = 0;
    for (const auto& t : texts) {
        // Each string is its length followed by its characters, with no terminator.
        ResBuilder::put16(b, static_cast<std::uint32_t>(t.size()));
        for (char16_t c : t)
            ResBuilder::put16(b, c);
        ++n;
    }
    // The block must have sixteen entries, so the rest are written as empty strings of length 0.
    for (; n < 16; ++n)
        ResBuilder::put16(b, 0);
    return b;
}

// An entry is four 16-bit values: flags, key, command and padding. The flag 0x80 marks the last
// entry of the table, and the loader is expected to remove it.
Bytes accelerators() {
    Bytes b;
    for (auto [flags, key, cmd] : {std::tuple{FVIRTKEY | FCONTROL, int{'S'}, 100},
                                   std::tuple{FVIRTKEY | 0x80, VK_F1, 101}}) {
        ResBuilder::put16(b, static_cast<std::uint32_t>(flags));
        ResBuilder::put16(b, static_cast<std::uint32_t>(key));
        ResBuilder::put16(b, static_cast<std::uint32_t>(cmd));
        ResBuilder::put16(b, 0);
    }
    return b;
}

// A captioned popup with no items.
Bytes dialog_template() {
    Bytes b;
    // The template begins with the style, the extended style and the number of items, followed by
    // the position and size in dialog units.
    ResBuilder::put32(b, WS_POPUP | WS_CAPTION);
    ResBuilder::put32(b, 0);
    ResBuilder::put16(b, 0);
    for (int v : {10, 10, 100, 50})
        ResBuilder::put16(b, static_cast<std::uint32_t>(v));
    ResBuilder::put16(b, 0); // no menu
    ResBuilder::put16(b, 0); // the dialog class
    // Unlike the strings of a string block, the title is ended by a zero and has no count.
    for (char16_t c : std::u16string(u"About"))
        ResBuilder::put16(b, c);
    ResBuilder::put16(b, 0);
    return b;
}

// Gives the program's own module a fresh set of resources before each test, so that the loaders
// can be called with a real module handle. Some of the entries are damaged on purpose.
class Resources : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        module_ = kestrel::kernel::program_module_handle();
        Bytes truncated = packed_dib();
        // Leaves the 40 bytes of the header and only 4 of the 16 bytes of pixels.
        truncated.resize(44);
        Bytes bad_block;
        ResBuilder::put16(bad_block, 500); // runs past the block
        ResBuilder b;
        // The first argument is the resource type: 2 bitmap, 6 string block, 9 accelerators, 3
        // icon image, 14 icon group, 1 cursor image, 12 cursor group, 5 dialog. Groups refer to
        // images by id, so APP needs icon images 1 and 2, and cursor group 5 needs cursor image 3.
        // Change the ids together.
        b.add(2, u"ARROW", packed_dib())
            .add(2, 9, truncated)
            .add(6, 1, strings({u"", u"Hello", u"", u"W\u00f6rld"}))
            .add(6, 2, strings({u"Sixteen"}))
            .add(6, 3, bad_block)
            .add(9, u"KEYS", accelerators())
            .add(3, 1, icon_image(16, 0xFFFF0000))
            .add(3, 2, icon_image(32, 0xFF0000FF))
            .add(14, u"APP", group(false, {{16, 1}, {32, 2}}))
            .add(1, 3, icon_image(32, 0xFF00FF00, 5))
            .add(12, 5, group(true, {{32, 3}}))
            .add(5, u"ABOUT", dialog_template());
        ASSERT_TRUE(kestrel::kernel::attach_resources(module_, b.bytes()));
    }
    HMODULE module_ = nullptr;
};

COLORREF pixel(HBITMAP bm, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    COLORREF c = GetPixel(dc, x, y);
    // The bitmap is taken out of the DC again, so that the caller is able to delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST_F(Resources, LoadBitmapDecodesPackedDibs) {
    // The resource is named ARROW; names are found whatever their case.
    HBITMAP bm = LoadBitmapA(module_, "arrow");
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObjectA(bm, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    // The rows are stored bottom first, so the second stored row, green and white, is the top of
    // the bitmap.
    EXPECT_EQ(pixel(bm, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(pixel(bm, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(pixel(bm, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(bm, 1, 1), RGB(0, 0, 255));
    DeleteObject(bm);

    struct Case {
        HINSTANCE inst;
        LPCSTR name;
        DWORD error;
    } cases[] = {
        {module_, MAKEINTRESOURCEA(9), ERROR_INVALID_DATA}, // bits shorter than the picture
        {module_, "MISSING", ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEA(32754), ERROR_RESOURCE_NAME_NOT_FOUND}, // system bitmaps
    };
    for (const Case& c : cases) {
        // Reset each time, so that an error left by the previous case cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(LoadBitmapA(c.inst, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(Resources, LoadStringReadsBlocksOfSixteen) {
    char buf[16];
    struct Case {
        UINT id;
        int max;
        const char* text;
    } cases[] = {
        {1, 16, "Hello"}, {1, 4, "Hel"}, {3, 16, "W\xf6rld"}, {16, 16, "Sixteen"}, {0, 16, ""},
        {2, 16, ""},      {17, 16, ""},  {32, 16, ""},        {5000, 16, ""},
    };
    for (const Case& c : cases) {
        int n = LoadStringA(module_, c.id, buf, c.max);
        // The buffer is shared by the cases, so a failed load must empty it. Otherwise the text of
        // an earlier case would still be there.
        EXPECT_EQ(std::string(buf), c.text) << c.id;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text))) << c.id;
    }
    WCHAR wide[16];
    EXPECT_EQ(LoadStringW(module_, 3, wide, 16), 5);
    EXPECT_EQ(std::u16string(wide), u"W\u00f6rld");
    const WCHAR* direct = nullptr;
    // With a size of 0 the call stores a pointer to the string inside the resource instead of
    // copying. That text has no terminator, so the returned length, 7, must be used to read it.
    EXPECT_EQ(LoadStringW(module_, 16, reinterpret_cast<LPWSTR>(&direct), 0), 7);
    EXPECT_EQ(std::u16string(direct, 7), u"Sixteen");
}

TEST_F(Resources, IconsAndCursorsComeFromGroups) {
    // Gives the width of an icon or cursor, or -1 for a bad handle, and its hot spot if asked. It
    // deletes the bitmaps that GetIconInfo makes, so callers have nothing to release.
    auto size_of = [](HICON h, POINT* hot = nullptr) {
        ICONINFO ii{};
        if (!GetIconInfo(h, &ii))
            return -1;
        BITMAP bm{};
        GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        if (hot)
            *hot = {static_cast<LONG>(ii.xHotspot), static_cast<LONG>(ii.yHotspot)};
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        return static_cast<int>(bm.bmWidth);
    };
    HICON app = LoadIconA(module_, "App");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(size_of(app), GetSystemMetrics(SM_CXICON));
    // The same group holds a 16 and a 32 pixel image, and the size asked for decides which one is
    // loaded.
    HANDLE small = LoadImageA(module_, "APP", IMAGE_ICON, 16, 16, 0);
    EXPECT_EQ(size_of(static_cast<HICON>(small)), 16);
    HCURSOR cur = LoadCursorA(module_, MAKEINTRESOURCEA(5));
    POINT hot{};
    EXPECT_EQ(size_of(cur, &hot), 32);
    // The hot spot comes from the two values ahead of the cursor's image data, not from the group.
    EXPECT_EQ(hot.x, 5);
    EXPECT_EQ(hot.y, 5);
    for (HICON h : {app, static_cast<HICON>(small), cur})
        DestroyIcon(h);

    EXPECT_EQ(LoadIconA(module_, "NONE"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // A name of the form #7 stands for the integer id 7, which the module does not have.
    EXPECT_EQ(LoadCursorA(module_, "#7"), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr) << "the built-in ones stay";
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

TEST_F(Resources, AcceleratorTablesAndDialogs) {
    HACCEL acc = LoadAcceleratorsA(module_, "keys");
    ASSERT_NE(acc, nullptr);
    ACCEL got[4]{};
    ASSERT_EQ(CopyAcceleratorTableA(acc, got, 4), 2);
    EXPECT_EQ(got[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(got[0].key, 'S');
    // The end marker 0x80 must not show up in the flags of the loaded entry.
    EXPECT_EQ(got[1].fVirt, FVIRTKEY);
    EXPECT_EQ(got[1].cmd, 101);
    DestroyAcceleratorTable(acc);

    // It captures nothing and so converts to a plain dialog procedure. Returning FALSE leaves
    // every message to the default handling.
    auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    HWND dlg = CreateDialogParamA(module_, "About", nullptr, proc, 0);
    ASSERT_NE(dlg, nullptr);
    char title[32];
    GetWindowTextA(dlg, title, sizeof title);
    EXPECT_STREQ(title, "About");
    DestroyWindow(dlg);

    SetLastError(0);
    // DialogBoxParam reports failure as -1, whereas CreateDialogParam returns null.
    EXPECT_EQ(DialogBoxParamA(module_, "MISSING", nullptr, proc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(CreateDialogParamA(module_, MAKEINTRESOURCEA(77), nullptr, proc, 0), nullptr);
}

TEST_F(Resources, LoadImageReadsFiles) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kestrel-res-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of tmpl.
    std::string dir = ::mkdtemp(tmpl.data());
    Bytes dib = packed_dib();
    Bytes bmp{'B', 'M'};
    // A bitmap file puts 14 bytes before the DIB: the letters BM, the file size, a reserved field
    // and the offset of the pixels. Here the size is 14 + 56 = 70 and the offset 14 + 40 = 54.
    ResBuilder::put32(bmp, static_cast<std::uint32_t>(14 + dib.size()));
    ResBuilder::put32(bmp, 0);
    ResBuilder::put32(bmp, 14 + 40);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    // Both streams are temporaries that close at the end of their statements, so the files are
    // complete before LoadImage opens them.
    std::ofstream(dir + "/pic.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    std::ofstream(dir + "/junk.bmp") << "not a picture";

    auto bm = static_cast<HBITMAP>(
        LoadImageA(nullptr, (dir + "/pic.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(pixel(bm, 1, 1), RGB(0, 0, 255));
    DeleteObject(bm);
    EXPECT_EQ(LoadImageA(nullptr, (dir + "/junk.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    // A file that exists but is no picture and a file that is missing must give different errors.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(LoadImageA(nullptr, (dir + "/none.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kestrel::user::test
