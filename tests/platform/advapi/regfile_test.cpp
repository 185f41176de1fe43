/*
 * Checks registry text files in both directions: text is imported into the test's own registry and
 * read back through the Reg calls, and keys are exported to text and compared whole. The
 * hand-written REGEDIT4 text is both input and expected output, so its value order, hex digits and
 * line breaks are part of the check. The version 5 test has no such text and goes by a cycle
 * instead: export, delete, import, export again. Rejected imports are checked for what they leave
 * behind, accepted ones also for the two deletion forms.
 */
#include "platform/advapi/regfile.h"
#include "registry_fixture.h"

namespace {

using kestrel::advapi::export_registry;
using kestrel::advapi::import_registry;
using kestrel::advapi::RegFormat;
using kestrel::test::RegistryTest;

// Written by hand in the documented format, as regedit writes it.
constexpr char kRegedit4[] =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Kestrel]\r\n"
    "@=\"unnamed\"\r\n"
    "\"Path\"=\"C:\\\\Program Files\\\\Kestrel \\\"one\\\"\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Bytes\"=hex:00,01,fe,ff\r\n"
    "\"Expand\"=hex(2):25,54,45,4d,50,25,00\r\n"
    "\"Multi\"=hex(7):61,00,62,63,00,00\r\n"
    "\"Quad\"=hex(b):08,07,06,05,04,03,02,01\r\n"
    "\"Empty\"=hex(0):\r\n"
    "\"Big\"=hex(5):00,00,00,01\r\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
    "  16,17,18,19\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Kestrel\\Sub]\r\n"
    "\"Latin\"=\"caf\xE9\"\r\n"
    "\r\n";

