/*
 * Drives the table functions by name through call() and compares both what they return and the
 * bytes they leave on disk. Tables are mostly made with DBCREATE, opened with use() and then
 * filled through the current work area, while the tests for damaged files and code pages write the
 * file by hand first. Tests that provoke an error first call answer_errors_with(false), so that
 * the failing call returns and last_error() can be examined. Work areas, the current record, SET
 * DELETED and the default driver carry over from one call to the next, so the order of calls, and
 * of rows in several of the case tables, matters.
 */
#include "dbf_fixture.h"
#include "runtime/lib/functions.h"

using namespace kestrel::rt;

namespace {

// One field of each type. A record takes 1 + 10 + 8 + 5 + 8 + 1 + 10 = 43 bytes, the first being
// the deletion flag; the byte offsets in the round-trip test rest on this sum.
Value people() {
    return TableTest::structure({{"NAME", "C", 10, 0},
                                 {"QTY", "N", 8, 2},
                                 {"COUNT", "N", 5, 0},
                                 {"BORN", "D", 8, 0},
                                 {"OK", "L", 1, 0},
                                 {"NOTES", "M", 10, 0}});
}

TEST_F(TableTest, EveryFieldTypeRoundTripsThroughTheFile) {
    ASSERT_TRUE(call("DBCREATE", path("people"), people()).logical());
    ASSERT_TRUE(use("people", false));
    const Value born = Value::date(julian_from_ymd(2027, 1, 3));
    const std::string memo = std::string(700, 'm') + "\r\nend"; // longer than a block
    call("DBAPPEND");
    call("FIELDPUT", 1, "abc");
    call("FIELDPUT", 2, Value::number(-12.5, 2));
    call("FIELDPUT", 3, 12345);
    call("FIELDPUT", 4, born);
    call("FIELDPUT", 5, true);
    call("FIELDPUT", 6, memo);
    call("DBAPPEND"); // a blank record
    // Text too long for its field is cut to the width without an error, here to "longer tha".
    call("FIELDPUT", 1, "longer than ten");
    call("DBCLOSEAREA");

    // The bytes are dBASE III's: version with memo, two records, the record
    // as fixed-width text, the memo's block number, the end mark.
    const std::string raw = bytes("people.dbf");
    ASSERT_GE(raw.size(), 32u + 6 * 32 + 1);
    EXPECT_EQ(std::uint8_t(raw[0]), 0x83);
    EXPECT_EQ(raw[4], 2);
    // The header length is stored low byte first. The casts matter: 225 is 0xE1, which a signed
    // char would turn into a negative number before the OR.
    const std::size_t header = std::uint8_t(raw[8]) | std::uint8_t(raw[9]) << 8;
    EXPECT_EQ(header, 32u + 6 * 32 + 1);
    // The blank in front is the deletion flag of a live record. Numbers are right-aligned in their
    // width, and the memo field holds only a block number, 1, as text.
    EXPECT_EQ(raw.substr(header, 43), " abc       "
                                      "  -12.50"
                                      "12345"
                                      "20270103"
                                      "T"
                                      "         1");
    // Record 2 starts 43 bytes on with a flag of its own, with nothing between the records.
    EXPECT_EQ(raw.substr(header + 43, 11), " longer tha");
    EXPECT_EQ(raw.back(), '\x1A');
    // Block 1 starts at byte 512, behind the memo file's header block. The 705 bytes of text run
    // on into the next block and are closed by two end marks.
    EXPECT_EQ(bytes("people.dbt").substr(512, memo.size() + 2), memo + "\x1A\x1A");

    // The table is reopened in another case and with its extension, so the name must be matched to
    // people.dbf without regard to case. Reading after a close also shows that the values come
    // from the file.
    ASSERT_TRUE(use("PEOPLE.DBF", true));
    EXPECT_EQ(call("RECCOUNT").as_int(), 2);
    EXPECT_EQ(call("FIELDGET", 1).str(), "abc       ");
    const Value qty = call("FIELDGET", 2);
    EXPECT_DOUBLE_EQ(qty.as_double(), -12.5);
    EXPECT_EQ(str(qty), "  -12.50") << "the field's width and decimals come with the number";
    EXPECT_EQ(str(call("FIELDGET", 3)), "12345");
    EXPECT_EQ(call("FIELDGET", 4), born);
    EXPECT_EQ(call("FIELDGET", 5), Value(true));
    EXPECT_EQ(call("FIELDGET", 6).str(), memo);
    call("DBSKIP");
    EXPECT_EQ(call("FIELDGET", 1).str(), "longer tha");
    // Fields never written in a blank record read as the empty value of their own type, not as
    // nil.
    EXPECT_EQ(call("FIELDGET", 2).as_double(), 0.0);
    EXPECT_EQ(call("FIELDGET", 4), Value::empty_date());
    EXPECT_EQ(call("FIELDGET", 5), Value(false));
    EXPECT_EQ(call("FIELDGET", 6).str(), "");

    const Value s = call("DBSTRUCT");
    ASSERT_EQ(s.len(), 6u);
    // The C++ array counts from 0, so [1] is the second field, QTY. FIELDPOS and FIELDGET count
    // from 1, which leaves 0 free to mean that there is no such field.
    const Array& qty_row = *(*s.array_ptr())[1].array_ptr();
    EXPECT_EQ(qty_row[0].str(), "QTY");
    EXPECT_EQ(qty_row[1].str(), "N");
    EXPECT_EQ(qty_row[2].as_int(), 8);
    EXPECT_EQ(qty_row[3].as_int(), 2);
    EXPECT_EQ(call("FIELDPOS", "born").as_int(), 4);
    EXPECT_EQ(call("FIELDPOS", "nothing").as_int(), 0);
    EXPECT_EQ(call("FIELDNAME", 6).str(), "NOTES");
    EXPECT_EQ(call("FCOUNT").as_int(), 6);
    EXPECT_TRUE(call("FIELDGET", 7).is_nil());
}

TEST_F(TableTest, MovingAboutTheTable) {
    call("DBCREATE", path("t"), structure({{"N", "N", 3, 0}}));
    ASSERT_TRUE(use("t", false));
    // An empty table sits on its phantom record, at both ends at once.
    EXPECT_EQ(call("RECNO").as_int(), 1);
    EXPECT_TRUE(call("BOF").logical());
    EXPECT_TRUE(call("EOF").logical());
    for (int i = 1; i <= 4; ++i) {
        call("DBAPPEND");
        // N is ten times the record number, so record 2 can be known by its 20 later on.
        call("FIELDPUT", 1, i * 10);
    }
    call("DBGOTO", 2);
    call("DBDELETE");

    // The steps run in order and each starts where the one before left the table, so a row cannot
    // be moved or dropped without changing the results of those after it.
    struct Step {
        const char* what;
        std::function<void()> move;
        std::int64_t recno;
        bool bof, eof;
    };
    // With four records the phantom is record 5, and both a skip past the end and a goto to 99
    // stop there. Skipping back from record 1 stays on 1 and sets only BOF, which the next move
    // clears. While SET DELETED is off, the deleted record 2 counts like any other, so skipping 2
    // from record 1 gives 3.
    const Step steps[] = {
        {"top", [] { call("DBGOTOP"); }, 1, false, false},
        {"skip back past the top", [] { call("DBSKIP", -1); }, 1, true, false},
        {"skip 2", [] { call("DBSKIP", 2); }, 3, false, false},
        {"bottom", [] { call("DBGOBOTTOM"); }, 4, false, false},
        {"skip past the end", [] { call("DBSKIP"); }, 5, false, true},
        {"skip back from the end", [] { call("DBSKIP", -1); }, 4, false, false},
        {"goto out of range", [] { call("DBGOTO", 99); }, 5, false, true},
        {"goto a deleted one", [] { call("DBGOTO", 2); }, 2, false, false},
        {"skip over it with SET DELETED",
         [] {
             set(SET_DELETED, Value(true));
             // The filter acts on skips: from record 1 the skip passes over 2 and lands on 3, and
             // the next row goes back from 3 to 1. The row before shows that DBGOTO still reaches
             // the deleted record directly.
             call("DBGOTOP");
             call("DBSKIP");
         },
         3, false, false},
        {"and back", [] { call("DBSKIP", -1); }, 1, false, false},
    };
    for (const Step& s : steps) {
        s.move();
        EXPECT_EQ(call("RECNO").as_int(), s.recno) << s.what;
        EXPECT_EQ(call("BOF").logical(), s.bof) << s.what;
        EXPECT_EQ(call("EOF").logical(), s.eof) << s.what;
    }
    set(SET_DELETED, Value(false));
    call("DBGOTO", 2);
    EXPECT_TRUE(call("DELETED").logical());
    // Deleting only marks the record, so recalling it brings back the 20 it held.
    call("DBRECALL");
    EXPECT_FALSE(call("DELETED").logical());
    EXPECT_EQ(call("FIELDGET", 1).as_int(), 20);
    // Writes at the phantom record change nothing.
    call("DBGOTO", 0);
    // The refused write gives nil and must not add a record, so the count stays at 4.
    EXPECT_TRUE(call("FIELDPUT", 1, 5).is_nil());
    EXPECT_EQ(call("LASTREC").as_int(), 4);
}

TEST_F(TableTest, FailuresAreRuntimeErrors) {
    call("DBCREATE", path("t"), structure({{"NAME", "C", 3, 0}, {"N", "N", 4, 1}}));
    // Each failure is answered with false, so the failing call returns and the next row can run.
    answer_errors_with(Value(false));
    struct Case {
        const char* what;
        std::function<void()> act;
        int gencode;
        int subcode;
        const char* subsystem;
    };
    // The rows share one state. The third opens the table and appends the record that the fourth
    // writes to, and the fifth fails only because that table is still open under the same alias.
    const Case cases[] = {
        {"no table in the area", [] { call("DBAPPEND"); }, EG_NOTABLE, 2001, "DBCMD"},
        {"a table that is not there", [this] { use("missing", false); }, EG_OPEN, 1001, "DBFNTX"},
        {"a number for a character field",
         [this] {
             use("t", false);
             call("DBAPPEND");
             call("FIELDPUT", 1, 5);
         },
         EG_DATATYPE, 1020, "DBFNTX"},
        {"a number too wide", [] { call("FIELDPUT", 2, 123.4); }, EG_DATAWIDTH, 1021, "DBFNTX"},
        {"the same alias twice", [this] { use("t", false); }, EG_DUPALIAS, 1011, "DBCMD"},
        {"an alias nobody has", [] { call("DBSELECTAREA", "NOBODY"); }, EG_NOALIAS, 1002, "BASE"},
        {"writing a read-only table",
         [this] {
             // The table is still open from the rows above, and its alias has to be free before it
             // can be opened again in another mode.
             call("DBCLOSEALL");
             use("t", true, "", true);
             call("DBGOTOP");
             call("FIELDPUT", 1, "x");
         },
         EG_READONLY, 1025, "DBFNTX"},
        {"writing a shared record without its lock",
         [this] {
             call("DBCLOSEALL");
             // The open is shared and no RLOCK follows, so the write meets a record that this area
             // has not locked.
             use("t", true);
             call("DBGOTOP");
             call("FIELDPUT", 1, "x");
         },
         EG_UNLOCKED, 1022, "DBFNTX"},
        {"a structure that is not one", [this] { call("DBCREATE", path("bad"), "N"); }, EG_ARG,
         1014, "DBCMD"},
        {"a bad field name",
         [this] {
             call("DBCREATE", path("bad"), structure({{"1X", "C", 1, 0}}));
         },
         EG_CREATE, 1004, "DBFNTX"},
        {"a number too long for any field",
         [this] {
             call("DBCREATE", path("bad"), structure({{"X", "N", 30, 0}}));
         },
         EG_CREATE, 1004, "DBFNTX"},
    };
    for (const Case& c : cases) {
        // Counting before and after shows that a row raises exactly one error, so the setup calls
        // inside its action must raise none.
        const std::size_t before = error_count();
        c.act();
        ASSERT_EQ(error_count(), before + 1) << c.what;
        const Error* e = last_error();
        EXPECT_EQ(e->gencode(), c.gencode) << c.what;
        EXPECT_EQ(e->subcode(), c.subcode) << c.what;
        EXPECT_EQ(e->subsystem(), c.subsystem) << c.what;
        EXPECT_TRUE(e->can_default()) << c.what;
    }
    // The value kept is the one before the failed writes.
    call("RLOCK");
    EXPECT_EQ(call("FIELDGET", 1).str(), "   ");
    // Rounding to one decimal gives 99.9, which fills the width of 4. The 123.4 refused above
    // would need five characters.
    call("FIELDPUT", 2, 99.94);
    EXPECT_EQ(str(call("FIELDGET", 2)), "99.9");
    // A refused structure must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(root_ / "bad.dbf"));
}

// A day number past the runtime's calendar is an empty date, so it is
// written as one and never spills into the next field.
TEST_F(TableTest, ADateOutsideTheCalendarIsWrittenEmpty) {
    call("DBCREATE", path("d"), structure({{"D", "D", 8, 0}, {"NEXT", "C", 1, 0}}));
    ASSERT_TRUE(use("d", false));
    answer_errors_with(Value(false));
    call("DBAPPEND");
    // The neighbour is written first, so that a date longer than its eight bytes would overwrite
    // the "x" and be noticed.
    call("FIELDPUT", 2, "x");
    const std::size_t before = error_count();
    call("FIELDPUT", 1, Value::date(6000000));
    EXPECT_EQ(error_count(), before);
    EXPECT_EQ(call("FIELDGET", 1).julian(), 0);
    EXPECT_EQ(call("FIELDGET", 2).str(), "x");
}

TEST_F(TableTest, WorkAreasAndDrivers) {
    call("DBCREATE", path("one"), structure({{"A", "C", 1, 0}}));
    call("DBCREATE", path("two"), structure({{"B", "C", 1, 0}}));
    ASSERT_TRUE(use("one", false));
    ASSERT_TRUE(use("two", false, "second"));
    // use() takes a new area for each table, so the second one lands in area 2. Aliases are kept
    // in upper case, and without one given the file's name serves.
    EXPECT_EQ(call("SELECT").as_int(), 2);
    EXPECT_EQ(call("ALIAS").str(), "SECOND");
    EXPECT_EQ(call("ALIAS", 1).str(), "ONE");
    // Given a name, SELECT only looks up its area, and gives 0 when there is none. Given to
    // DBSELECTAREA, 0 means something else: the lowest area without a table.
    EXPECT_EQ(call("SELECT", "one").as_int(), 1);
    EXPECT_EQ(call("SELECT", "three").as_int(), 0);
    call("DBSELECTAREA", "ONE");
    EXPECT_EQ(call("FIELDNAME", 1).str(), "A");
    call("DBSELECTAREA", 0); // the lowest free area
    // Areas 1 and 2 are taken, so 3 is chosen; selecting it opens nothing.
    EXPECT_EQ(call("SELECT").as_int(), 3);
    EXPECT_FALSE(call("USED").logical());
    call("DBSELECTAREA", 2);
    EXPECT_TRUE(call("USED").logical());
    EXPECT_EQ(call("RDDNAME").str(), "DBFNTX");
    call("DBCLOSEAREA");
    EXPECT_FALSE(call("USED").logical());
    // Area 2 was closed above, and a closed area has an empty alias.
    EXPECT_EQ(call("ALIAS", 2).str(), "");

    // The drivers by name.
    const Value list = call("RDDLIST", 1);
    ASSERT_EQ(list.len(), 3u);
    EXPECT_EQ((*list.array_ptr())[0].str(), "DBFNTX");
    EXPECT_EQ((*list.array_ptr())[1].str(), "DBF");
    EXPECT_EQ((*list.array_ptr())[2].str(), "ARRAYRDD");
    EXPECT_EQ(call("RDDLIST", 2).len(), 0u) << "no transfer-only drivers";
    // The answer is the default that was in force before the call. So "dbf" answers DBFNTX and
    // switches to DBF, while the unknown name answers DBF and changes nothing, as the call without
    // an argument confirms.
    EXPECT_EQ(call("RDDSETDEFAULT", "dbf").str(), "DBFNTX");
    EXPECT_EQ(call("RDDSETDEFAULT", "NOSUCH").str(), "DBF");
    EXPECT_EQ(call("RDDSETDEFAULT").str(), "DBF");
    ASSERT_TRUE(use("two", false));
    // The open names no driver, so it picks up the default set above.
    EXPECT_EQ(call("RDDNAME").str(), "DBF");
    call("DBCLOSEALL");
    EXPECT_EQ(call("SELECT").as_int(), 1);
    EXPECT_FALSE(call("USED").logical());
}

TEST_F(TableTest, TheArrayDriverKeepsTablesInMemory) {
    const Value s = structure({{"NAME", "C", 5, 0}, {"N", "N", 5, 1}, {"NOTES", "M", 10, 0}});
    ASSERT_TRUE(call("DBCREATE", "mem", s, "ARRAYRDD").logical());
    // The arguments are a new area, the driver, the table's name, the alias and whether the open
    // is shared. The name alone identifies the table, and the later "MEM.DBF" finds the same one.
    ASSERT_TRUE(call("DBUSEAREA", true, "ARRAYRDD", "mem", "a", true).logical());
    EXPECT_EQ(call("RDDNAME").str(), "ARRAYRDD");
    call("DBAPPEND");
    call("FIELDPUT", 1, "abc");
    call("FIELDPUT", 2, 12.25);
    call("FIELDPUT", 3, std::string(1000, 'z'));
    // A second area sees the same records and the first one's lock.
    ASSERT_TRUE(call("DBUSEAREA", true, "ARRAYRDD", "MEM.DBF", "b", true).logical());
    EXPECT_EQ(call("RECCOUNT").as_int(), 1);
    EXPECT_EQ(call("FIELDGET", 1).str(), "abc  ");
    // 12.25 is rounded to the field's one decimal and padded to its width of 5, as a table on disk
    // would do.
    EXPECT_EQ(str(call("FIELDGET", 2)), " 12.3");
    EXPECT_EQ(call("FIELDGET", 3).str(), std::string(1000, 'z'));
    // Locks belong to the area and not to the process. The first area still holds the record it
    // appended, so the second is refused even here.
    EXPECT_FALSE(call("RLOCK").logical());
    answer_errors_with(Value(false));
    call("FIELDPUT", 1, "x");
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_UNLOCKED);
    EXPECT_EQ(last_error()->subsystem(), "ARRAYRDD");
    // It outlives its areas; an exclusive open waits for the others to close.
    EXPECT_FALSE(call("DBUSEAREA", true, "ARRAYRDD", "mem", "c", false).logical());
    EXPECT_TRUE(call("NETERR").logical());
    // The shared areas must go before the exclusive open can succeed. The records are still there
    // afterwards, because closing the last area does not drop the table.
    call("DBCLOSEALL");
    ASSERT_TRUE(call("DBUSEAREA", true, "ARRAYRDD", "mem", "c", false).logical());
    EXPECT_EQ(call("FIELDGET", 1).str(), "abc  ");
    EXPECT_FALSE(call("DBUSEAREA", true, "ARRAYRDD", "none", "d", false).logical());
    EXPECT_EQ(last_error()->oscode(), 2);
    EXPECT_TRUE(std::filesystem::is_empty(root_)) << "nothing is written to disk";
    // The name has no folder, so a file written by mistake would land in the current folder and
    // not under root_.
    EXPECT_FALSE(std::filesystem::exists("mem.dbf"));
}

