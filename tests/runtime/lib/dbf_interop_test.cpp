// Tables against an independent reader and writer: Debian's python3-dbf
// (tools/deps --test installs it).
#include "dbf_fixture.h"
#include "runtime/lib/functions.h"

#include <cstdio>

using namespace kestrel::rt;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Prints the record count and code page, then each record as
// field|field|...; text right-trimmed, dates in ISO form, deleted ones
// marked with a trailing "|*".
constexpr const char* kReader = R"(import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
print(len(t), t.codepage.name)
for r in t:
    out = []
    for name in t.field_names:
        v = r[name]
        if isinstance(v, str):
            out.append(v.rstrip())
        elif hasattr(v, 'isoformat'):
            out.append(v.isoformat())
        else:
            out.append(repr(v))
    print('|'.join(out) + ('|*' if dbf.is_deleted(r) else ''))
t.close()
)";

constexpr const char* kWriter = R"(import sys, dbf
t = dbf.Table(sys.argv[1], 'name C(12); qty N(9,3); cnt N(4,0); born D; ok L; notes M',
              dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('caf\u00e9', -1.25, 42, dbf.Date(1999, 12, 31), True, 'a memo\r\nof two lines'))
t.append(('', 0, 0, None, False, ''))
dbf.delete(t[1])
t.close()
)";

class InteropTest : public TableTest {
protected:
    // TableTest::SetUp goes first, as it makes the scratch folder. A fatal failure here keeps the
    // test body from running, so a missing module shows up as this message and not as a string of
    // later mismatches.
    void SetUp() override {
        TableTest::SetUp();
        ASSERT_EQ(std::system((std::string(kPython) + " -c 'import dbf' 2>/dev/null").c_str()), 0)
            << "python3-dbf is missing: tools/deps --test installs it";
    }
    // Runs a script with the table's path; its standard output, UTF-8.
    std::string python(const char* script, const std::string& table) {
        // Each call overwrites the script of the one before; TearDown removes it along with the
        // scratch folder.
        write_bytes("script.py", script);
        const std::string command = std::string("PYTHONIOENCODING=utf-8 ") + kPython +
                                    " -W ignore " + path("script.py") + " " + path(table);
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[4096];
            // The pipe is read to its end before pclose waits for the script, which could
            // otherwise block on a full pipe. If popen fails, the returned text is empty.
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
                out.append(buffer, n);
            EXPECT_EQ(pclose(p), 0) << command;
        }
        return out;
    }
};

TEST_F(InteropTest, TheReaderSeesWhatWeWrote) {
    call("DBCREATE", path("ours"),
         structure({{"NAME", "C", 10, 0},
                    {"PRICE", "N", 10, 2},
                    {"QTY", "N", 6, 0},
                    {"DAY", "D", 8, 0},
                    {"PAID", "L", 1, 0},
                    {"NOTES", "M", 10, 0}}));
    ASSERT_TRUE(use("ours", false));
    call("DBAPPEND");
    // FIELDPUT numbers the fields from 1, in the order of the structure above.
    call("FIELDPUT", 1, "Caf\xE9 Noir"); // e-acute in the runtime's 1252
    call("FIELDPUT", 2, Value::number(1234.5, 2));
    call("FIELDPUT", 3, -42);
    call("FIELDPUT", 4, Value::date(julian_from_ymd(2026, 2, 28)));
    call("FIELDPUT", 5, true);
    // At over 600 bytes this memo needs more than one 512-byte block of a dBASE III memo file.
    call("FIELDPUT", 6, std::string(600, 'x') + "\r\nlast line");
    call("DBAPPEND");
    call("FIELDPUT", 1, "second");
    call("FIELDPUT", 2, Value::number(-0.25, 2));
    call("FIELDPUT", 3, 0);
    call("FIELDPUT", 5, false);
    call("DBDELETE");
    // The area is closed before the reader starts, so that the script sees the finished table.
    call("DBCLOSEAREA");

    // 1234.50 prints as 1234.5 because Python's repr drops the last zero. In the deleted record
    // one bar precedes the empty memo and the mark "|*" adds the next.
    EXPECT_EQ(python(kReader, "ours.dbf"), "2 cp1252\n"
                                           "Caf\xC3\xA9 Noir|1234.5|-42|2026-02-28|True|" +
                                               std::string(600, 'x') +
                                               "\r\nlast line\n"
                                               "second|-0.25|0|None|False||*\n")
        << "fields never written stay blank, which the reader shows as None";
}

TEST_F(InteropTest, WeSeeWhatTheWriterWrote) {
    python(kWriter, "theirs.dbf");
    ASSERT_TRUE(use("theirs", false));
    EXPECT_EQ(call("RECCOUNT").as_int(), 2);
    // Its text is in code page 437; ours reads in 1252.
    EXPECT_EQ(call("FIELDGET", 1).str(), "caf\xE9        ");
    // str() pads to the declared size of the field: N(9,3) gives nine characters with three after
    // the point, and N(4,0) gives four.
    EXPECT_EQ(str(call("FIELDGET", 2)), "   -1.250");
    EXPECT_EQ(str(call("FIELDGET", 3)), "  42");
    EXPECT_EQ(call("FIELDGET", 4), Value::date(julian_from_ymd(1999, 12, 31)));
    EXPECT_EQ(call("FIELDGET", 5), Value(true));
    EXPECT_EQ(call("FIELDGET", 6).str(), "a memo\r\nof two lines");
    EXPECT_FALSE(call("DELETED").logical());
    call("DBSKIP");
    EXPECT_TRUE(call("DELETED").logical());
    EXPECT_EQ(call("FIELDGET", 4), Value::empty_date());
    EXPECT_EQ(call("FIELDGET", 6).str(), "");

    // Written back by us, read again by them: the memo grows, the text goes
    // back into 437.
    call("DBGOTOP");
    // The move to the top has left the deleted second record for the first. The byte E9 is e-acute
    // in 1252, but 437 has that letter at 82, so the text must be converted when it is stored.
    call("FIELDPUT", 1, "th\xE9");
    call("FIELDPUT", 6, "new memo");
    call("DBCLOSEAREA");
    EXPECT_EQ(python(kReader, "theirs.dbf"), "2 cp437\n"
                                             "th\xC3\xA9|-1.25|42|1999-12-31|True|new memo\n"
                                             "|0.0|0|None|False||*\n");
}

} // namespace