TEST_F(RegistryTest, Regedit4ImportsAndExportsBackEqual) {
    ASSERT_EQ(import_registry(kRegedit4), ERROR_SUCCESS);
    // Opens the key the import made. Had the import skipped it, this would create it empty and the
    // reads below would give "<missing>".
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\Kestrel");
    struct Case {
        const char16_t* name;
        DWORD type;
        // Holds the stored bytes. Data with a NUL inside needs an explicit length: from the bare
        // literal, "\x2a\0\0\0" would stop after one byte.
        std::string data;
    } cases[] = {
        {u"", REG_SZ, std::string("u\0n\0n\0a\0m\0e\0d\0\0\0", 16)},
        {u"Count", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {u"Bytes", REG_BINARY, std::string("\0\x01\xfe\xff", 4)},
        // REGEDIT4 string bytes are ANSI; the store holds them as UTF-16.
        {u"Expand", REG_EXPAND_SZ, std::string("%\0T\0E\0M\0P\0%\0\0\0", 14)},
        {u"Multi", REG_MULTI_SZ, std::string("a\0\0\0b\0c\0\0\0\0\0", 12)},
        {u"Quad", REG_QWORD, "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {u"Empty", REG_NONE, ""},
        {u"Big", REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\x01", 4)},
    };
    // The type labels a failure, since a char16_t name cannot be streamed to narrow output.
    for (const Case& c : cases)
        EXPECT_EQ(read(k, c.name), std::make_pair(c.type, c.data)) << c.type;
    // 22 bytes (00 to 15 hex) before the backslash and 4 after it.
    EXPECT_EQ(read(k, u"Long").second.size(), 26u); // the continued line joined
    char path[64];
    DWORD size = sizeof path;
    ASSERT_EQ(RegQueryValueExA(k, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(path, "C:\\Program Files\\Kestrel \"one\"");

    std::string out;
    ASSERT_EQ(export_registry("HKEY_CURRENT_USER\\Software\\Kestrel", RegFormat::Regedit4, &out),
              ERROR_SUCCESS);
    // The only check of "Latin" in the subkey. It also covers the way back to ANSI: the 14 stored
    // bytes of "Expand" must come out as the 7 they came from.
    EXPECT_EQ(out, kRegedit4);
}

// Version 5 carries every type and every odd string through a round trip.
TEST_F(RegistryTest, Version5RoundTripsEveryValue) {
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\Round");
    HKEY sub = create(k, u"Z\u00fcrich \u65e5\u672c");
    // ASSERT_EQ returns from the lambda only, so a failed write is reported but the test goes on.
    auto set = [](HKEY key, const char16_t* name, DWORD type, const std::string& data) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    };
    set(k, u"text", REG_SZ, std::string("\x65\x65\xe5\x65\0\0", 6)); // outside the ANSI page
    set(k, u"no nul", REG_SZ, std::string("a\0b\0", 4));
    set(k, u"two lines", REG_SZ, std::string("a\0\n\0b\0\0\0", 8));
    set(k, u"\"quoted\\\"", REG_DWORD, std::string("\x01\x02\x03\x04", 4));
    set(k, u"short dword", REG_DWORD, "\x01\x02");
    set(sub, u"", REG_MULTI_SZ, std::string("x\0\0\0\0\0", 6));
    set(sub, u"big", REG_BINARY, std::string(300, '\x5a'));

    std::string first;
    ASSERT_EQ(export_registry("HKCU\\Software\\Round", RegFormat::Version5, &first), ERROR_SUCCESS);
    EXPECT_TRUE(first.starts_with("\xFF\xFEW\0i\0n\0"));
    // Without this the import would write over values still in place, and one missing from the
    // text would go unnoticed.
    ASSERT_EQ(kestrel::advapi::delete_tree(HKEY_CURRENT_USER, "Software\\Round"), ERROR_SUCCESS);
    ASSERT_EQ(import_registry(first), ERROR_SUCCESS);
    std::string second;
    // The long root name here and HKCU above must give the same text.
    ASSERT_EQ(export_registry("HKEY_CURRENT_USER\\Software\\Round", RegFormat::Version5, &second),
              ERROR_SUCCESS);
    EXPECT_EQ(second, first);
    HKEY again = create(HKEY_CURRENT_USER, u"Software\\Round");
    // Equal texts would not show a change made by the first export itself, such as an added NUL or
    // a padded number, so the store is asked directly.
    EXPECT_EQ(read(again, u"no nul"), std::make_pair(DWORD{REG_SZ}, std::string("a\0b\0", 4)));
    EXPECT_EQ(read(again, u"short dword").second, "\x01\x02");

    // A name with a line break has no form in the file: the export fails.
    set(again, u"bad\nname", REG_SZ, std::string("\0\0", 2));
    EXPECT_EQ(export_registry("HKCU\\Software\\Round", RegFormat::Version5, &second),
              ERROR_INVALID_DATA);
}

TEST_F(RegistryTest, ImportIsAllOrNothing) {
    struct Case {
        const char* text;
        LONG want;
    } cases[] = {
        {"not a registry file\r\n", ERROR_BAD_FORMAT},
        {"REGEDIT4\r\n\"v\"=\"before any key\"\r\n", ERROR_BAD_FORMAT},
        {"REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Half]\r\n\"a\"=\"1\"\r\n\"b\"=dword:xyz\r\n",
         ERROR_BAD_FORMAT},
        {"REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Half]\r\n\"a\"=hex:1,zz\r\n", ERROR_BAD_FORMAT},
        {"REGEDIT4\r\n[HKEY_NOWHERE\\x]\r\n", ERROR_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(import_registry(c.text), c.want) << c.text;
        HKEY k;
        // Two of the texts have a good key line for Half before the bad line, and one a good value
        // as well. An import that wrote as it read would leave the key there.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Half", 0, KEY_READ, &k),
                  ERROR_FILE_NOT_FOUND)
            << c.text;
    }
    // Deletions: a value with -, a whole tree with [-...].
    ASSERT_EQ(import_registry("REGEDIT4\r\n[HKCU\\Software\\Gone\\Deep]\r\n\"v\"=\"1\"\r\n"
                              "[HKCU\\Software\\Keep]\r\n\"v\"=\"1\"\r\n\"w\"=\"2\"\r\n"),
              ERROR_SUCCESS);
    // Gone still holds Deep, so the deletion has to take the subtree with it, while in Keep only
    // "v" may go.
    ASSERT_EQ(import_registry("REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Keep]\r\n\"v\"=-\r\n"),
              ERROR_SUCCESS);
    HKEY k;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Gone", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
    HKEY keep = create(HKEY_CURRENT_USER, u"Software\\Keep");
    EXPECT_EQ(read(keep, u"v").second, "<missing>");
    EXPECT_EQ(read(keep, u"w").first, static_cast<DWORD>(REG_SZ));
}

} // namespace
