// dBASE III tables (.dbf, with .dbt memo files): one open table over its
// storage (files through the kernel's handles, or in-memory images) with
// its position, its record and file locks and its writes.
//
// Failures are raised through the error system under the driver's name as
// subsystem, with the generic codes xBase programs test (open error, lock
// failure, data width, type mismatch); a call that took the error's default
// answers false or an empty value.
#pragma once

#include "runtime/lib/dbf_format.h"
#include "runtime/lib/dbf_storage.h"
#include "runtime/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::rt::dbf {

// Subcodes of the table driver's errors.
enum Subcode : int {
    kOpenTable = 1001,
    kOpenMemo = 1002,
    kCreateTable = 1004,
    kCreateMemo = 1005,
    kReadError = 1010,
    kWriteError = 1011,
    kCorruption = 1012,
    kDataType = 1020,
    kDataWidth = 1021,
    kUnlocked = 1022,
    kAppendLock = 1024,
    kReadOnly = 1025,
};

// The network-error flag NetErr() reads: set when an open is refused because
// another holder has the table, or an append cannot take its lock, and the
// error block lets the operation fail by default.
bool net_err();
void set_net_err(bool on);

using OpenMode = StorageMode;

class Table {
public:
    // Creates the table and, when a memo field is used, its memo file. Both
    // are written whole (files through a temporary file), so a failure
    // leaves no half table. False after the error was raised.
    static bool create(std::string_view name, std::vector<Field> fields, std::string_view driver,
                       bool in_memory = false);
    // Opens a table, or raises an open error (OsCode 32 when another holder
    // keeps it from this mode) and answers nullptr. A table whose data was
    // cut short after its last whole record, as an append killed midway
    // leaves it, opens with the partial record ignored.
    static std::unique_ptr<Table> open(std::string_view name, OpenMode mode,
                                       std::string_view driver);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& file_name() const { return file_name_; }
    const std::string& driver() const { return driver_; }
    const std::vector<Field>& fields() const { return header_.fields; }
    bool shared() const { return mode_.shared; }
    bool read_only() const { return mode_.read_only; }
    unsigned code_page() const { return code_page_; }

    // In shared mode the count is read again from the file, so records
    // appended by others are seen.
    std::uint32_t record_count();
    std::uint32_t recno() const { return recno_; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool deleted() const { return !eof_ && !record_.empty() && record_[0] == '*'; }

    void go_top();
    void go_bottom();
    void go_to(std::int64_t recno);
    void skip(std::int64_t n);

    // 0-based field positions; an unknown position answers NIL / false.
    Value get(std::size_t field);
    bool put(std::size_t field, const Value& v);

    bool append();
    bool set_deleted(bool deleted);
    void commit();

    // Record locks (RLock releases the others first, dbRLock adds one) and
    // the file lock. In exclusive mode every lock is granted.
    bool lock_record(std::uint32_t recno, bool release_others);
    bool lock_file();
    void unlock(std::uint32_t recno = 0); // 0: every lock
    bool record_locked(std::uint32_t recno) const;
    bool file_locked() const { return file_locked_; }
    const std::vector<std::uint32_t>& locked_records() const { return locked_; }

private:
    Table() = default;

    void raise(int gencode, int subcode, unsigned oscode, std::string_view operation,
               std::string_view file = {}) const;
    bool write_at(Storage& s, std::uint64_t offset, std::string_view bytes);
    void refresh_count();
    void load(std::uint32_t recno);
    bool visible() const;
    void settle_forward();
    void settle_backward();
    bool writable(std::string_view operation);
    bool write_count(std::uint32_t count);
    bool lock_range(std::uint64_t offset, std::uint64_t length, bool exclusive) const;
    void unlock_range(std::uint64_t offset, std::uint64_t length) const;
    std::string read_memo(std::uint32_t block);
    std::optional<std::uint32_t> write_memo(std::string_view text);

    std::string file_name_;
    std::string driver_;
    OpenMode mode_;
    Header header_;
    unsigned code_page_ = 0;
    std::unique_ptr<Storage> table_;
    std::unique_ptr<Storage> memo_;
    std::string record_; // the current record's bytes, deletion flag first
    std::uint32_t recno_ = 0;
    bool bof_ = false;
    bool eof_ = true;
    bool changed_ = false; // the header's date is brought up to today on close
    bool file_locked_ = false;
    std::vector<std::uint32_t> locked_;
};

} // namespace kestrel::rt::dbf
