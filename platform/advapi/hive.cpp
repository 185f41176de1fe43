// The hive's SQLite file: keys(id, parent, name, fold, class, written) and
// vals(key, name, fold, type, data), names compared by their upper-case fold.
#include "platform/advapi/hive.h"

#include "platform/kernel/codepage.h"

#include <win32/winbase.h>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::advapi {
namespace {

// Keeps a registry-like tree of keys and values in one SQLite database and turns SQLite results
// into Win32 error codes. Reads prepare a statement and copy its columns out; changes go through a
// scoped transaction that undoes itself unless it is finished with success. Outside a batch each
// change commits on its own, while inside one it is a savepoint in a transaction that the first
// change starts and the outermost end closes. Names are stored as given, but looked up by their
// fold. Opening creates the tables and seeds a new database once.
std::function<void()>& write_hook() {
    // One hook for the whole process, shared by every open hive and built on first use.
    static std::function<void()> hook;
    return hook;
}

LONG sqlite_error(int rc) {
    // Extended SQLite codes keep the primary code in the low byte: 787, a foreign key failure,
    // masks to 19 and so ends in the default case.
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return ERROR_SUCCESS;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ERROR_ACCESS_DENIED;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// Joins the two halves of a FILETIME into one count of 100 ns units, the form kept in the
// `written` column.
std::uint64_t now_ticks() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// One prepared statement, finalized on scope exit.
class Stmt {
public:
    // A failed prepare stays in `rc_`: row() then never steps, and run() reports that error.
    // Callers therefore bind without checking first.
    Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Parameters are numbered from 1, while the column readers below count from 0.
    Stmt& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Stmt& text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes. child() and value() bind a temporary fold
        // that is gone before the statement is stepped.
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& blob(int i, const std::string& v) {
        sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool row() {
        // After SQLITE_DONE or an error no further step is taken, since stepping again could
        // restart the statement.
        if (rc_ == SQLITE_OK || rc_ == SQLITE_ROW)
            rc_ = sqlite3_step(s_);
        return rc_ == SQLITE_ROW;
    }
    // Runs a statement that answers no rows.
    LONG run() {
        row();
        return sqlite_error(rc_);
    }
    std::int64_t integer(int c) const { return sqlite3_column_int64(s_, c); }
    std::string string(int c) const {
        // SQLite returns null for an empty blob, hence the check below. Taking the length from
        // SQLite rather than from a terminator keeps zero bytes inside the data.
        const void* p = sqlite3_column_blob(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string();
    }

private:
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_OK;
};

// AUTOINCREMENT never reuses an id, so a NodeId held after its key is deleted can't come to mean
// another key. The root is row 1 with a NULL parent; repeating its insert is ignored because the
// id is taken, not through UNIQUE(parent, fold), where NULLs count as distinct.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT);"
    "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER REFERENCES keys(id), name TEXT NOT NULL, fold TEXT NOT NULL,"
    " class TEXT NOT NULL DEFAULT '', written INTEGER NOT NULL DEFAULT 0, UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, fold));"
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, NULL, '', '');";

// Write permission as the file system states it: a bit in the mode and the
// right to use it. The mode counts even for the superuser, so a hive made
// read only stays read only for everyone.
bool may_write(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) &&
           ::access(path.c_str(), W_OK) == 0;
}

} // namespace

// Upper-cases one UTF-16 unit at a time, so "Run" and "RUN" share the fold "RUN". Folds are stored
// in the file: a change to this mapping would leave existing rows unreachable by name.
std::string fold_name(const std::string& utf8) {
    std::u16string w = kernel::utf8_to_utf16(utf8);
    for (char16_t& c : w)
        c = kernel::upper_char(c);
    return kernel::utf16_to_utf8(w);
}

// The transaction of one change: its own, or a savepoint inside the open
// batch, so a change that fails leaves nothing behind either way.
class Hive::Write {
public:
    explicit Write(Hive& hive) : hive_(hive) {
        if (!hive.writable_) {
            error_ = ERROR_ACCESS_DENIED;
            return;
        }
        // A batch gets its transaction only here, at its first change, so a batch that only reads
        // never takes the write lock.
        if (hive.batch_depth_ > 0 && !hive.batch_open_) {
            error_ = hive.exec("BEGIN IMMEDIATE");
            hive.batch_open_ = error_ == ERROR_SUCCESS;
        }
        // SQLite refuses a BEGIN inside an open transaction, so within a batch the change must be
        // a savepoint.
        if (error_ == ERROR_SUCCESS)
            error_ = hive.exec(hive.batch_depth_ > 0 ? "SAVEPOINT change" : "BEGIN IMMEDIATE");
        open_ = error_ == ERROR_SUCCESS;
    }
    ~Write() {
        if (open_)
            undo();
    }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;

