/*
 * Drives the registry calls in their wide, ANSI and older forms against hives on disk, checking
 * returned sizes, error codes, enumeration order, handle rights and the merged classes view.
 * Closing the hives makes the next call open them afresh, and the tests use this wherever state
 * must come from disk: after the machine's hive turns read-only and after a child process is
 * killed. It is also done around each fork, so that parent and child work on hives of their own.
 * Within a test the steps often build on keys and handles left by earlier ones, so their order
 * matters.
 */
#include "platform/advapi/hive.h"
#include "registry_fixture.h"

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kestrel::test::RegistryTest;

// Copies n bytes as they lie, NULs included. The count is in bytes, so a UTF-16 literal needs
// twice its units: u"text" is four letters and a NUL, hence 10.
std::string bytes(const void* p, std::size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

TEST_F(RegistryTest, EveryTypeReadsBackWithTheSizeRules) {
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\Kestrel\\Types");
    const std::uint64_t q = 0x0102030405060708ull;
    const DWORD d = 0xDEADBEEF;
    struct Case {
        const char16_t* name;
        DWORD type;
        // For u"a\0bc\0" the literal's own NUL is the one that closes the list: six units, 12
        // bytes.
        std::string data;
    } cases[] = {
        {u"sz", REG_SZ, bytes(u"text", 10)}, // the NUL counts in the size
        {u"expand", REG_EXPAND_SZ, bytes(u"%TEMP%\\x", 18)},
        {u"multi", REG_MULTI_SZ, bytes(u"a\0bc\0", 12)},
        {u"dword", REG_DWORD, bytes(&d, 4)},
        {u"big", REG_DWORD_BIG_ENDIAN, "\x01\x02\x03\x04"},
        {u"qword", REG_QWORD, bytes(&q, 8)},
        {u"binary", REG_BINARY, std::string("\0\xff\x10", 3)},
        {u"none", REG_NONE, ""},
        {u"", REG_SZ, bytes(u"default", 16)}, // the unnamed value
    };
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueExW(k, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    // Reading starts only after all values are written, so one that landed on another's name would
    // show.
    for (const Case& c : cases) {
        EXPECT_EQ(read(k, c.name), std::make_pair(c.type, c.data));
        // An empty value fits in any buffer, so it cannot bring ERROR_MORE_DATA. The others have
        // at least 3 bytes and overflow the single byte offered.
        if (c.data.empty())
            continue;
        BYTE small[1];
        DWORD size = 1;
        EXPECT_EQ(RegQueryValueExW(k, c.name, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, c.data.size()) << "the size needed comes back";
    }
    // Data without a size pointer is refused; a type alone may be asked for.
    BYTE buf[8];
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"dword", nullptr, nullptr, buf, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(k, u"DWORD", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)); // names ignore case
    EXPECT_EQ(RegQueryValueExW(k, u"absent", nullptr, &type, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    // A null pointer with a length of 4 is reported as an error of its own, apart from the missing
    // size pointer above.
    EXPECT_EQ(RegSetValueExW(k, u"x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);

    // The A functions carry strings in the ANSI page; the store is UTF-16.
    ASSERT_EQ(RegSetValueExA(k, "ansi", 0, REG_SZ, reinterpret_cast<const BYTE*>("caf\xE9"), 5),
              ERROR_SUCCESS);
    // Five ANSI bytes went in, NUL included, and five UTF-16 units are stored.
    EXPECT_EQ(read(k, u"ansi").second, bytes(u"caf\u00e9", 10));
    char text[8];
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(k, "multi", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    // The 12 stored bytes come back as 6, and the inner NULs survive the conversion.
    EXPECT_EQ(bytes(text, size), std::string("a\0bc\0", 6));
    size = 3;
    EXPECT_EQ(RegQueryValueExA(k, "sz", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_MORE_DATA);
    // The size needed is that of the ANSI text, 5, not the 10 bytes stored.
    EXPECT_EQ(size, 5u);

    // The name matches in any case, and the second call fails because this one removed the value.
    EXPECT_EQ(RegDeleteValueW(k, u"SZ"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(k, u"sz"), ERROR_FILE_NOT_FOUND);
}

// One chain of steps on Software\App\Deep\Er: the deletions below need the keys and the two
// handles as the opens leave them.
TEST_F(RegistryTest, KeysAndHandles) {
    HKEY app;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\App\\Deep\\Er", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &app, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(app);
    // From here app stands for Software\App, no longer for Er, and the deletions below are
    // relative to it. The other spelling must find the same key, not make a second one.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\app", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &app, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // The unextended root numbers (as 32-bit callers keep them) work too.
    HKEY again;
    // In a 64-bit process HKEY_CURRENT_USER is the sign-extended 0xFFFFFFFF80000001, while here
    // the upper half is zero.
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x80000001), "software\\APP\\deep", 0, KEY_READ,
                            &again),
              ERROR_SUCCESS);

    // A leading backslash is a malformed path, not a missing key, and a number that is no handle
    // fails before its path matters. The last key exists although no test step made it.
    struct Case {
        HKEY root;
        const char* path;
        LONG want;
    } opens[] = {
        {HKEY_CURRENT_USER, "Software\\Missing", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, "\\Software", ERROR_BAD_PATHNAME},
        {reinterpret_cast<HKEY>(0x1234), "x", ERROR_INVALID_HANDLE},
        {HKEY_PERFORMANCE_DATA, "x", ERROR_INVALID_HANDLE},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", ERROR_SUCCESS},
    };
    for (const Case& c : opens) {
        // Reset for each case, so that only a handle from a successful open is closed.
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, &k), c.want) << c.path;
        if (k)
            RegCloseKey(k);
    }

    // A key with subkeys stays; without, it goes, and handles to it report so.
    EXPECT_EQ(RegDeleteKeyA(app, "Deep"), ERROR_ACCESS_DENIED);
    // Er has to go first: it is the subkey that made the deletion of Deep fail. Then Deep can be
    // deleted through its own handle, although that was opened with KEY_READ only.
    EXPECT_EQ(RegDeleteKeyA(app, "Deep\\Er"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(again, ""), ERROR_SUCCESS); // the key itself
    // This handle has no right to set values either, so the expected code also fixes the order of
    // the checks: deleted key first, rights second.
    EXPECT_EQ(RegSetValueExA(again, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_KEY_DELETED);
    // A handle outlives its key and still has to be closed, which works once.
    EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(again), ERROR_INVALID_HANDLE); // a closed handle is stale
    // On a predefined root the empty path names the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);

    // Rights are checked per handle.
    HKEY reader;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\App", 0, KEY_QUERY_VALUE, &reader),
              ERROR_SUCCESS);
    // app still holds full access to this same key, so the refusal comes from the handle and not
    // from the key.
    EXPECT_EQ(RegSetValueExA(reader, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_ACCESS_DENIED);
    // KEY_QUERY_VALUE does not cover listing subkeys, and that is the answer even with no buffer
    // given.
    EXPECT_EQ(RegEnumKeyA(reader, 0, nullptr, 0), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(app);
}

TEST_F(RegistryTest, EnumerationOrderAndInfo) {
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\Order");
    // The names are out of order and of mixed case, so neither creation order nor a plain byte
    // compare gives the expected list.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"ALPHA2"})
        create(k, name);
    for (const char* name : {"zeta", "Eta", "alpha"})
        RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("12345"), 6);

    std::vector<std::string> keys, values;
    char name[32];
    for (DWORD i = 0; RegEnumKeyA(k, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        keys.emplace_back(name);
    // Sorted without regard to case, where the shorter "Alpha" precedes "ALPHA2". By bytes
    // "ALPHA2" would come first, as 'L' is below 'l'.
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));
    for (DWORD i = 0;; ++i) {
        // Set again in each round because the call overwrites it: it goes in as the room with the
        // NUL and comes out as the length without it. RegEnumKeyA above takes its size by value.
        DWORD count = sizeof name;
        if (RegEnumValueA(k, i, name, &count, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        EXPECT_EQ(count, std::string(name).size());
        values.emplace_back(name);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"zeta", "Eta", "alpha"})); // as written

    DWORD count = 4; // "zeta" needs 5 with its NUL
    EXPECT_EQ(RegEnumValueA(k, 0, name, &count, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    // The name has full room again, so only the data is too short now.
    count = sizeof name;
    BYTE data[2];
    DWORD size = sizeof data;
    EXPECT_EQ(RegEnumValueA(k, 0, name, &count, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    // Six ANSI bytes, whereas the wide query below counts the same data as 12.
    EXPECT_EQ(size, 6u);
    // Four subkeys, so index 4 is the first past the end.
    EXPECT_EQ(RegEnumKeyA(k, 4, name, sizeof name), ERROR_NO_MORE_ITEMS);

    DWORD subkeys, max_subkey, n_values, max_name, max_data;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, &max_subkey, nullptr,
                               &n_values, &max_name, &max_data, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 4u);
    // "ALPHA2" is the longest subkey name and "alpha" the longest value name. Both lengths are in
    // characters without the NUL.
    EXPECT_EQ(max_subkey, 6u);
    EXPECT_EQ(n_values, 3u);
    EXPECT_EQ(max_name, 5u);
    EXPECT_EQ(max_data, 12u); // UTF-16 bytes of "12345\0"
    // The high half of a FILETIME grows by one about every 429 seconds from 1601, so any
    // present-day time makes it nonzero.
    EXPECT_NE(written.dwHighDateTime, 0u);
}

// In these calls the string after the handle names a subkey, not a value, and the data is that
// key's unnamed value.
TEST_F(RegistryTest, OlderForms) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Old", &k), ERROR_SUCCESS);
    HKEY same;
    EXPECT_EQ(RegOpenKeyA(k, "", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, k); // an empty subkey hands back the handle given
    ASSERT_EQ(RegSetValueA(k, "Sub", REG_SZ, "hello", 0), ERROR_SUCCESS); // the size is ignored
    char buf[16];
    LONG size = sizeof buf;
    ASSERT_EQ(RegQueryValueA(k, "Sub", buf, &size), ERROR_SUCCESS);
    // The returned size counts the NUL, so the expected string takes in the literal's sixth byte.
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(size)), std::string("hello", 6));
    size = sizeof buf;
    // Null names the key itself. Only Sub was given a value, so this one reads as an empty string,
    // and the size of 1 is its NUL.
    ASSERT_EQ(RegQueryValueA(k, nullptr, buf, &size), ERROR_SUCCESS); // no default value: ""
    EXPECT_EQ(size, 1);
    // This form stores REG_SZ only.
    EXPECT_EQ(RegSetValueA(k, "Sub", REG_DWORD, "x", 0), ERROR_INVALID_PARAMETER);
    // Closes same as well, since both are one handle.
    RegCloseKey(k);
}

// Nothing here writes the keys it reads, and the fixture's registry is new, so they can only come
// from opening the machine's hive.
TEST_F(RegistryTest, MachineHiveIsFilledAtFirstUse) {
    HKEY cpu;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                            &cpu),
              ERROR_SUCCESS);
    char name[128];
    DWORD size = sizeof name, type = 0;
    ASSERT_EQ(RegQueryValueExA(cpu, "ProcessorNameString", nullptr, &type,
                               reinterpret_cast<BYTE*>(name), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The text depends on the processor, so it only has to be there.
    EXPECT_GT(std::string(name).size(), 0u);
    DWORD mhz = 0;
    // The call above left the length of the name in size, so it is set to the room for the number.
    size = sizeof mhz;
    ASSERT_EQ(RegQueryValueExA(cpu, "~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&mhz), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(cpu);

    char version[16];
    LONG vsize = sizeof version;
    HKEY nt;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                            0, KEY_QUERY_VALUE, &nt),
              ERROR_SUCCESS);
    size = sizeof version;
    ASSERT_EQ(RegQueryValueExA(nt, "CurrentVersion", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(version), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(version, "6.1"); // as GetVersionEx answers
    RegCloseKey(nt);
    // A missing default value also reads as success, so this shows only that the root can be used.
    EXPECT_EQ(RegQueryValueA(HKEY_CURRENT_CONFIG, nullptr, version, &vsize), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ReadOnlyMachineHive) {
    // Both writes have to come before the hive is protected. The class exists only in the
    // machine's hive here, so the value set through the classes view belongs there.
    create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\.kst");
    RegSetValueA(HKEY_CLASSES_ROOT, ".kst", REG_SZ, "machine", 0);
    protect_machine_hive();

    // Full access is refused; the read-only rights the classes fall back on are not.
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, 0x3F, &k), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, 0x19, &k), ERROR_SUCCESS);
    // The handle was granted reading only, so the write fails on its rights.
    EXPECT_EQ(RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_ACCESS_DENIED);
    RegCloseKey(k);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_ACCESS_DENIED);

    // The classes view reads the machine's value and writes over it in the user's hive.
    char buf[16];
    LONG size = sizeof buf;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, ".kst", buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "machine");
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, ".kst", REG_SZ, "user", 0), ERROR_SUCCESS);
    size = sizeof buf;
    // Reads the user's hive without the merged view, which proves where the write went.
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Classes\\.kst", buf, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buf, "user");
    size = sizeof buf;
    // With the class now in both hives the user's value wins, and the name still matches in any
    // case.
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, ".KST", buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "user");
}

// Two processes on one registry see each other's committed writes.
TEST_F(RegistryTest, TwoProcesses) {
    // The pipes make the processes take turns: the child writes and sends "1", the parent checks,
    // writes over the value and sends "2", then the child looks again. Without them either could
    // read before the other had written.
    int to_child[2], to_parent[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(to_parent), 0);
    pid_t child = ::fork();
    char c = 0;
    if (child == 0) {
        kestrel::advapi::close_hives(); // never share the parent's connections
        HKEY k;
        // Results are gathered in ok because a failed assertion in the child would never reach the
        // parent. Only the exit status does.
        bool ok = RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Shared", &k) == ERROR_SUCCESS &&
                  RegSetValueA(k, nullptr, REG_SZ, "from child", 0) == ERROR_SUCCESS;
        ok = ok && ::write(to_parent[1], "1", 1) == 1 && ::read(to_child[0], &c, 1) == 1;
        char buf[32];
        LONG size = sizeof buf;
        // k has been open since before the parent's write, so this also checks that an open handle
        // shows the new value.
        ok = ok && RegQueryValueA(k, "", buf, &size) == ERROR_SUCCESS &&
             std::string(buf) == "from parent";
        ::_exit(ok ? 0 : 1);
    }
    kestrel::advapi::close_hives();
    ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
    char buf[32];
    LONG size = sizeof buf;
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Shared", buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "from child");
    ASSERT_EQ(RegSetValueA(HKEY_CURRENT_USER, "Software\\Shared", REG_SZ, "from parent", 0),
              ERROR_SUCCESS);
    ASSERT_EQ(::write(to_child[1], "2", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A process killed inside a transaction loses only that transaction.
TEST_F(RegistryTest, CrashInATransactionKeepsWhatWasCommitted) {
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\Crash");
    RegSetValueA(k, nullptr, REG_SZ, "old", 0);
    // Closed before the fork, so that the child opens the hives itself.
    kestrel::advapi::close_hives();
    // First with each write on its own, then with a batch open around the later ones.
    for (bool batch : {false, true}) {
        pid_t child = ::fork();
        if (child == 0) {
            HKEY own;
            if (RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Crash", &own) != ERROR_SUCCESS)
                ::_exit(1);
            // Written before any batch opens, so it has to survive in both rounds.
            RegSetValueA(own, "committed", REG_SZ, "yes", 0);
            // The optional keeps the batch alive up to the kill. Declared inside the if, it would
            // end at once.
            std::optional<kestrel::advapi::Batch> open_batch;
            if (batch)
                open_batch.emplace();
            RegSetValueA(own, "batched", REG_SZ, "first", 0);
            // Set only now, so that the earlier writes go through and the kill falls in the next
            // one. SIGKILL cannot be caught: no destructor runs and nothing is rolled back by the
            // dying process.
            kestrel::advapi::Hive::set_write_hook([] { ::raise(SIGKILL); });
            RegSetValueA(own, nullptr, REG_SZ, "new", 0);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Had the hook not fired, the child would have exited normally and the checks below would
        // prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status));
        kestrel::advapi::close_hives();
        char buf[16];
        LONG size = sizeof buf;
        ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Crash", buf, &size), ERROR_SUCCESS);
        EXPECT_STREQ(buf, "old");
        size = sizeof buf;
        EXPECT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Crash\\committed", buf, &size),
                  ERROR_SUCCESS);
        size = sizeof buf;
        // Outside a batch each write commits on its own; inside, all go together.
        EXPECT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Crash\\batched", buf, &size),
                  batch ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS)
            << batch;
        // The first round leaves this key behind, and the second expects it to be missing.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Crash\\batched");
        // Closed again before the next fork.
        kestrel::advapi::close_hives();
    }
}

} // namespace
