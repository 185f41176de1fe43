// TIni and the profile natives.
#include "config_fixture.h"

#include "runtime/lib/functions.h"
#include "source/classes/ini.h"
#include "source/winapi/profile.h"

#include <string>
#include <vector>

namespace kestrel::test {
namespace {

using V = rt::Value;

// Turns a runtime array into plain strings, in order, so that whole lists can be compared in one
// expectation.
std::vector<std::string> strings(const V& array) {
    std::vector<std::string> out;
    for (const V& v : *array.array_ptr())
        out.push_back(v.to_std_string());
    return out;
}

class IniTest : public ConfigTest {
protected:
    V ini(const char* name) { return V(TIni::make({V(name)})); }
};

TEST_F(IniTest, FileNames) {
    // A name without an extension gets .ini, one that has an extension is kept, and both nil and
    // the empty string leave the name empty.
    struct Case {
        V given;
        const char* want;
    } cases[] = {{V("app"), "app.ini"}, {V("app.cfg"), "app.cfg"}, {V(), ""}, {V(""), ""}};
    for (const Case& c : cases)
        EXPECT_EQ(send(V(TIni::make({c.given})), "cIniFile"), V(c.want)) << c.want;
}

TEST_F(IniTest, TypedReadsFollowTheDefault) {
    // The fixture points KESTREL_HOME at home/, and the bare name app.ini is resolved there, not
    // in the current folder.
    tree.write("home/app.ini", "[Main]\r\nFlag=yes\r\nLog=.t.\r\nCount=12abc\r\nRatio=3.5\r\n"
                               "Neg=-7\r\nWhen=20240131\r\nOld=01/31/24\r\nName=  text  \r\n");
    const std::string before = tree.read("home/app.ini");
    V o = ini("app.ini");
    // The type of def picks the conversion. The same text 3.5 reads as 3 with a default of 0 and
    // as 3.5 with a default of 1.5, and blanks around a text value are dropped.
    struct Case {
        const char* key;
        V def;
        V want;
    } cases[] = {
        {"Flag", V(false), V(false)}, // not ".T.", and the text stays as it was
        {"Log", V(false), V(true)},
        {"Count", V(0), V(12)},    // leading digits
        {"Ratio", V(0), V(3)},     // an integer default reads as the integer rule does
        {"Ratio", V(1.5), V(3.5)}, // any other number reads the text
        {"Neg", V(0), V(-7)},      // signed
        {"When", V::empty_date(), V::date(rt::julian_from_ymd(2024, 1, 31))},
        {"Old", V::empty_date(), rt::ctod("01/31/24")}, // the date format's form too
        {"Name", V(""), V("text")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(o, "Get", {V("Main"), V(c.key), c.def}), c.want) << c.key;
    EXPECT_EQ(tree.read("home/app.ini"), before); // nothing present was rewritten

    // uVar gives the type when there is no default.
    EXPECT_EQ(send(o, "Get", {V("Main"), V("Count"), V(), V(0)}), V(12));
}

TEST_F(IniTest, MissingKeysTakeTheirDefaultAndWriteIt) {
    V o = ini("app");
    // The file does not exist yet. The first read returns 640 and creates both the file and its
    // section; the second adds its key below.
    EXPECT_EQ(send(o, "Get", {V("Main"), V("Width"), V(640)}), V(640));
    EXPECT_EQ(send(o, "Get", {V("Main"), V("Title"), V("Demo")}), V("Demo"));
    EXPECT_EQ(tree.read("home/app.ini"), "[Main]\r\nWidth=640\r\nTitle=Demo\r\n");
    // No default, nothing to write; lAutoSet off, nothing written.
    EXPECT_EQ(send(o, "Get", {V("Main"), V("Height"), V(), V(0)}), V(0));
    // The leading underscore makes this message an assignment to lAutoSet.
    send(o, "_lAutoSet", {V(false)});
    EXPECT_EQ(send(o, "Get", {V("Main"), V("Depth"), V(32)}), V(32));
    // The text is the same as before the last two reads, so neither Height nor Depth was added.
    EXPECT_EQ(tree.read("home/app.ini"), "[Main]\r\nWidth=640\r\nTitle=Demo\r\n");
}

TEST_F(IniTest, WrittenValuesReadBackEqual) {
    V o = ini("app.ini");
    // The text case holds an equals sign and a semicolon: the line must be split at its first
    // equals sign, and the rest must not be taken for a comment.
    const V cases[] = {V(42),
                       V(-3),
                       V(2.25),
                       V(true),
                       V(false),
                       V("a = b ; c"),
                       V::date(rt::julian_from_ymd(1950, 6, 1)),
                       V::date(rt::julian_from_ymd(2050, 6, 1))};
    // The keys run from k0 to k7. k6 and k7 are 1950 and 2050, which a two-digit year would store
    // as the same text, so both survive only with the century. The default is nil, and the value
    // itself is passed as uVar to give the type.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        V key("k" + std::to_string(i));
        send(o, "Set", {V("S"), key, cases[i]});
        EXPECT_EQ(send(o, "Get", {V("S"), key, V(), cases[i]}), cases[i]) << i;
    }
    // Dates are stored with their century.
    EXPECT_NE(tree.read("home/app.ini").find("k6=19500601\r\n"), std::string::npos);
}

TEST_F(IniTest, SectionsAndDeletions) {
    tree.write("home/two.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    V o = ini("two.ini");
    EXPECT_EQ(strings(send(o, "Sections")), (std::vector<std::string>{"A", "B"}));
    // A file that does not exist yields an empty array, not nil.
    EXPECT_EQ(send(ini("none.ini"), "Sections").len(), 0u);

    const std::string before = tree.read("home/two.ini");
    send(o, "DelEntry", {V("A"), V("missing")});
    EXPECT_EQ(tree.read("home/two.ini"), before);
    send(o, "DelEntry", {V("A"), V()}); // no entry named: not the whole section
    EXPECT_EQ(tree.read("home/two.ini"), before);
    // Removing x keeps its neighbour y and the header of A, while DelSection takes the header of B
    // together with its key.
    send(o, "DelEntry", {V("A"), V("x")});
    send(o, "DelSection", {V("B")});
    EXPECT_EQ(tree.read("home/two.ini"), "[A]\r\ny=2\r\n");
}

// With no file the object works on WIN.INI, Sections included.
TEST_F(IniTest, NoFileMeansWinIni) {
    // The entry is written in lower case and read back below as WINDOWS and Device, so section and
    // key names match without regard to case, and the native reads the same file as the object.
    V o = V(TIni::make());
    send(o, "Set", {V("windows"), V("device"), V("Printer,driver,port")});
    EXPECT_EQ(tree.read("home/win.ini"), "[windows]\r\ndevice=Printer,driver,port\r\n");
    EXPECT_EQ(strings(send(o, "Sections")), std::vector<std::string>{"windows"});
    EXPECT_EQ(GETPROFSTRING({V("WINDOWS"), V("Device"), V("")}), V("Printer,driver,port"));
}

TEST_F(IniTest, Natives) {
    tree.write("home/n.ini", "[S]\r\na=1\r\nb=" + std::string(1500, 'x') + "\r\n");
    V file("n.ini");
    // With a nil key the call lists the key names, each ended by a NUL. The expected string needs
    // its explicit length of 4, or the literal would stop at the first NUL.
    EXPECT_EQ(GETPVPROFSTRING({V("S"), V(), V(""), file}), V(std::string("a\0b\0", 4)));
    // The stored value has 1500 characters, and the result is cut to 1023.
    EXPECT_EQ(GETPVPROFSTRING({V("S"), V("b"), V(""), file}).len(), 1023u);
    EXPECT_EQ(GETPVPROFSTRING({V("S"), V("none"), V("dflt"), file}), V("dflt"));
    EXPECT_EQ(GETPVPROFINT({V("S"), V("a"), V(9), file}), V(1));
    EXPECT_EQ(WRITEPPROSTRING({V("S"), V("c"), V("3"), file}), V(true));
    // The folder no/ does not exist. The write reports failure and does not create it.
    EXPECT_EQ(WRITEPPROSTRING({V("S"), V("c"), V("3"), V(tree.path("no/dir.ini"))}), V(false));
    // The order matters: c goes first while the section still exists, then the section goes with a
    // and b, which leaves no text in the file.
    EXPECT_EQ(DELINIENTRY({V("S"), V("c"), file}), V(true));
    EXPECT_EQ(DELINISECTION({V("S"), file}), V(true));
    EXPECT_EQ(tree.read("home/n.ini"), "");
}

} // namespace
} // namespace kestrel::test
