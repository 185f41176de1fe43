#include "platform/kernel/paths.h"
#include "temp_tree.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kestrel::test::ScopedEnv;
using kestrel::test::TempTree;

// A list answer ("a\0b\0\0") as its items.
std::vector<std::string> items(const char* buf) {
    std::vector<std::string> out;
    for (const char* p = buf; *p; p += out.back().size() + 1)
        out.emplace_back(p);
    return out;
}

class Profile : public ::testing::Test {
protected:
    void SetUp() override { file = tree.path("app.ini"); }

    std::string get(const char* section, const char* key, const char* def = "<none>") {
        char buf[256];
        DWORD n = GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file.c_str());
        return std::string(buf, n);
    }

    TempTree tree;
    ScopedEnv home{"KESTREL_HOME", tree.path("home").c_str()};
    std::string file;
};

constexpr char kSample[] = "; settings\r\n"
                           "orphan=before any section\r\n"
                           "[Main]\r\n"
                           "  Width =  640  \r\n"
                           "Title=\"  quoted  \"\r\n"
                           "Single='x'\r\n"
                           "Half=\"open\n"
                           "; a comment=not a key\n"
                           "Empty=\n"
                           "width=second\n"
                           "just text\r"
                           "\r\n"
                           "[ Other ]\r\n"
                           "Key=other\r\n"
                           "[main]\r\n"
                           "Late=merged? no\r\n";

TEST_F(Profile, ReadsValuesAsWin32Does) {
    tree.write("app.ini", kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Main", "Width", "640"},        // blanks trimmed around key and value
        {"MAIN", "width", "640"},        // names ignore case; the first key counts
        {"Main", "Title", "  quoted  "}, // one pair of quotes goes, the blanks inside stay
        {"Main", "Single", "x"},         {"Main", "Half", "\"open"}, // an unmatched quote stays
        {"Main", "Empty", ""},           {"Main", "; a comment", "<none>"},
        {"Main", "orphan", "<none>"}, // lines before the first section are no keys
        {"Other", "Key", "other"},    // the section name's blanks do not count
        {"Main", "Late", "<none>"},   // only the first [Main] is read
        {"Nope", "Key", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.section, c.key), c.want) << c.section << "/" << c.key;

    // The default loses its trailing blanks; NULL is "".
    EXPECT_EQ(get("Main", "missing", "dflt  "), "dflt");
    EXPECT_EQ(get("Main", "missing", nullptr), "");
    // A missing file reads as its defaults.
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("A", "B", "d", buf, sizeof buf, tree.path("no.ini").c_str()),
              1u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Profile, ListFormsAndTruncation) {
    tree.write("app.ini", kSample);
    char buf[256];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "x", buf, sizeof buf, file.c_str());
    EXPECT_EQ(items(buf), (std::vector<std::string>{"Main", "Other"}));
    EXPECT_EQ(n, 10u); // "Main\0Other\0" less the final NUL
    EXPECT_EQ(buf[n], 0);
    EXPECT_EQ(buf[n + 1], 0);
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, sizeof buf, file.c_str()), 10u);

    GetPrivateProfileStringA("main", nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(items(buf), (std::vector<std::string>{"Width", "Title", "Single", "Half", "Empty"}));
    GetPrivateProfileSectionA("Main", buf, sizeof buf, file.c_str());
    EXPECT_EQ(items(buf),
              (std::vector<std::string>{"Width=640", "Title=\"  quoted  \"", "Single='x'",
                                        "Half=\"open", "Empty=", "width=second", "just text"}));

    // Too small: a value is cut to size - 1, a list to size - 2 with two NULs.
    EXPECT_EQ(GetPrivateProfileStringA("Main", "Width", "", buf, 3, file.c_str()), 2u);
    EXPECT_STREQ(buf, "64");
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, 8, file.c_str()), 6u);
    EXPECT_EQ(std::string(buf, 8), std::string("Main\0O\0\0", 8));
    EXPECT_EQ(GetPrivateProfileStringA("Main", "Width", "", buf, 0, file.c_str()), 0u);
    EXPECT_EQ(buf[0], 'M'); // size 0 writes nothing

    // The wide forms count in UTF-16 units.
    WCHAR wbuf[8];
    std::u16string wfile(file.begin(), file.end());
    EXPECT_EQ(GetPrivateProfileStringW(u"MAIN", u"Title", u"", wbuf, 8, wfile.c_str()), 7u);
    EXPECT_EQ(std::u16string(wbuf), u"  quote");
}

