// The resource list, DELETEOBJECT and the diagnostic log lines.
#include "source/winapi/handles.h"
#include "source/winapi/resources.h"

#include "runtime/frame.h"
#include "runtime/object.h"
#include "runtime/set.h"
#include "source/state.h"

#include <win32/wingdi.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace kestrel::test {
namespace {

using V = rt::Value;
namespace fs = std::filesystem;

// Stands in for the real clock so that whole log files can be compared as text.
void fixed_clock(std::int32_t& julian, std::string& time) {
    julian = rt::julian_from_ymd(2026, 12, 22);
    time = "15:04:05";
}
// This is what fixed_clock gives under the date format set in SetUp, with the separator log lines
// use. The three have to be changed together.
constexpr const char* kStamp = "22/12/2026 15:04:05: ";

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_framework();
        // Installed after the reset so that the reset cannot undo it.
        resource_state().clock = &fixed_clock;
        // rt::set answers the previous value, which TearDown puts back.
        saved_format_ = rt::set(rt::SET_DATEFORMAT, V("dd/mm/yyyy"));
        saved_dir_ = fs::current_path();
        // The process id and the test's name keep runs that overlap, and tests within a run, from
        // writing to the same log files.
        dir_ = fs::temp_directory_path() /
               ("kestrel-res-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The logs are opened by relative name. The directory is set for the process and through
        // Win32 as well, so that both views of a relative path lead here.
        fs::current_path(dir_);
        SetCurrentDirectoryA(dir_.c_str());
    }
    void TearDown() override {
        // The process leaves the directory before it is removed, so that it does not stay in one
        // that no longer exists.
        fs::current_path(saved_dir_);
        SetCurrentDirectoryA(saved_dir_.c_str());
        fs::remove_all(dir_);
        rt::set(rt::SET_DATEFORMAT, saved_format_);
        reset_framework();
    }
    std::string read(const char* name) {
        // Binary mode keeps the \r\n pairs as they were written, and the expected texts spell them
        // out.
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_, saved_dir_;
    V saved_format_;
};

// The line that closes a checkres report. The tab before the line end is there because each logged
// item is followed by one, even the last.
std::string rule_line() {
    return std::string(kStamp) + std::string(100, '=') + "\t\r\n";
}

TEST_F(ResourceTest, CheckResOfAnEmptyListWritesOnlyTheRule) {
    ks_add_resource(nullptr, "BRUSH"); // a failed creation leaves no entry
    EXPECT_TRUE(resource_state().entries.empty());
    rt::call_function("CHECKRES");
    EXPECT_EQ(read("checkres.txt"), rule_line());
}

TEST_F(ResourceTest, EntriesNameTheCallersAboveTheCreatingNative) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH other = CreateSolidBrush(RGB(4, 5, 6));
    {
        // Frames stack in the order they are declared, so the last one is the innermost. Levels 1
        // and 2 are skipped and the chain starts at level 3, which gives BUILD(30)->MAIN(12).
        rt::Frame main("MAIN", "", 12);
        rt::Frame build("BUILD", "", 30);
        rt::Frame ctor("TBRUSHNEW", "", 5);   // level 2: the native's caller
        rt::Frame native("CREATESOLIDBRUSH"); // level 1: the native
        // By name (KSADDRESOURCE has a frame of its own) and from C++.
        rt::call_function("KSADDRESOURCE", {handle_value(brush), V("BRUSH")});
        // Called directly, with no frame of its own, this has to give the same chain as the call
        // by name above. The extra frame must not shift the levels.
        ks_add_resource(other, "BMP -> ResizeImg");
    }
    // The same handle is listed a second time: entries are not merged by handle.
    ks_add_resource(other, "FONT"); // no callers at all
    const auto& e = resource_state().entries;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].chain, "BUILD(30)->MAIN(12)");
    EXPECT_EQ(e[1].chain, "BUILD(30)->MAIN(12)");
    EXPECT_EQ(e[2].chain, "");

    check_res();
    const std::string b = std::to_string(handle_value(brush).as_int());
    const std::string o = std::to_string(handle_value(other).as_int());
    // An entry is logged as kind, handle and chain joined by commas, with its own line break at
    // the end. The logger then adds its tab and line end, which is why a line with only a tab
    // follows each entry.
    EXPECT_EQ(read("checkres.txt"), std::string(kStamp) + "BRUSH," + b +
                                        ",BUILD(30)->MAIN(12)\r\n\t\r\n" + kStamp +
                                        "BMP -> ResizeImg," + o + ",BUILD(30)->MAIN(12)\r\n\t\r\n" +
                                        kStamp + "FONT," + o + ",\r\n\t\r\n" + rule_line());
    EXPECT_EQ(resource_state().entries.size(), 3u); // reporting changes nothing
    // The plain Win32 call does not touch the list, so the entries stay until TearDown resets the
    // framework.
    DeleteObject(brush);
    DeleteObject(other);
}

