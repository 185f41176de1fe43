// The error report: its text from fixed facts against a committed copy, the
// error's one-line description, the running time across midnight, and the
// file's permissions.
#include "support/expected_picture.h"
#include "support/temp_folder.h"

#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/object.h"
#include "runtime/set.h"
#include "source/function/error_report.h"
#include "source/state.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestrel {
namespace {

using rt::Value;

// 3 January 2027, the julian day the fixture's dates are written from.
constexpr std::int64_t kDay = 2461409;

// A failed open with OS code 2 and an empty argument list. Tests that want an "Args:" block add
// the arguments themselves with set_args.
rt::Ref<rt::Error> open_error() {
    return rt::make_error({.gencode = rt::EG_OPEN,
                           .subcode = 1001,
                           .subsystem = "DBFNTX",
                           .filename = "orders.dbf",
                           .oscode = 2,
                           .args = {}});
}

// Facts given by hand instead of read from the machine, so the report's text is the same in each
// run. Several are awkward on purpose: numbers wider than their columns, control characters in a
// local and in a window title, a title of over 300 characters, and a call level without a file.
ReportFacts fixed_facts() {
    ReportFacts f;
    f.program_path = "C:\\apps\\orders.exe";
    f.program_size = 123456789; // wider than the old 9,999,999 picture
    f.bits = 64;
    // Times are a day and the seconds since its midnight. The program started 400 s before
    // midnight and it is now 01:02:05, so it has run 400 + 3725 = 4125 s, or 1 hour 8 mins 45
    // secs.
    f.started = {kDay - 1, 86000};
    f.now = {kDay, 3725};
    Value order = Value::array({Value(1), Value(2)});
    // The innermost call comes first, and the report's stack keeps that order.
    f.frames = {
        {.name = "OPENORDERS",
         .file = "orders.prg",
         .line = 40,
         .params = {Value("orders.dbf"), Value(true)},
         .locals = {order, Value("line one\r\nline two\x1b[2J")}},
        {.name = "TORDERS:LOAD", .file = "", .line = 0, .params = {}, .locals = {}},
        {.name = "MAIN", .file = "main.prg", .line = 12, .params = {}, .locals = {Value(42)}},
    };
    f.cpu = "Test CPU @ 3.00GHz";
    f.cpu_mhz = 3000;
    f.memory_megs = 16385;
    f.free_system = f.free_gdi = f.free_user = 90;
    f.runtime_version = "Kestrel xBase runtime 0.1";
    f.os_major = 5;
    f.os_minor = 1;
    f.os_build = 2600;
    f.service_pack = "Service Pack 3";
    f.windows = {"Orders", "Bell\aand " + std::string(300, 'x')};
    f.rdds = {"DBFNTX", "DBF", "ARRAYRDD"};
    // The areas are numbered 1 and 3 with a gap at 2. One is selected and at its end, the other is
    // unselected and at its beginning.
    ReportArea orders;
    orders.number = 1;
    orders.selected = true;
    orders.alias = "ORDERS";
    orders.driver = "DBFNTX";
    orders.recno = 12;
    orders.reccount = 1234567;
    orders.eof = true;
    ReportArea lines;
    lines.number = 3;
    lines.alias = "LINES";
    lines.driver = "ARRAYRDD";
    lines.recno = 1;
    lines.bof = true;
    f.areas = {orders, lines};
    f.classes = {"ERROR", "TWINDOW", "TDIALOG"};
    f.statics = 0;
    f.memory_used = 12345678901; // past ten positions
    f.memory_highest = 23456789012;
    return f;
}

// The date format is a runtime setting that outlives a test, so the fixture pins it for the
// report's dates and puts the former one back.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_framework();
        // rt::set answers the value it replaces, which is what TearDown restores.
        saved_format_ = rt::set(rt::SET_DATEFORMAT, Value("mm/dd/yyyy"));
    }
    void TearDown() override {
        rt::set(rt::SET_DATEFORMAT, saved_format_);
        reset_framework();
    }

