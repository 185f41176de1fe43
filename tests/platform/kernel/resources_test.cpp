// Resources of modules: the .RES reader, lookups, errors and resource-only
// modules found by LoadLibrary.
#include "platform/kernel/resources.h"
#include "tests/platform/kernel/temp_tree.h"
#include "tests/platform/res_builder.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <cstring>

using kestrel::kernel::attach_resources;
using kestrel::kernel::parse_res;
using kestrel::test::ResBuilder;
using Bytes = ResBuilder::Bytes;

namespace {

// Copies the text without its terminator, so a resource's size equals the visible length: "seven"
// gives 5 bytes.
Bytes text_bytes(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

// The arguments are type, name, data and an optional language. The order matters: tests index the
// parsed entries by it and expect enumeration to follow first appearance. Type 10, name 7 appears
// twice, in two languages, and the last entry has no data.
ResBuilder sample() {
    ResBuilder b;
    b.add(10, 7, text_bytes("seven"))
        .add(10, u"Logo", text_bytes("logo data"))
        .add(u"CUSTOM", 3, text_bytes("abc"))
        .add(10, 7, text_bytes("sieben"), 0x0407)
        .add(2, 1, {});
    return b;
}

// Resource data has no terminator, so the length must come from SizeofResource. A null pointer
// becomes "<null>", so a failed lookup shows as a readable mismatch instead of a string built from
// null.
std::string data_of(HMODULE m, HRSRC r) {
    auto* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
    return p ? std::string(p, SizeofResource(m, r)) : std::string("<null>");
}

TEST(Resources, ParsesEntriesAndSkipsTheOpeningOne) {
    auto entries = parse_res(sample().bytes());
    ASSERT_TRUE(entries);
    // Five entries for five add calls: the 32-byte empty entry that opens a .RES file is not
    // reported, so index 0 is the first one added.
    ASSERT_EQ(entries->size(), 5u);
    EXPECT_EQ((*entries)[1].name.text, u"Logo");
    EXPECT_FALSE((*entries)[2].type.is_ordinal);
    EXPECT_EQ((*entries)[3].language, 0x0407);
    EXPECT_EQ((*entries)[4].size, 0u);
}

TEST(Resources, RefusesFilesThatLie) {
    Bytes good = sample().bytes();
    struct Case {
        const char* what;
        std::size_t at; // byte to overwrite (from the second entry's start, 32)
        std::uint32_t value;
    } cases[] = {
        {"data size past the end", 32, 0x7FFFFFF0},
        {"header size past the end", 36, 0x7FFFFFF0},
        {"header size too small for its fields", 36, 12},
    };
    // Each value goes in as four little-endian bytes: 12 becomes 0C 00 00 00. Offset 32 is the
    // second entry's data size and 36 its header size. Starting from a fresh copy of good keeps it
    // to one corruption per case.
    for (const Case& c : cases) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        EXPECT_FALSE(parse_res(b)) << c.what;
    }
    // The cuts fall inside the opening entry (1), inside the size fields of the second (35) and
    // further on in that entry's header (50).
    for (std::size_t cut : {std::size_t{1}, std::size_t{35}, std::size_t{50}}) {
        Bytes b(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(parse_res(b)) << "cut at " << cut;
    }
    // A name that never ends runs into the header's end.
    ResBuilder nb;
    nb.add(u"TYPE", u"NAME", {});
    Bytes b = nb.bytes();
    // Starting at 40 leaves both size fields intact. From there each UTF-16 unit becomes 0x4141,
    // which is neither a terminator nor the 0xFFFF that marks an ordinal.
    for (std::size_t i = 40; i < b.size(); ++i)
        b[i] = 'A';
    EXPECT_FALSE(parse_res(b));
    // A header of 34 bytes would leave the data off DWORD alignment.
    ResBuilder one;
    one.add(10, 1, text_bytes("abcd"));
    Bytes odd = one.bytes();
    // Data shrinks from 4 to 2 bytes while the header grows from 32 to 34. The sum stays 36, so
    // the entry still ends where the file does and alignment is the one thing wrong.
    odd[32] = 2;  // data size
    odd[36] = 34; // header size
    EXPECT_FALSE(parse_res(odd));
    // No bytes at all is a valid file without entries, unlike the single byte cut above.
    EXPECT_TRUE(parse_res(Bytes{}));
}

class ResourcesModule : public ::testing::Test {
protected:
    // The program's module is shared by the tests, and attaching replaces its earlier resources.
    // Each test therefore starts from the sample, even after one that attached an empty set.
    void SetUp() override {
        module_ = kestrel::kernel::program_module_handle();
        ASSERT_TRUE(attach_resources(module_, sample().bytes()));
    }
    HMODULE module_ = nullptr;
};

TEST_F(ResourcesModule, FindsByOrdinalNameAndNumberString) {
    // A name matches in any case, and "#7" means the same as ordinal 7, for types as well as
    // names: "#10" is RT_RCDATA.
    struct Case {
        LPCSTR name;
        LPCSTR type;
        const char* data;
    } cases[] = {
        {MAKEINTRESOURCEA(7), RT_RCDATA, "seven"}, {"#7", RT_RCDATA, "seven"},
        {"LOGO", RT_RCDATA, "logo data"},          {"logo", "#10", "logo data"},
        {MAKEINTRESOURCEA(3), "custom", "abc"},
    };
    for (const Case& c : cases) {
        HRSRC r = FindResourceA(module_, c.name, c.type);
        ASSERT_NE(r, nullptr) << c.data;
        EXPECT_EQ(data_of(module_, r), c.data);
        EXPECT_EQ(data_of(nullptr, r), c.data) << "null module is the program";
    }
    HRSRC w = FindResourceW(module_, u"Logo", MAKEINTRESOURCEW(10));
    EXPECT_EQ(data_of(module_, w), "logo data");
    // The Ex form takes the type before the name, the reverse of FindResourceA. The language
    // selects the second entry for 10/7; the lookups above without one get "seven".
    EXPECT_EQ(data_of(module_, FindResourceExA(module_, RT_RCDATA, "#7", 0x0407)), "sieben");
    EXPECT_EQ(SizeofResource(module_, FindResourceA(module_, "#1", RT_BITMAP)), 0u);
}

TEST_F(ResourcesModule, ReportsWhatIsMissing) {
    // The error names the first level that fails: type, then name, then language. "#x" is no
    // number and "#99999" exceeds the 16-bit ordinal range, but both count as names not found, not
    // as bad parameters.
    struct Case {
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    } cases[] = {
        {"#7", RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"#8", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"#x", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"#99999", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"LOGOS", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(FindResourceA(module_, c.name, c.type), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // Type and name exist here, so the language is the level that fails.
    EXPECT_EQ(FindResourceExA(module_, RT_RCDATA, "#7", 0x040C), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));

    // Garbage and stale handles fail cleanly.
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(0x1234), "#7", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LoadResource(module_, reinterpret_cast<HRSRC>(0x99)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Attaching again, even with an empty set, ends the life of handles found before. They must be
    // recognised as stale, since old still holds its former value.
    HRSRC old = FindResourceA(module_, "#7", RT_RCDATA);
    ASSERT_TRUE(attach_resources(module_, ResBuilder().bytes()));
    EXPECT_EQ(LoadResource(module_, old), nullptr);
    EXPECT_EQ(SizeofResource(module_, old), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(attach_resources(module_, Bytes{1, 2, 3}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
}

TEST_F(ResourcesModule, EnumeratesTypesAndNamesOnce) {
    std::vector<std::string> seen;
    // A value that fits in 16 bits is the ordinal itself and must not be read as a string, so it
    // is printed as "#n".
    auto record = [](const char* s) {
        return IS_INTRESOURCE(s) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(s))
                                 : std::string(s);
    };
    // The callbacks are plain function pointers, so their lambdas can't capture. They reach seen
    // and record through these statics, which must be set before the enumeration starts.
    static std::vector<std::string>* out;
    static decltype(record)* rec;
    out = &seen;
    rec = &record;
    ASSERT_TRUE(EnumResourceTypesA(
        module_, [](HMODULE, LPSTR t, LONG_PTR) -> BOOL { return out->push_back((*rec)(t)), TRUE; },
        0));
    // Type 10 has three entries but is listed once, at its first place in the file.
    EXPECT_EQ(seen, (std::vector<std::string>{"#10", "CUSTOM", "#2"}));
    seen.clear();
    ASSERT_TRUE(EnumResourceNamesA(
        module_, RT_RCDATA,
        [](HMODULE, LPCSTR, LPSTR n, LONG_PTR) -> BOOL { return out->push_back((*rec)(n)), TRUE; },
        0));
    // Name 7 is listed once although it exists in two languages.
    EXPECT_EQ(seen, (std::vector<std::string>{"#7", "Logo"}));
    // A callback that returns FALSE makes the whole call fail with its own error, which tells a
    // stop by the caller from a missing type.
    EXPECT_FALSE(EnumResourceNamesA(
        module_, RT_RCDATA, [](HMODULE, LPCSTR, LPSTR, LONG_PTR) -> BOOL { return FALSE; }, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
    EXPECT_FALSE(EnumResourceNamesA(
        module_, RT_MENU, [](HMODULE, LPCSTR, LPSTR, LONG_PTR) -> BOOL { return TRUE; }, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(ResourceOnlyModule, LoadLibraryOpensTheResFileOfAMissingLibrary) {
    kestrel::test::TempTree tree;
    // Prev32.dll itself is never written. The loader has to fall back to the .res file with the
    // same base name.
    tree.write("Prev32.res", sample().str());
    tree.write("Broken.res", "not a resource file");
    std::string dll = tree.path("Prev32.dll");
    HMODULE m = LoadLibraryA(dll.c_str());
    ASSERT_NE(m, nullptr);
    // The second load returns the same handle and adds a reference, so two FreeLibrary calls are
    // needed below.
    EXPECT_EQ(LoadLibraryA(dll.c_str()), m) << "one module per file";
    EXPECT_EQ(data_of(m, FindResourceA(m, "LOGO", RT_RCDATA)), "logo data");
    EXPECT_EQ(GetProcAddress(m, "malloc"), nullptr) << "a data module has no code";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    char name[512];
    ASSERT_GT(GetModuleFileNameA(m, name, sizeof name), 0u);
    EXPECT_NE(std::string(name).find("Prev32.res"), std::string::npos);

    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_NE(FindResourceA(m, "LOGO", RT_RCDATA), nullptr) << "still referenced once";
    EXPECT_TRUE(FreeLibrary(m));
    // The last reference is gone, so m must now be refused as a handle.
    EXPECT_EQ(FindResourceA(m, "LOGO", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A .res file that is present but does not parse gives ERROR_BAD_FORMAT; having neither file
    // gives ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(LoadLibraryA(tree.path("Broken.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    EXPECT_EQ(LoadLibraryA(tree.path("Absent.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ResourceOnlyModule, NeverComesFromTheCurrentDirectory) {
    kestrel::test::TempTree tree;
    tree.write("Stray.res", sample().str());
    ASSERT_TRUE(SetCurrentDirectoryA(tree.root().c_str()));
    // A bare name, unlike the full paths above, must not match Stray.res although it lies in the
    // current directory.
    EXPECT_EQ(LoadLibraryA("Stray.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