TEST_F(ResourceTest, DeleteObjectUnlistsOnlyWhatItDeleted) {
    HBRUSH kept = CreateSolidBrush(RGB(9, 9, 9));
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    ks_add_resource(kept, "BRUSH");
    ks_add_resource(brush, "BRUSH");
    EXPECT_TRUE(rt::call_function("ISGDIOBJECT", {handle_value(brush)}).logical());

    EXPECT_TRUE(rt::call_function("DELETEOBJECT", {handle_value(brush)}).logical());
    // Only the entry of the deleted brush has gone; `kept` is still listed.
    ASSERT_EQ(resource_state().entries.size(), 1u);
    // Twice: no longer a GDI object, and the list stays as it is.
    EXPECT_FALSE(rt::call_function("DELETEOBJECT", {handle_value(brush)}).logical());
    EXPECT_FALSE(rt::call_function("ISGDIOBJECT", {handle_value(brush)}).logical());
    EXPECT_EQ(resource_state().entries.size(), 1u);
    EXPECT_FALSE(delete_object(nullptr));

    // GDI refuses to delete a brush selected into a DC: it stays listed.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, kept);
    EXPECT_FALSE(delete_object(kept));
    EXPECT_EQ(resource_state().entries.size(), 1u);
    // Selecting the old brush back frees `kept`, so the same call that failed above can now delete
    // it and take it off the list.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(delete_object(kept));
    EXPECT_TRUE(resource_state().entries.empty());

    // KSDELRESOURCE removes the first entry of the handle only.
    ks_add_resource(brush, "A");
    ks_add_resource(brush, "B");
    rt::call_function("KSDELRESOURCE", {handle_value(brush)});
    ASSERT_EQ(resource_state().entries.size(), 1u);
    EXPECT_EQ(resource_state().entries[0].kind, "B");
    EXPECT_TRUE(rt::call_function("SETRESDEBUG", {V(true)}).is_nil());
}

TEST_F(ResourceTest, LogLinesShowEachItemAsText) {
    rt::Class& cls = rt::Class::define("TLOGGED");
    const V obj = V(cls.instantiate());
    struct Case {
        V items;
        std::string text;
    };
    // Each item is followed by a tab, so the nil in the last case still shows as an empty column.
    // 1.5 with two decimals becomes 1.50, arrays and blocks are shown only as a placeholder, and
    // an object by its class name.
    const Case cases[] = {
        {V::array(), ""},
        {V(), ""}, // no array at all: no items
        {V::array({V("a b"), V(42), V::number(1.5, 2), V(true), V(false)}),
         "a b\t42\t1.50\t.T.\t.F.\t"},
        {V::array({V::date(rt::julian_from_ymd(2026, 1, 2)), V(), V::array({V(1)}),
                   rt::make_block([] { return V(); }), obj}),
         "02/01/2026\t\t{ ... }\t{|| ... }\tTLOGGED\t"},
    };
    // Collects the lines of all cases, since every LOGFILE call appends to the same file.
    std::string want;
    for (const Case& c : cases) {
        rt::call_function("LOGFILE", {V("resources.txt"), c.items});
        want += std::string(kStamp) + c.text + "\r\n";
    }
    EXPECT_EQ(read("resources.txt"), want);
    // A file that cannot be opened is skipped.
    rt::call_function("LOGFILE", {V("no-such-folder/x.txt"), V::array({V(1)})});
    // The call came back without an error and did not create the missing folder either.
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

TEST_F(ResourceTest, LogStackWritesTheCallersAndTheirParameters) {
    {
        const rt::Value params[] = {V("a"), V(7)};
        const rt::Args args(params);
        rt::Frame main("MAIN", "", 3);
        // WORK is called from MAIN and is the only frame with parameters, so the log must show
        // values on its line and none on MAIN's.
        rt::Frame work("WORK", "", 9, args);
        rt::call_function("LOGSTACK");
    }
    // An empty line, a title and a rule come first, then the callers from the innermost outwards.
    // Parameters follow the name in order, the frames' line numbers are not written, and LOGSTACK
    // does not list itself.
    EXPECT_EQ(read("stack.txt"),
              std::string(kStamp) + "\t\r\n" + kStamp + "LogStack() called\t\r\n" + kStamp +
                  "=================\t\r\n" + kStamp + "WORK\ta\t7\t\r\n" + kStamp + "MAIN\t\r\n");
}

} // namespace
} // namespace kestrel::test
