// Tables shared between processes: opens, record and file locks, NetErr,
// and a writer killed while it appends.
#include "dbf_fixture.h"
#include "runtime/lib/text.h"

#include <csignal>

using namespace kestrel::rt;

namespace {

// Each test starts from a closed table of two records, with N holding 1 and 2 and NAME left blank,
// so the next append makes record 3. The setup fills it through an exclusive open, which lets it
// write without locks, and closes it so that a test can pick its own way of opening.
class SharedTableTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        call("DBCREATE", path("t"), structure({{"NAME", "C", 20, 0}, {"N", "N", 6, 0}}));
        ASSERT_TRUE(use("t", false));
        for (int i = 1; i <= 2; ++i) {
            call("DBAPPEND");
            call("FIELDPUT", 2, i);
        }
        call("DBCLOSEAREA");
    }
};

TEST_F(SharedTableTest, RecordAndFileLocksAcrossProcesses) {
    ASSERT_TRUE(use("t", true));
    call("DBGOTO", 1);
    ASSERT_TRUE(call("RLOCK").logical());
    // Each bit of the child's answer is one thing it saw as it should.
    const int seen = in_child([this] {
        int bits = 0;
        // A failed open gives 0, which cannot pass for the full answer 1 + 2 + 4 + 8 = 15.
        if (!use("t", true, "other"))
            return 0;
        call("DBGOTO", 1);
        bits |= !call("RLOCK").logical() ? 1 : 0;
        call("DBGOTO", 2);
        bits |= call("RLOCK").logical() ? 2 : 0;
        // The parent's lock on record 1 alone must be enough to refuse a file lock here, though
        // record 2 was free to take.
        bits |= !call("FLOCK").logical() ? 4 : 0;
        // A record lock elsewhere does not keep others from appending.
        call("DBAPPEND");
        // No RLOCK comes before this write. It works only because the append leaves its new record
        // locked; a write to an unlocked shared record is refused.
        call("FIELDPUT", 2, 7);
        bits |= call("RECNO").as_int() == 3 && !call("NETERR").logical() ? 8 : 0;
        return bits;
    });
    EXPECT_EQ(seen, 15);
    // The parent sees the child's record, and its locks went with it.
    EXPECT_EQ(call("RECCOUNT").as_int(), 3);
    // The parent opened the table when it had two records, so it must take the new count and
    // contents from the file and not from what it saw at the open.
    call("DBGOTO", 3);
    EXPECT_EQ(call("FIELDGET", 2).as_int(), 7);
    EXPECT_TRUE(call("FLOCK").logical());
    EXPECT_TRUE(call("DBRLOCKLIST").len() == 0) << "FLock lets go of the record locks";
    // A true answer comes back as 1. The child tries a single record, which the parent's file lock
    // must cover.
    EXPECT_EQ(in_child([this] { return use("t", true, "other") && !call("RLOCK").logical(); }), 1);
    call("DBUNLOCK");
    EXPECT_EQ(in_child([this] { return use("t", true, "other") && call("FLOCK").logical(); }), 1);
    // A read-only area locks records like any other.
    ASSERT_TRUE(use("t", true, "ro", true));
    EXPECT_TRUE(call("RLOCK").logical());
    EXPECT_EQ(in_child([this] { return use("t", true, "other") && !call("RLOCK").logical(); }), 1);
}

