// TReg32 and the registry natives.
#include "config_fixture.h"

#include "platform/kernel/handle_table.h"
#include "runtime/lib/functions.h"
#include "source/classes/reg32.h"
#include "source/winapi/handles.h"
#include "source/winapi/regapi.h"

#include <win32/windows.h>

#include <sys/stat.h>

namespace kestrel::test {
namespace {

using V = rt::Value;

const V kCurrentUser = V::integer(0x80000001);
const V kLocalMachine = V::integer(0x80000002);

class Reg32Test : public ConfigTest {
protected:
    V key(const char* path) { return V(TReg32::make({kCurrentUser, V(path)})); }
    // Unlike key(), which reports an error for a path that does not exist, this makes the key when
    // it is missing. The caller closes the object.
    V created(const char* path) {
        V o = V(TReg32::make());
        send(o, "Create", {kCurrentUser, V(path)});
        return o;
    }
    // What the registry itself holds.
    std::pair<DWORD, std::string> stored(const V& o, const char* name) {
        // Reads the raw type and bytes through the object's own handle, past the conversions of
        // Get. An error that Set and Get share would cancel out in a round trip but shows here.
        RegData d = reg_query(value_handle<HKEY>(send(o, "nHandle")), name);
        return {d.type, d.bytes};
    }
};

TEST_F(Reg32Test, WrittenValuesReadBackAndAreStoredAsTheirTypes) {
    V o = created("Software\\Kestrel\\Test");
    EXPECT_EQ(send(o, "nError"), V(0));
    // like is the value handed to Get to name the wanted type. Byte strings with embedded NULs
    // carry an explicit length; a DWORD is stored low byte first, so 5 is 05 00 00 00 and -2, or
    // 0xFFFFFFFE, is FE FF FF FF.
    struct Case {
        const char* name;
        V value;
        DWORD type;
        std::string bytes;
        V like;
    } cases[] = {
        {"Count", V(5), REG_DWORD, std::string("\5\0\0\0", 4), V(0)},
        {"Negative", V(-2), REG_DWORD, "\xFE\xFF\xFF\xFF", V(0)},
        {"Flag", V(true), REG_SZ, std::string(".T.\0", 4), V(false)}, // with its NUL
        {"Name", V("Kestrel"), REG_SZ, std::string("Kestrel\0", 8), V("")},
        // Numbers that are no 32-bit integer stay whole as text.
        {"Ratio", V(3.7), REG_SZ, std::string("3.70\0", 5), V(0)},
        {"Big", V(5e9), REG_SZ, std::string("5000000000.00\0", 14), V(0)},
        // Dates keep their century.
        {"When", V::date(rt::julian_from_ymd(2024, 1, 31)), REG_SZ, std::string("20240131\0", 9),
         V::empty_date()},
        {"Then", V::date(rt::julian_from_ymd(1950, 6, 1)), REG_SZ, std::string("19500601\0", 9),
         V::empty_date()},
    };
    // 5e9 is above 4294967295, the largest 32-bit value, and 3.7 has a fraction, so both are
    // stored as text with two decimals. Reading them with 0 as like still returns the full number,
    // where TIni would cut it to an integer.
    for (const Case& c : cases) {
        send(o, "Set", {V(c.name), c.value});
        EXPECT_EQ(send(o, "nError"), V(0)) << c.name;
        EXPECT_EQ(stored(o, c.name), std::make_pair(c.type, c.bytes)) << c.name;
        EXPECT_EQ(send(o, "Get", {V(c.name), c.like}), c.value) << c.name;
    }
    // An explicit type: a QWORD takes 8 bytes, a list its strings.
    send(o, "Set", {V("Quad"), V(7), V(REG_QWORD)});
    EXPECT_EQ(stored(o, "Quad"),
              std::make_pair(DWORD{REG_QWORD}, std::string("\7\0\0\0\0\0\0\0", 8)));
    EXPECT_EQ(send(o, "Get", {V("Quad"), V(0)}), V(7));
    // An array selects REG_MULTI_SZ without an explicit type. The six bytes are a, NUL, b, c, NUL
    // and the extra NUL that ends the list.
    send(o, "Set", {V("List"), V::array({V("a"), V("bc")})});
    EXPECT_EQ(stored(o, "List"), std::make_pair(DWORD{REG_MULTI_SZ}, std::string("a\0bc\0\0", 6)));
    // A string cannot be a DWORD: refused, nothing written.
    send(o, "Set", {V("Bad"), V("abc"), V(REG_DWORD)});
    EXPECT_EQ(send(o, "nError"), V(ERROR_INVALID_PARAMETER));
    // A value that does not exist reads back with no bytes, which shows that the refused Set left
    // nothing behind.
    EXPECT_EQ(stored(o, "Bad").second, "");
    send(o, "Close");
}

// Reads convert by the type the value has, and read values of any size.
TEST_F(Reg32Test, ReadsConvertByTheStoredType) {
    V o = created("Software\\Kestrel\\Read");
    // The values are stored through reg_set, not Set, so that the test can use forms Set would not
    // choose, such as text without its final NUL.
    HKEY h = value_handle<HKEY>(send(o, "nHandle"));
    const std::string long_text(2000, 'x');
    ASSERT_EQ(reg_set(h, "Digits", REG_SZ, std::string("123\0", 4)), ERROR_SUCCESS);
    ASSERT_EQ(reg_set(h, "Long", REG_SZ, long_text + '\0'), ERROR_SUCCESS);
    ASSERT_EQ(reg_set(h, "Multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)), ERROR_SUCCESS);
    ASSERT_EQ(reg_set(h, "Dword", REG_DWORD, std::string("\5\0\0\0", 4)), ERROR_SUCCESS);
    ASSERT_EQ(reg_set(h, "Short", REG_BINARY, "\1"), ERROR_SUCCESS);
    // Six characters and no terminator: a read that always dropped the last byte would lose the l.
    ASSERT_EQ(reg_set(h, "Bare", REG_SZ, "no nul"), ERROR_SUCCESS);
    ASSERT_EQ(reg_set(h, "Stamp", REG_SZ, std::string("20240131\0", 9)), ERROR_SUCCESS);
    // The conversion runs from the stored type to the type of like: the text 123 becomes a number
    // and the DWORD 5 becomes text. A list read as text keeps its inner NUL and loses the closing
    // ones, which leaves four characters. A missing value returns what was passed in, except that
    // a logical gives false even when true was passed.
    struct Case {
        const char* name;
        V like;
        V want;
    } cases[] = {
        {"Digits", V(0), V(123)},
        {"Long", V(""), V(long_text)},
        {"Multi", V(""), V(std::string("a\0bc", 4))},
        {"Dword", V(""), V("5")},
        {"Short", V(9), V(9)}, // bytes are no number: the value passed in
        {"Bare", V(""), V("no nul")},
        {"Stamp", V::empty_date(), V::date(rt::julian_from_ymd(2024, 1, 31))},
        {"Missing", V(""), V("")},
        {"Missing", V(true), V(false)},
        {"Missing", V(4), V(4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(o, "Get", {V(c.name), c.like}), c.want) << c.name;
    // This is the error of the last case in the table, so a missing value has to stay last there.
    EXPECT_EQ(send(o, "nError"), V(ERROR_FILE_NOT_FOUND));
    V list = send(o, "Get", {V("Multi"), V::array()});
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list.len(), 2u);
    // at1 counts from 1, so this is the second string.
    EXPECT_EQ(list.array_ptr()->at1(2), V("bc"));
    // GetBinary takes no fallback value: it returns the raw bytes, or nil when the value is
    // missing.
    EXPECT_EQ(send(o, "GetBinary", {V("Short")}), V("\1"));
    EXPECT_TRUE(send(o, "GetBinary", {V("Missing")}).is_nil());
}

TEST_F(Reg32Test, OpeningFailuresAndTheReadOnlyFallback) {
    // A failed open still yields a usable object. Its handle is 0, nError holds the reason, and
    // Get answers with the value passed in.
    V missing = key("Software\\Nowhere");
    EXPECT_EQ(send(missing, "nHandle"), V(0));
    EXPECT_EQ(send(missing, "nError"), V(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(send(missing, "Get", {V("x"), V("")}), V(""));
    send(missing, "Close"); // fails harmlessly
    EXPECT_EQ(send(missing, "nError"), V(ERROR_INVALID_HANDLE));

    // A key the user may read but not write opens read only; writes are refused.
    V seed = V(TReg32::make({kLocalMachine, V("SOFTWARE")}));
    send(seed, "Close");
    // Opening the seed key has put machine.db on disk, which chmod needs. The hives are closed so
    // that the next open goes back to the file and meets its new mode.
    advapi::close_hives();
    ASSERT_EQ(::chmod(tree.path("home/registry/machine.db").c_str(), 0444), 0);
    V o = V(TReg32::make({kLocalMachine, V("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")}));
    EXPECT_EQ(send(o, "nError"), V(0));
    EXPECT_EQ(send(o, "Get", {V("CurrentVersion"), V("")}), V("6.1"));
    // The open itself succeeded, with nError 0, so a caller learns that the key is read only from
    // the error after a write.
    send(o, "Set", {V("x"), V(1)});
    EXPECT_EQ(send(o, "nError"), V(ERROR_ACCESS_DENIED));
    send(o, "Close");
}

TEST_F(Reg32Test, CreateKeepsOneHandleAndDeleteNeedsASubkey) {
    V o = created("Software\\Kestrel\\Parent");
    V child = created("Software\\Kestrel\\Parent\\Child");
    // The child must exist for the last part of the test, but its handle is closed here so that it
    // does not stand in the way of the delete.
    send(child, "Close");
    // The handle Create made to create the key was closed: the one before the
    // object's own is stale.
    auto own = kernel::to_value(value_handle<HKEY>(send(o, "nHandle")));
    // Builds the handle value for the slot just before the object's own, with the same generation.
    // If Create had left its first handle open, this value would name it and RegCloseKey would
    // succeed.
    HKEY creating = kernel::to_handle<HKEY>(kernel::make_handle(
        kernel::HandleKind::Key, kernel::handle_index(own) - 1, kernel::handle_generation(own)));
    EXPECT_EQ(RegCloseKey(creating), ERROR_INVALID_HANDLE);

    // An empty or nil name would mean the key itself, so both are refused. The Set that follows
    // proves that the parent survived.
    send(o, "Delete", {V("")});
    EXPECT_EQ(send(o, "nError"), V(ERROR_INVALID_PARAMETER));
    send(o, "Delete", {V()});
    EXPECT_EQ(send(o, "nError"), V(ERROR_INVALID_PARAMETER));
    send(o, "Set", {V("still"), V(1)});
    EXPECT_EQ(send(o, "nError"), V(0)); // the key is still there
    // The name is relative to the open key. Opening the full path afterwards must fail, which
    // confirms that the child has gone.
    send(o, "Delete", {V("Child")});
    EXPECT_EQ(send(o, "nError"), V(0));
    EXPECT_EQ(send(key("Software\\Kestrel\\Parent\\Child"), "nError"), V(ERROR_FILE_NOT_FOUND));
    send(o, "Close");
}

// The natives hand their results back through by-reference arguments.
TEST_F(Reg32Test, NativesAssignThroughReferences) {
    V handle = rt::make_reference(V(0));
    ASSERT_EQ(REGCREATEKEY({kCurrentUser, V("Software\\Natives"), handle}), V(0));
    // h refers to the cell inside handle, so handle must stay alive and must not be reassigned
    // while h is in use.
    const V& h = handle.deref();
    EXPECT_NE(h, V(0));
    // The length of 6 counts the NUL after hello, and the query below returns the same six bytes
    // and the same size.
    EXPECT_EQ(REGSETVALUEEX({h, V("v"), V(REG_SZ), V(std::string("hello\0", 6)), V(6)}), V(0));
    // A length that does not fit the type, or that runs past the data, is refused. Leaving it nil
    // is allowed, and the write succeeds.
    struct Case {
        V type, data, len;
        LONG want;
    } sets[] = {
        {V(REG_DWORD), V("abc"), V(3), ERROR_INVALID_PARAMETER},   // a DWORD is 4 bytes
        {V(REG_BINARY), V("abc"), V(10), ERROR_INVALID_PARAMETER}, // past the data
        {V(REG_BINARY), V("abc"), V(), ERROR_SUCCESS},
    };
    for (const Case& c : sets)
        EXPECT_EQ(REGSETVALUEEX({h, V("w"), c.type, c.data, c.len}), V(c.want));

    // The three references start without a value, so whatever they hold after the query was
    // assigned by the native.
    V type = rt::make_reference(), data = rt::make_reference(), size = rt::make_reference();
    EXPECT_EQ(REGQUERYVALUEEX({h, V("v"), type, data, size}), V(0));
    EXPECT_EQ(type.deref(), V(REG_SZ));
    EXPECT_EQ(data.deref(), V(std::string("hello\0", 6)));
    EXPECT_EQ(size.deref(), V(6));

    V opened = rt::make_reference();
    EXPECT_EQ(REGOPENKEYEX({kCurrentUser, V("Software\\Natives"), V(KEY_READ), opened}), V(0));
    EXPECT_EQ(REGCLOSEKEY({opened.deref()}), V(0));
    EXPECT_EQ(REGCLOSEKEY({h}), V(0));
    // Both handles are closed before the key is deleted. The open that follows reuses the same
    // reference and must report that the key is not found.
    EXPECT_EQ(REGDELETEKEY({kCurrentUser, V("Software\\Natives")}), V(0));
    EXPECT_EQ(REGOPENKEYEX({kCurrentUser, V("Software\\Natives"), V(KEY_READ), opened}),
              V(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace kestrel::test