    LONG error() const { return error_; }
    // Ends the change: commits when `result` is success, else undoes it.
    LONG finish(LONG result) {
        if (!open_)
            return result;
        if (result != ERROR_SUCCESS) {
            undo();
            return result;
        }
        // Runs after the statements but before they are committed or released. `open_` is still
        // true, so a hook that throws has the change undone by the destructor.
        if (write_hook())
            write_hook()();
        open_ = false;
        LONG rc = hive_.exec(hive_.batch_depth_ > 0 ? "RELEASE change" : "COMMIT");
        if (rc != ERROR_SUCCESS)
            undo();
        return rc;
    }

private:
    void undo() {
        open_ = false;
        if (hive_.batch_depth_ > 0) {
            // ROLLBACK TO undoes the work but leaves the savepoint on the stack; the RELEASE that
            // follows removes it and keeps the batch's earlier changes.
            hive_.exec("ROLLBACK TO change");
            hive_.exec("RELEASE change");
        } else {
            hive_.exec("ROLLBACK");
        }
    }

    Hive& hive_;
    LONG error_ = ERROR_SUCCESS;
    // True while this object has a transaction or savepoint of its own to end; it stays false when
    // the constructor failed.
    bool open_ = false;
};

std::unique_ptr<Hive> Hive::open(const std::string& native,
                                 const std::function<void(Hive&)>& seed) {
    std::string folder = native.substr(0, native.find_last_of('/'));
    bool exists = ::access(native.c_str(), F_OK) == 0;
    // A missing file has to be created, so the folder's permission decides instead.
    bool writable = exists ? may_write(native) : may_write(folder);
    if (!exists && !writable)
        return nullptr;
    std::unique_ptr<Hive> hive(new Hive());
    hive->writable_ = writable;
    int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // SQLITE_OPEN_NOMUTEX drops SQLite's own locking of the connection, so callers must not use
    // one hive from two threads at once. On failure the hive's destructor closes the handle.
    if (sqlite3_open_v2(native.c_str(), &hive->db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return nullptr;
    // Waits up to 10 seconds for a lock held by another connection before giving up.
    sqlite3_busy_timeout(hive->db_, 10000);
    // Set per connection and ignored inside a transaction, so it comes before BEGIN. Deleting a
    // key relies on it to remove the key's values.
    hive->exec("PRAGMA foreign_keys=ON");
    if (!writable)
        return hive;
    // ERROR_SUCCESS is zero, so the chain stops at the first failure. WAL mode can't be entered
    // inside a transaction. BEGIN IMMEDIATE takes the write lock now, so of two processes opening
    // a new file the second waits and then finds it seeded.
    if (hive->exec("PRAGMA journal_mode=WAL") || hive->exec("PRAGMA synchronous=FULL") ||
        hive->exec("BEGIN IMMEDIATE"))
        return nullptr;
    if (hive->exec(kSchema)) {
        hive->exec("ROLLBACK");
        return nullptr;
    }
    Stmt seeded(hive->db_, "SELECT 1 FROM meta WHERE name='seeded'");
    if (!seeded.row()) {
        // Poses as an open batch, so changes made by `seed` become savepoints in this transaction.
        // A nested begin_batch and end_batch only move the depth from 1 to 2 and back, committing
        // nothing.
        hive->batch_depth_ = 1;
        hive->batch_open_ = true;
        if (seed)
            seed(*hive);
        hive->batch_depth_ = 0;
        hive->batch_open_ = false;
        // The marker commits together with the seeded keys, so an interrupted first open leaves
        // neither and the next one seeds again.
        Stmt(hive->db_, "INSERT INTO meta VALUES('seeded', '1')").run();
    }
    if (hive->exec("COMMIT"))
        return nullptr;
    return hive;
}

Hive::~Hive() {
    if (batch_open_)
        exec("ROLLBACK");
    sqlite3_close(db_);
}

LONG Hive::exec(const char* sql) {
    return sqlite_error(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

bool Hive::exists(NodeId id) {
    return Stmt(db_, "SELECT 1 FROM keys WHERE id=?").bind(1, id).row();
}

std::optional<NodeId> Hive::child(NodeId parent, const std::string& name) {
    Stmt s(db_, "SELECT id FROM keys WHERE parent=? AND fold=?");
    s.bind(1, parent).text(2, fold_name(name));
    if (!s.row())
        return std::nullopt;
    return s.integer(0);
}

LONG Hive::create_child(NodeId parent, const std::string& name, const std::string& klass,
                        NodeId* out, bool* created) {
    // An existing key is returned before any transaction starts, so this also succeeds on a
    // read-only hive; `klass` is then ignored.
    if (auto id = child(parent, name)) {
        *out = *id;
        *created = false;
        return ERROR_SUCCESS;
    }
    Write w(*this);
    if (w.error())
        return w.error();
    std::uint64_t now = now_ticks();
    LONG rc = Stmt(db_, "INSERT INTO keys(parent, name, fold, class, written) VALUES(?,?,?,?,?)")
                  .bind(1, parent)
                  .text(2, name)
                  .text(3, fold_name(name))
                  .text(4, klass)
                  .bind(5, static_cast<std::int64_t>(now))
                  .run();
    *out = sqlite3_last_insert_rowid(db_);
    *created = true;
    // A new subkey also counts as a change to its parent, which gets the same time.
    if (rc == ERROR_SUCCESS)
        rc = Stmt(db_, "UPDATE keys SET written=? WHERE id=?")
                 .bind(1, static_cast<std::int64_t>(now))
                 .bind(2, parent)
                 .run();
    return w.finish(rc);
}

LONG Hive::remove(NodeId id) {
    // Only a leaf can be removed: the root and any key that still has subkeys are refused.
    if (id == kRootNode || Stmt(db_, "SELECT 1 FROM keys WHERE parent=?").bind(1, id).row())
        return ERROR_ACCESS_DENIED;
    Write w(*this);
    if (w.error())
        return w.error();
    // Read before the delete, since the row that names the parent is about to go.
    Stmt parent(db_, "SELECT parent FROM keys WHERE id=?");
    parent.bind(1, id);
    if (!parent.row())
        return w.finish(ERROR_KEY_DELETED);
    LONG rc = Stmt(db_, "DELETE FROM keys WHERE id=?").bind(1, id).run();
    if (rc == ERROR_SUCCESS)
        rc = Stmt(db_, "UPDATE keys SET written=? WHERE id=?")
                 .bind(1, static_cast<std::int64_t>(now_ticks()))
                 .bind(2, parent.integer(0))
                 .run();
    return w.finish(rc);
}

std::optional<SubKey> Hive::info(NodeId id) {
    Stmt s(db_, "SELECT name, class, written FROM keys WHERE id=?");
    s.bind(1, id);
    if (!s.row())
        return std::nullopt;
    return SubKey{s.string(0), s.string(1), static_cast<std::uint64_t>(s.integer(2))};
}

std::vector<SubKey> Hive::children(NodeId id) {
    std::vector<SubKey> out;
    Stmt s(db_, "SELECT name, class, written FROM keys WHERE parent=? ORDER BY fold");
    s.bind(1, id);
    while (s.row())
        out.push_back({s.string(0), s.string(1), static_cast<std::uint64_t>(s.integer(2))});
    return out;
}

std::vector<StoredValue> Hive::values(NodeId id) {
    std::vector<StoredValue> out;
    // Rowid order is the order in which values were first set; overwriting one keeps its row and
    // so its place.
    Stmt s(db_, "SELECT name, type, data FROM vals WHERE key=? ORDER BY rowid");
    s.bind(1, id);
    while (s.row())
        out.push_back({s.string(0), static_cast<DWORD>(s.integer(1)), s.string(2)});
    return out;
}

std::optional<StoredValue> Hive::value(NodeId id, const std::string& name) {
    Stmt s(db_, "SELECT name, type, data FROM vals WHERE key=? AND fold=?");
    s.bind(1, id).text(2, fold_name(name));
    if (!s.row())
        return std::nullopt;
    return StoredValue{s.string(0), static_cast<DWORD>(s.integer(1)), s.string(2)};
}

LONG Hive::set_value(NodeId id, const std::string& name, DWORD type, const std::string& data) {
    Write w(*this);
    if (w.error())
        return w.error();
    // On a conflict only type and data change, so the name keeps its first spelling: setting
    // "PATH" over "Path" still lists "Path". A key id that doesn't exist fails the foreign key.
    LONG rc = Stmt(db_, "INSERT INTO vals(key, name, fold, type, data) VALUES(?,?,?,?,?)"
                        " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type,"
                        " data=excluded.data")
                  .bind(1, id)
                  .text(2, name)
                  .text(3, fold_name(name))
                  .bind(4, type)
                  .blob(5, data)
                  .run();
    if (rc == ERROR_SUCCESS)
        rc = Stmt(db_, "UPDATE keys SET written=? WHERE id=?")
                 .bind(1, static_cast<std::int64_t>(now_ticks()))
                 .bind(2, id)
                 .run();
    return w.finish(rc);
}

LONG Hive::delete_value(NodeId id, const std::string& name) {
    // Checked before the transaction, so a missing name is reported as such even on a read-only
    // hive.
    if (!value(id, name))
        return ERROR_FILE_NOT_FOUND;
    Write w(*this);
    if (w.error())
        return w.error();
    return w.finish(Stmt(db_, "DELETE FROM vals WHERE key=? AND fold=?")
                        .bind(1, id)
                        .text(2, fold_name(name))
                        .run());
}

LONG Hive::checkpoint() {
    if (!writable_)
        return ERROR_SUCCESS;
    // A passive checkpoint moves what it can from the log into the database without waiting for
    // readers or writers.
    return sqlite_error(
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr));
}

void Hive::begin_batch() {
    ++batch_depth_;
}

LONG Hive::end_batch(bool commit) {
    // Only the outermost end acts, and its `commit` decides for the whole batch: at depth 2 this
    // call just lowers the count to 1. An unmatched call does nothing.
    if (batch_depth_ == 0 || --batch_depth_ > 0)
        return ERROR_SUCCESS;
    if (!batch_open_)
        return ERROR_SUCCESS;
    batch_open_ = false;
    if (commit)
        return exec("COMMIT");
    exec("ROLLBACK");
    return ERROR_SUCCESS;
}

void Hive::set_write_hook(std::function<void()> hook) {
    // Replaces the previous hook; an empty function turns the notification off.
    write_hook() = std::move(hook);
}

} // namespace kestrel::advapi