TEST_F(SharedTableTest, AnOpenOtherProcessesMayNotShareSetsNetErr) {
    struct Case {
        const char* what;
        bool holder_shared;
        bool other_shared;
        bool refused;
        bool holder_read_only = false;
    };
    const Case cases[] = {
        {"exclusive holder, shared open", false, true, true},
        {"exclusive holder, exclusive open", false, false, true},
        {"shared holder, exclusive open", true, false, true},
        {"shared holder, shared open", true, true, false},
        {"exclusive read-only holder, shared open", false, true, true, true},
        {"shared read-only holder, shared open", true, true, false, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(use("t", c.holder_shared, "", c.holder_read_only)) << c.what;
        // As the framework's error handler does: take the default.
        const int answer = in_child([&] {
            answer_errors_with(Value(false));
            const bool opened = use("t", c.other_shared, "other");
            // The answers are 0 for a clean open, 1 for a refusal with the right error, 9 for an
            // open that still set NetErr and 8 for any other refusal. Neither 8 nor 9 is expected
            // by a row, so both fail.
            if (opened)
                return call("NETERR").logical() ? 9 : 0;
            const Error* e = last_error();
            const bool open_error = e && e->gencode() == EG_OPEN && e->oscode() == 32;
            return call("NETERR").logical() && open_error && !call("USED").logical() ? 1 : 8;
        });
        EXPECT_EQ(answer, c.refused ? 1 : 0) << c.what;
        // The next row opens under the same default alias, which would be refused as a duplicate
        // if this area stayed open.
        call("DBCLOSEALL");
    }
}

TEST_F(SharedTableTest, AFailedAppendLockSetsNetErr) {
    ASSERT_TRUE(use("t", true));
    ASSERT_TRUE(call("FLOCK").logical());
    const int answer = in_child([this] {
        answer_errors_with(Value(false));
        if (!use("t", true, "other"))
            return 8;
        call("DBAPPEND");
        const Error* e = last_error();
        // The error must allow a default, since the handler answers false; the append is then
        // given up and the count stays at 2.
        const bool lock_error = e && e->gencode() == EG_APPENDLOCK && e->can_default();
        return call("NETERR").logical() && lock_error && call("RECCOUNT").as_int() == 2 ? 1 : 0;
    });
    EXPECT_EQ(answer, 1);
    // Its own file lock covers its own appends.
    call("DBAPPEND");
    EXPECT_FALSE(call("NETERR").logical());
    EXPECT_EQ(call("RECCOUNT").as_int(), 3);
}

TEST_F(SharedTableTest, AWriterKilledWhileAppendingLeavesATableThatOpens) {
    // The pipe tells the parent when record 300 is done. The child goes on appending after that,
    // so the kill can land at any point of a later append.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    // The child leaves this block only through _exit or the signal, so it never runs on into the
    // parent's checks.
    if (writer == 0) {
        if (!use("t", true, "other"))
            _exit(1);
        for (int i = 3;; ++i) {
            call("DBAPPEND");
            call("FIELDPUT", 1, "row " + std::to_string(i));
            call("FIELDPUT", 2, i);
            call("DBUNLOCK");
            if (i == 300 && write(ready[1], "x", 1) != 1)
                _exit(1);
        }
    }
    // With the parent's write end closed, the read below returns 0 if the child exits early. Left
    // open, it would wait for ever.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // This proves that the writer was still running when killed and had not given up through
    // _exit(1).
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(use("t", false));
    const std::int64_t count = call("RECCOUNT").as_int();
    ASSERT_GE(count, 300);
    // Every counted record is whole; only the last one may not have had its
    // fields written yet.
    for (std::int64_t i = 3; i < count; ++i) {
        // The loop starts at 3 because the two records from the setup have a blank NAME.
        call("DBGOTO", i);
        ASSERT_EQ(call("FIELDGET", 2).as_int(), i);
        ASSERT_EQ(lib::rtrim(call("FIELDGET", 1).str()), "row " + std::to_string(i));
    }
    call("DBAPPEND");
    EXPECT_EQ(call("RECNO").as_int(), count + 1);
    call("DBCLOSEAREA");
    // The header is 32 + 2 * 32 + 1 = 97 bytes and a record is 1 + 20 + 6 = 27, the first byte
    // being the deletion flag. With a count of 300 the size is 97 + 301 * 27 + 1 = 8225, so torn
    // bytes left past the end mark would show.
    EXPECT_EQ(bytes("t.dbf").size(), 32u + 2 * 32 + 1 + std::size_t(count + 1) * 27 + 1);
}

} // namespace