TEST_F(Profile, IntParsing) {
    tree.write("app.ini", "[N]\r\na=42\r\nb=  -17  \r\nc=+8\r\nd=12abc\r\ne=3.5\r\nf=abc\r\n"
                          "g=\r\nh=99999999999\r\ni=\"7\"\r\nj=-\r\n");
    struct Case {
        const char* key;
        int want;
    } cases[] = {
        {"a", 42}, {"b", -17},       {"c", 8}, {"d", 12}, {"e", 3},   {"f", 0},
        {"g", 0},  {"h", INT32_MAX}, {"i", 7}, {"j", 0},  {"zz", 555}}; // a missing key gives the
                                                                        // default
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("N", c.key, 555, file.c_str())), c.want)
            << c.key;
}

TEST_F(Profile, WritesKeepEverythingElse) {
    tree.write("app.ini", "; head\n\n[A]\nx=1\n; note\n\n[B]\ny=2\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", "x", "10", file.c_str())); // replaced in place
    ASSERT_TRUE(WritePrivateProfileStringA("A", "z", "3", file.c_str()));  // after A's last key
    ASSERT_TRUE(WritePrivateProfileStringA("C", "w", "4", file.c_str()));  // new section at the end
    EXPECT_EQ(tree.read("app.ini"), "; head\r\n\r\n[A]\r\nx=10\r\nz=3\r\n; note\r\n\r\n"
                                    "[B]\r\ny=2\r\n[C]\r\nw=4\r\n");

    ASSERT_TRUE(WritePrivateProfileStringA("A", "X", nullptr, file.c_str())); // deletes the key
    ASSERT_TRUE(WritePrivateProfileStringA("b", nullptr, "", file.c_str()));  // and the section
    ASSERT_TRUE(WritePrivateProfileStringA("A", "missing", nullptr, file.c_str()));
    EXPECT_EQ(tree.read("app.ini"), "; head\r\n\r\n[A]\r\nz=3\r\n; note\r\n\r\n[C]\r\nw=4\r\n");

    // Deleting from a file that does not exist creates nothing; writing makes it.
    std::string other = tree.path("new.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, other.c_str()));
    EXPECT_FALSE(tree.exists("new.ini"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v\u00e9", u"new.ini"));
    // A bare name lives in the Windows folder, and the wide text is stored in the ANSI page.
    EXPECT_EQ(tree.read("home/new.ini"), "[S]\r\nk=v\xE9\r\n");
    // A folder that does not exist fails.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", tree.path("no/dir.ini").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", file.c_str()));
}

TEST_F(Profile, SectionsAndStructs) {
    tree.write("app.ini", "[S]\r\n; keep\r\nold=1\r\ntext\r\n[T]\r\n");
    ASSERT_TRUE(WritePrivateProfileSectionA("s", "a=1\0b = 2\0", file.c_str()));
    EXPECT_EQ(tree.read("app.ini"), "[S]\r\n; keep\r\na=1\r\nb = 2\r\n[T]\r\n");
    EXPECT_EQ(get("S", "b"), "2");

    struct {
        int a;
        short b;
        short pad; // no padding bytes of unknown value
    } in{0x01020304, -2, 0}, out{};
    ASSERT_TRUE(WritePrivateProfileStructA("T", "blob", &in, sizeof in, file.c_str()));
    EXPECT_EQ(get("T", "blob"), "04030201FEFF000007"); // bytes, then their sum's low byte
    ASSERT_TRUE(GetPrivateProfileStructA("T", "blob", &out, sizeof out, file.c_str()));
    EXPECT_EQ(out.a, in.a);
    EXPECT_EQ(out.b, in.b);
    EXPECT_FALSE(GetPrivateProfileStructA("T", "blob", &out, 4, file.c_str())); // wrong size
    WritePrivateProfileStringA("T", "blob", "04030201FEFF000008", file.c_str());
    EXPECT_FALSE(GetPrivateProfileStructA("T", "blob", &out, sizeof out, file.c_str())); // sum
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(Profile, WinIniLivesInKestrelHome) {
    char buf[64];
    EXPECT_EQ(GetProfileStringA("windows", "device", "none", buf, sizeof buf), 4u);
    EXPECT_EQ(GetProfileIntA("intl", "iCountry", 1), 1u);
    ASSERT_TRUE(WriteProfileStringA("intl", "sDecimal", "."));
    EXPECT_EQ(tree.read("home/win.ini"), "[intl]\r\nsDecimal=.\r\n");
    EXPECT_EQ(GetProfileStringA("INTL", "SDECIMAL", "", buf, sizeof buf), 1u);
    // Private calls with no file name, or the bare name in any case, reach the same file.
    EXPECT_EQ(GetPrivateProfileStringA("intl", "sDecimal", "", buf, sizeof buf, "WIN.INI"), 1u);
    ASSERT_TRUE(WriteProfileSectionA("intl", "iCountry=49\0"));
    EXPECT_EQ(GetProfileIntA("intl", "iCountry", 1), 49u);
    EXPECT_EQ(GetProfileSectionA("intl", buf, sizeof buf), 11u);
}

// Another INI reader, Python's configparser, reads what the functions wrote
// as they read it back.
TEST_F(Profile, PythonReadsWhatWasWritten) {
    if (std::system("python3 -c 'import configparser' 2>/dev/null") != 0)
        GTEST_SKIP() << "no python3 with configparser";
    tree.write("app.ini", "; kept\r\n[Main]\r\nold=1\r\n");
    const std::vector<std::pair<std::string, std::string>> values = {
        {"width", "640"},
        {"title", "Kestrel demo"},
        {"path", "C:\\dir\\file.txt"},
        {"formula", "a=b;c % d"},
        {"empty", ""},
        {"old", "2"},
    };
    for (const auto& [key, value] : values)
        ASSERT_TRUE(WritePrivateProfileStringA("Main", key.c_str(), value.c_str(), file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Other Section", "x", "y", file.c_str()));

    std::string script = "import configparser\n"
                         "c = configparser.ConfigParser(interpolation=None)\n"
                         "c.read(r'" +
                         file +
                         "')\n"
                         "for s in c.sections():\n"
                         "    for k, v in c.items(s):\n"
                         "        print(s + '|' + k + '|' + v)\n";
    tree.write("read.py", script);
    FILE* p = ::popen(("python3 " + tree.path("read.py")).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, p))
        out += line;
    ASSERT_EQ(::pclose(p), 0) << out;

    std::string want;
    for (const char* key : {"old", "width", "title", "path", "formula", "empty"}) {
        char buf[128];
        DWORD n = GetPrivateProfileStringA("Main", key, "<none>", buf, sizeof buf, file.c_str());
        want += "Main|" + std::string(key) + "|" + std::string(buf, n) + "\n";
    }
    want += "Other Section|x|y\n";
    EXPECT_EQ(out, want);
}

// Two processes writing one file at once lose none of each other's keys.
TEST_F(Profile, TwoWritersKeepEveryKey) {
    constexpr int kKeys = 40;
    auto write_keys = [&](const char* prefix) {
        for (int i = 0; i < kKeys; ++i) {
            std::string key = prefix + std::to_string(i);
            if (!WritePrivateProfileStringA("S", key.c_str(), "v", file.c_str()))
                return false;
        }
        return true;
    };
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(write_keys("child") ? 0 : 1);
    EXPECT_TRUE(write_keys("parent"));
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char buf[4096];
    GetPrivateProfileStringA("S", nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(items(buf).size(), 2u * kKeys);
}

// A writer killed at any moment leaves the old file or the new one, whole.
TEST_F(Profile, KilledWriterLeavesAWholeFile) {
    const std::string a(20000, 'a'), b(20000, 'b');
    ASSERT_TRUE(WritePrivateProfileStringA("S", "v", a.c_str(), file.c_str()));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        for (int i = 0;; ++i) {
            WritePrivateProfileStringA("S", "v", (i % 2 ? a : b).c_str(), file.c_str());
            if (i < 5 && ::write(ready[1], "x", 1) != 1)
                ::_exit(1);
        }
    }
    char c;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    std::string text = tree.read("app.ini");
    EXPECT_TRUE(text == "[S]\r\nv=" + a + "\r\n" || text == "[S]\r\nv=" + b + "\r\n")
        << text.size() << " bytes";
    // The next write still works and clears what the dead writer left.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "v", "done", file.c_str()));
    EXPECT_EQ(get("S", "v"), "done");
}

} // namespace
