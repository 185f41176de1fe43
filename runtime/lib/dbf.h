// dBASE III tables (.dbf, with .dbt memo files): the header and record
// format, and one open table over the kernel's file handles with its
// position, its record and file locks and its writes.
//
// Failures are raised through the error system under the driver's name as
// subsystem, with the generic codes xBase programs test (open error, lock
// failure, data width, type mismatch); a call that took the error's default
// answers false or an empty value.
#pragma once

#include "runtime/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

struct Field {
    std::string name; // upper case, at most 10 characters
    char type = 'C';  // C N D L M
    int length = 0;
    int decimals = 0;
    int offset = 0; // within the record, after the deletion flag
};

// What a table's header says. parse_header checks it against itself and
// against the size of the file, so a record read by it stays inside both.
struct Header {
    std::uint8_t version = 0x03;
    std::uint32_t records = 0;
    std::uint16_t header_length = 0;
    std::uint16_t record_length = 0;
    std::uint8_t language = 0; // the code page byte
    std::vector<Field> fields;
    bool has_memo() const;
};

// The header at the start of `bytes` (the first header_length bytes of the
// file, or fewer when the file is shorter), or nothing with `why` set.
std::optional<Header> parse_header(std::span<const std::uint8_t> bytes, std::uint64_t file_size,
                                   std::string* why);
// A new table's header with its field list checked: nothing (and `why`)
// for a bad name, type, length or decimals.
std::optional<Header> make_header(std::vector<Field> fields, std::string* why);
std::string encode_header(const Header& h, int year, int month, int day);

// The code page the code page byte names (0 when none: no conversion), and
// the byte for a code page (0 when there is none).
unsigned code_page_of(std::uint8_t language);
std::uint8_t language_of(unsigned code_page);

// One field's bytes as a value and back. Text is converted between the
// table's code page and the runtime's; memo fields carry a block number
// here (the table reads and writes the memo text).
Value decode_field(const Field& f, std::string_view raw, unsigned table_cp);
// False when the value's type does not suit the field; `width_error` is set
// when a number does not fit.
bool encode_field(const Field& f, const Value& v, unsigned table_cp, std::string& out,
                  bool& width_error);

// The structure array of dbCreate and dbStruct: {{name, type, len, dec}}.
Value structure_array(const std::vector<Field>& fields);
std::optional<std::vector<Field>> fields_from_structure(const Value& structure, std::string* why);

// File names as xBase gives them: ".dbf" added when there is no extension;
// the memo file beside the table with ".dbt" (".DBT" beside ".DBF").
std::string table_file_name(std::string_view name);
std::string memo_file_name(std::string_view table_file);

// The network-error flag NetErr() reads: set when an open is refused because
// another holder has the table, or an append cannot take its lock, and the
// error block lets the operation fail by default.
bool net_err();
void set_net_err(bool on);

struct OpenMode {
    bool shared = false;
    bool read_only = false;
};

class Table {
public:
    // Creates the table and, when a memo field is used, its memo file. Both
    // are written whole through a temporary file, so a failure leaves no
    // half table. False after the error was raised.
    static bool create(std::string_view name, std::vector<Field> fields, std::string_view driver);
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

    // An open file of the table (the table's own or its memo file).
    struct Handle;

private:
    Table() = default;

    bool raise(int gencode, int subcode, unsigned oscode, std::string_view operation,
               std::string_view file = {}) const;
    bool read_at(const Handle& h, std::uint64_t offset, void* buffer, std::size_t size) const;
    bool write_at(const Handle& h, std::uint64_t offset, std::string_view bytes);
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
    std::unique_ptr<Handle> table_;
    std::unique_ptr<Handle> memo_;
    std::string record_; // the current record's bytes, deletion flag first
    std::uint32_t recno_ = 0;
    bool bof_ = false;
    bool eof_ = true;
    bool changed_ = false; // the header's date is brought up to today on close
    bool file_locked_ = false;
    std::vector<std::uint32_t> locked_;
};

} // namespace kestrel::rt::dbf