// A one-field table (C 4) written by hand, so each case can break one thing.
std::string hand_table(std::uint8_t language, std::uint32_t records, const std::string& data) {
    std::string t(32, '\0');
    t[0] = 0x03;
    // The count goes into a single byte and the rest of the number stays zero, so this helper
    // suits only tables of a few records.
    t[4] = char(records);
    // The header length is 32 + 32 + 1 = 65, and the record length below is 5: the deletion flag
    // and four characters.
    t[8] = 65;
    t[10] = 5;
    t[29] = char(language);
    std::string field(32, '\0');
    field.replace(0, 4, "NAME");
    // Offsets in the field entry count from its own start, so its type is byte 32 + 11 = 43 of the
    // file.
    field[11] = 'C';
    field[16] = 4;
    // The mark that ends the field list is byte 64, and the records start at 65.
    return t + field + "\x0D" + data;
}

TEST_F(TableTest, BrokenTablesAreRefused) {
    // This table is 65 + 2 * 5 + 1 = 76 bytes long and valid, so a row below fails for its one
    // change and for nothing else.
    const std::string good = hand_table(0x03, 2, " abcd efgh\x1A");
    struct Case {
        const char* what;
        std::string data;
    };
    // Changes one byte in a copy and leaves the good table as it was for the next row.
    auto with = [&](std::size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    // The offsets follow from the layout above. Cutting at 50 stops inside the field entry, and
    // cutting at 70 keeps one record of the two counted. Setting byte 9 makes the header length
    // 0x7F41 = 32577, far past the 76 bytes. A type of D fails because the field is 4 wide and a
    // date takes 8.
    const Case cases[] = {
        {"empty file", ""},
        {"half a header", good.substr(0, 20)},
        {"cut in the field list", good.substr(0, 50)},
        {"records counted that are not there", good.substr(0, 70)},
        {"another format", with(0, '\x30')},
        {"a header length past the file", with(9, '\x7F')},
        {"an unknown field type", with(32 + 11, 'X')},
        {"a record length the fields disagree with", with(10, 9)},
        {"no end mark", with(64, 'Z')},
        {"a date field of the wrong size", with(32 + 11, 'D')},
    };
    answer_errors_with(Value(false));
    for (const Case& c : cases) {
        write_bytes("broken.dbf", c.data);
        const std::size_t before = error_count();
        EXPECT_FALSE(use("broken", false)) << c.what;
        ASSERT_EQ(error_count(), before + 1) << c.what;
        EXPECT_EQ(last_error()->gencode(), EG_CORRUPTION) << c.what;
        EXPECT_EQ(last_error()->subsystem(), "DBFNTX");
        // A refused open must not leave a half-opened table in the area.
        EXPECT_FALSE(call("USED").logical()) << c.what;
    }
    // A record cut short after the counted ones, as a killed append leaves
    // it, is not part of the table; the next append writes over it.
    write_bytes("torn.dbf", good.substr(0, good.size() - 1) + " ij");
    ASSERT_TRUE(use("torn", false));
    EXPECT_EQ(call("RECCOUNT").as_int(), 2);
    // The new record goes to 65 + 2 * 5 = 75, where the torn " ij" lies, and the end mark follows
    // it.
    call("DBAPPEND");
    call("FIELDPUT", 1, "klmn");
    call("DBCLOSEAREA");
    EXPECT_EQ(bytes("torn.dbf").substr(65), " abcd efgh klmn\x1A");
}

TEST_F(TableTest, CharacterDataFollowsTheTablesCodePage) {
    // 0x82 is e-acute in code page 437; the runtime's text is in 1252.
    write_bytes("oem.dbf", hand_table(0x01, 1, " caf\x82\x1A"));
    ASSERT_TRUE(use("oem", false));
    EXPECT_EQ(call("FIELDGET", 1).str(), "caf\xE9");
    // Writing converts the other way: e-acute goes back to 0x82 on disk, and the three characters
    // are padded with a blank to fill the field.
    call("FIELDPUT", 1, "\xE9t\xE9");
    call("DBCLOSEAREA");
    EXPECT_EQ(bytes("oem.dbf").substr(65, 5), " \x82t\x82 ");
    // New tables say which code page their text is in.
    call("DBCREATE", path("ansi"), structure({{"A", "C", 1, 0}}));
    // Byte 29 of the header names the code page, the same byte that hand_table sets from its
    // language argument.
    EXPECT_EQ(std::uint8_t(bytes("ansi.dbf")[29]), dbf::language_of(1252));
}

} // namespace