private:
    Value saved_format_;
};

TEST_F(ErrorReportTest, TheReportFromFixedFactsReadsAsTheCommittedOne) {
    rt::Ref<rt::Error> err = open_error();
    const Value args[] = {Value("orders.dbf"), Value(2)};
    err->set_args(rt::Args(std::span<const Value>(args)));
    const Report report = format_report(*err, fixed_facts());

    const std::filesystem::path want = test::test_data("errorsys/report.txt");
    // With this variable set, to whatever value, the test rewrites the committed file and skips,
    // so nothing is compared in that run.
    if (std::getenv("KESTREL_UPDATE_PICTURES")) {
        std::ofstream(want, std::ios::binary) << report.text;
        GTEST_SKIP() << "wrote " << want;
    }
    // Read in binary, as it is written, so that CR LF and the closing 0x1A are compared byte for
    // byte.
    std::ifstream in(want, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(report.text, expected);

    // Every line ends with CR LF, and the file with one 0x1A.
    ASSERT_FALSE(report.text.empty());
    EXPECT_EQ(report.text.back(), '\x1A');
    // The first LF must directly follow the first CR of a CR LF pair. Without any line break the
    // left side is npos and the right side wraps round to 0, so that fails too.
    EXPECT_EQ(report.text.find('\n', 0), report.text.find("\r\n") + 1);
    EXPECT_EQ(report.description_line,
              "   Error description: (DOS Error 2) DBFNTX/1001  Open error: orders.dbf\r\n");
    // Stops here on a wrong count, before the entries are indexed.
    ASSERT_EQ(report.stack.size(), 3u);
    EXPECT_EQ(report.stack[0], "   Called from: orders.prg => OPENORDERS(40)");
    // A level without a file keeps its place in the line, which leaves two blanks before the
    // arrow.
    EXPECT_EQ(report.stack[1], "   Called from:  => TORDERS:LOAD(0)");
}

TEST_F(ErrorReportTest, NoArgsArrayNoArgsBlock) {
    rt::Ref<rt::Error> err = open_error();
    const Report report = format_report(*err, fixed_facts());
    EXPECT_EQ(report.text.find("   Args:"), std::string::npos);
}

TEST_F(ErrorReportTest, TheErrorInOneLine) {
    struct Case {
        const char* name;
        Value oscode, severity, subsystem, subcode, description, filename, operation;
        const char* want;
    };
    const Case cases[] = {
        {"an error", 0, 2, "BASE", 1003, "Variable does not exist", "", "NAME",
         "Error BASE/1003  Variable does not exist: NAME"},
        {"a warning", 0, 1, "BASE", 5300, "Memory Low", "", "", "Warning BASE/5300  Memory Low"},
        {"an OS code", 32, 2, "DBFNTX", 1001, "Open error", "a.dbf", "DBUSEAREA",
         "(DOS Error 32) DBFNTX/1001  Open error: a.dbf"},
        {"no text subsystem", 0, 3, Value(), 1, "Non defined Id", "", "No:     10",
         "Error ???"
         "/1  Non defined Id: No:     10"},
        {"no number subcode", 0, 2, "Kestrel", Value(), Value(), "", "", "Error Kestrel/???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new error for each case, so no field carries over from the one before.
        rt::Ref<rt::Error> err = rt::error_new();
        err->set("OsCode", c.oscode);
        err->set("Severity", c.severity);
        err->set("SubSystem", c.subsystem);
        err->set("SubCode", c.subcode);
        err->set("Description", c.description);
        err->set("FileName", c.filename);
        err->set("Operation", c.operation);
        EXPECT_EQ(error_message(*err), c.want);
    }
}

TEST_F(ErrorReportTest, RunningTimeOnOneDayAndAcrossMidnight) {
    EXPECT_EQ(elapsed_text({kDay, 100}, {kDay, 100 + 3 * 3600 + 4 * 60 + 5}),
              "3 hours 4 mins 5 secs ");
    // 400 s before midnight, a whole day between, 10 s into today.
    EXPECT_EQ(elapsed_text({kDay, 86000}, {kDay + 2, 10}), "24 hours 6 mins 50 secs ");
}

TEST_F(ErrorReportTest, TheFileIsTheOwnersAloneAndReplacedWhole) {
    const std::filesystem::path dir = test::make_temp_folder("kestrel-error-report");
    const std::string path = (dir / "Error.log").string();
    // The old text is longer than the new one, so a write that did not truncate would leave a
    // tail. The temporary stream closes at the end of the statement, before write_report opens the
    // path.
    std::ofstream(path) << "an older and much longer report";
    ::chmod(path.c_str(), 0644);

    ASSERT_TRUE(write_report(path, "new\r\n\x1A"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file existed with mode 0644, so 0600 shows that the mode is also tightened on a file
    // already there. The mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new\r\n\x1A");

    // A folder where the report goes: the write fails and says so.
    std::filesystem::remove(path);
    // A directory cannot be opened for writing as a file, which makes the failure certain whatever
    // rights the test runs with.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(write_report(path, "x"));
    std::filesystem::remove_all(dir);
}

// The report's helpers by name: the parameters of a call level, the size
// of the program file as a listing gives it, the heap's figures.
TEST_F(ErrorReportTest, TheReportsHelpersAnswerByName) {
    const Value args[] = {Value("orders.dbf"), Value(7)};
    // Puts a call level on the stack for the rest of the test. The helpers count from it as level
    // 0, so their own call is not counted.
    rt::Frame open("OPENORDERS", "orders.prg", 40, rt::Args(std::span<const Value>(args)));
    // rt::Args only views the values; the initializer list's array lives until the end of the
    // calling expression, long enough for the call.
    const auto call = [](const char* name, std::initializer_list<Value> a = {}) {
        return rt::call_function(name, rt::Args(std::span<const Value>(a.begin(), a.size())));
    };
    EXPECT_EQ(call("PARAMCOUNT", {Value(0)}).as_int(), 2);
    EXPECT_EQ(call("GETPARAM", {Value(0), Value(2)}).as_int(), 7);
    // Parameters count from 1, so 3 is one past the last and answers NIL; a level deeper than the
    // stack has 0 parameters.
    EXPECT_TRUE(call("GETPARAM", {Value(0), Value(3)}).is_nil());
    EXPECT_EQ(call("PARAMCOUNT", {Value(500)}).as_int(), 0);
    EXPECT_EQ(call("LOCALCOUNT", {Value(0)}).as_int(), 0);
    EXPECT_EQ(call("NSTATICS").as_int(), 0);

    const std::filesystem::path dir = test::make_temp_folder("kestrel-fsize");
    std::ofstream(dir / "Orders.exe") << "12345";
    // The file on disk is "Orders.exe", so its 5 bytes are found only if the name is matched
    // without regard to case.
    EXPECT_EQ(call("FSIZE", {Value((dir / "orders.exe").string())}).as_int(), 5);
    EXPECT_EQ(call("FSIZE", {Value((dir / "none.exe").string())}).as_int(), 0);
    std::filesystem::remove_all(dir);
    // The program's own file, by the name the report gives it.
    char program[4096];
    const DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    EXPECT_GT(call("FSIZE", {Value(std::string_view(program, n))}).as_int(), 0) << program;

    // (The sanitizers keep the heap's own figures from it.)
    const Value used = call("MEMUSED");
    EXPECT_GE(used.as_int(), 0);
    EXPECT_GT(call("MEMMAX").as_int(), 0);
    // MEMMAX is asked after MEMUSED, and a peak can't lie below a figure taken earlier.
    EXPECT_GE(call("MEMMAX").as_int(), used.as_int());
}

} // namespace
} // namespace kestrel
