// One registry hive: a tree of keys with named values, kept in an SQLite
// file in WAL mode. Every change is its own transaction unless a batch is
// open, so a crash loses no committed value, and another process sees each
// change as soon as it is committed.
#pragma once

#include <win32/windef.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kestrel::advapi {

using NodeId = std::int64_t;
constexpr NodeId kRootNode = 1;

struct StoredValue {
    std::string name; // UTF-8, as first written
    DWORD type = 0;
    std::string data; // string types are UTF-16LE, as Win32 stores them
};

struct SubKey {
    std::string name; // UTF-8
    std::string klass;
    std::uint64_t written = 0; // FILETIME ticks
};

class Hive {
public:
    // Opens or creates the hive file; `seed` fills a hive that is new. A
    // file the user may not write (no write permission bits, or no write
    // access) opens read only. Answers nullptr when it cannot be opened.
    static std::unique_ptr<Hive> open(const std::string& native,
                                      const std::function<void(Hive&)>& seed);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    bool writable() const { return writable_; }
    bool exists(NodeId id);
    std::optional<NodeId> child(NodeId parent, const std::string& name);
    // Creates the child unless it exists; *created says which.
    LONG create_child(NodeId parent, const std::string& name, const std::string& klass, NodeId* out,
                      bool* created);
    // Fails with ERROR_ACCESS_DENIED while the key has subkeys.
    LONG remove(NodeId id);
    std::optional<SubKey> info(NodeId id);
    // Subkeys in the order of their upper-case names; values in the order
    // they were first written.
    std::vector<SubKey> children(NodeId id);
    std::vector<StoredValue> values(NodeId id);
    std::optional<StoredValue> value(NodeId id, const std::string& name);
    LONG set_value(NodeId id, const std::string& name, DWORD type, const std::string& data);
    LONG delete_value(NodeId id, const std::string& name);
    // Writes the log into the main file.
    LONG checkpoint();

    // Between begin_batch and end_batch every change goes into one
    // transaction, committed (or, with commit false, rolled back) at the end.
    void begin_batch();
    LONG end_batch(bool commit);

    // Called inside each write's transaction, after its rows are written and
    // before the commit; tests use it to die halfway.
    static void set_write_hook(std::function<void()> hook);

private:
    Hive() = default;
    class Write;
    LONG exec(const char* sql);

    sqlite3* db_ = nullptr;
    bool writable_ = false;
    int batch_depth_ = 0;
    bool batch_open_ = false;
};

// The upper-case form names are compared by.
std::string fold_name(const std::string& utf8);

} // namespace kestrel::advapi
