// One open dBASE III table: its files, position, locks, writes and memos.
#include "runtime/lib/dbf.h"

#include "platform/kernel/codepage.h"
#include "runtime/error.h"
#include "runtime/lib/numbers.h"
#include "runtime/lib/text.h"
#include "runtime/set.h"
#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>

namespace kestrel::rt::dbf {
namespace {

// Lock offsets past any real data, so locks never stand in a reader's way:
// record n locks byte kLockBase + n, the file lock takes the whole range,
// and appending takes kLockBase itself, which the file lock covers too. An
// open keeps a lock on kOpenLock, shared or exclusive as it opened.
constexpr std::uint64_t kLockBase = 1000000000;
// The file lock spans bytes 1000000000 to 1999999999, so this byte at 2000000001 lies outside it.
// Taking or dropping the file lock therefore leaves the lock that an open holds untouched.
constexpr std::uint64_t kOpenLock = 2 * kLockBase + 1;

// Only fills in the error's data. Loops that can try again hand it to retry_failed, while
// raise_error launches it at once. can_default is set either way, so the code after a raise must
// be ready to go on and answer false or an empty value.
ErrorInfo table_error(std::string_view driver, int gencode, int subcode, unsigned oscode,
                      std::string_view operation, std::string_view file,
                      std::string_view description = {}) {
    return {.gencode = gencode,
            .subcode = subcode,
            .subsystem = driver,
            .description = description,
            .operation = operation,
            .filename = file,
            .oscode = int(oscode),
            .can_default = true};
}

// Raises a table error that cannot be retried; the error block may take
// the default.
void raise_error(std::string_view driver, int gencode, int subcode, unsigned oscode,
                 std::string_view operation, std::string_view file,
                 std::string_view description = {}) {
    Ref<Error> err =
        make_error(table_error(driver, gencode, subcode, oscode, operation, file, description));
    launch_error(*err);
}

// One flag for the process, not one per table. An open that cannot get its file sets or clears it,
// a refused append lock sets it, and a successful open or append leaves it as it was.
bool g_net_err = false;

// Windows reports ERROR_SHARING_VIOLATION when another handle's share mode forbids the open. A
// missing file gives neither code, so the flag comes out false for it.
bool refused_by_holder(unsigned oscode) {
    return oscode == ERROR_SHARING_VIOLATION || oscode == ERROR_ACCESS_DENIED;
}

} // namespace

bool net_err() {
    return g_net_err;
}

void set_net_err(bool on) {
    g_net_err = on;
}

// ---------------------------------------------------------------------------
// Table

bool Table::create(std::string_view name, std::vector<Field> fields, std::string_view driver,
                   bool in_memory) {
    const std::string file = table_file_name(name);
    std::string why;
    // The structure is checked before any file is touched, so a bad field list leaves files
    // already on disk as they were.
    std::optional<Header> header = make_header(std::move(fields), &why);
    if (!header) {
        raise_error(driver, EG_CREATE, kCreateTable, 0, "DBCREATE", file, why);
        return false;
    }
    // A new table is its header, no records and the end mark. The first append writes its record
    // over that mark.
    const std::string bytes = encode_header(*header, header_date()) + kEndOfFile;
    // The memo file first, so a table with memo fields never stands without it.
    if (header->has_memo()) {
        const std::string memo = memo_file_name(file);
        std::string block(kMemoBlock, '\0');
        // Block 0 is this header block itself, so 1 is the first block that text may take.
        put32(block, 0, 1);
        block[16] = 0x03;
        // The loop tries again for as long as retry_failed answers true; err lives across the
        // attempts.
        for (Ref<Error> err; !create_storage(memo, block, in_memory);) {
            if (!retry_failed(err, table_error(driver, EG_CREATE, kCreateMemo, GetLastError(),
                                               "DBCREATE", memo)))
                return false;
        }
    }
    for (Ref<Error> err; !create_storage(file, bytes, in_memory);) {
        if (!retry_failed(err, table_error(driver, EG_CREATE, kCreateTable, GetLastError(),
                                           "DBCREATE", file)))
            return false;
    }
    return true;
}

std::unique_ptr<Table> Table::open(std::string_view name, OpenMode mode, std::string_view driver) {
    // The pointer owns the table while it is being built, so an early return destroys it. changed_
    // is still false at that point, and the destructor writes no date.
    std::unique_ptr<Table> t(new Table);
    t->file_name_ = table_file_name(name);
    t->driver_ = std::string(driver);
    t->mode_ = mode;
    unsigned error = 0;
    for (Ref<Error> err; !(t->table_ = open_storage(t->file_name_, mode, kOpenLock, &error));) {
        if (!retry_failed(
                err, table_error(driver, EG_OPEN, kOpenTable, error, "DBUSEAREA", t->file_name_))) {
            set_net_err(refused_by_holder(error));
            return nullptr;
        }
    }
    const std::uint64_t size = t->table_->size();
    // The header is read in two steps because its own length stands in bytes 8 and 9 of the
    // prefix. A failed read, or a length shorter than the prefix, empties the buffer, and
    // parse_header then refuses it as too short.
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(size, kHeaderPrefix));
    if (!bytes.empty() && !t->table_->read(0, bytes.data(), bytes.size()))
        bytes.clear();
    if (bytes.size() == kHeaderPrefix) {
        // A stated length past the end of the file is cut to the file's size. With 321 stated in a
        // file of 200 bytes, 200 are read and parse_header refuses the table, since 321 is more
        // than it was given.
        bytes.resize(std::min<std::uint64_t>(size, le16(&bytes[8])));
        if (bytes.size() < kHeaderPrefix || !t->table_->read(0, bytes.data(), bytes.size()))
            bytes.clear();
    }
    std::string why;
    std::optional<Header> header = parse_header(bytes, size, &why);
    if (!header) {
        raise_error(driver, EG_CORRUPTION, kCorruption, 0, "DBUSEAREA", t->file_name_,
                    "Corruption detected: " + why);
        return nullptr;
    }
    t->header_ = std::move(*header);
    t->code_page_ = code_page_of(t->header_.language);
    // The field list decides this, not the version byte. Without a field of type M, memo_ stays
    // null.
    if (t->header_.has_memo()) {
        const std::string memo = memo_file_name(t->file_name_);
        for (Ref<Error> err; !(t->memo_ = open_storage(memo, mode, kOpenLock, &error));) {
            if (!retry_failed(err,
                              table_error(driver, EG_OPEN, kOpenMemo, error, "DBUSEAREA", memo))) {
                set_net_err(refused_by_holder(error));
                return nullptr;
            }
        }
    }
    // record_ is empty until the first load, and get cuts fields out of it by offset, so the table
    // must be positioned before it is handed out.
    t->go_top();
    return t;
}

Table::~Table() {
    // Nothing may be raised from here; a date that cannot be written stays old.
    if (changed_ && table_ && !mode_.read_only)
        table_->write(1, header_date());
}

void Table::raise(int gencode, int subcode, unsigned oscode, std::string_view operation,
                  std::string_view file) const {
    raise_error(driver_, gencode, subcode, oscode, operation,
                file.empty() ? std::string_view(file_name_) : file);
}

bool Table::write_at(Storage& s, std::uint64_t offset, std::string_view bytes) {
    if (s.write(offset, bytes))
        return true;
    // GetLastError has to be read before any other system call can replace the code of the failed
    // write.
    raise(EG_WRITE, kWriteError, GetLastError(), "WRITE", s.name());
    return false;
}

// An exclusive table keeps its count in memory, since append is what changes it. In shared mode a
// failed read keeps the old count and raises nothing.
void Table::refresh_count() {
    if (!mode_.shared)
        return;
    std::uint8_t count[4];
    if (!table_->read(4, count, sizeof count))
        return;
    // Never past the records the file holds, whatever another writer did.
    const std::uint64_t size = table_->size();
    // With 1000 bytes, a header of 97 and records of 100, (1000 - 97) / 100 gives 9 whole records,
    // so a stored count of 12 becomes 9.
    const std::uint64_t fits =
        size > header_.header_length ? (size - header_.header_length) / header_.record_length : 0;
    header_.records = std::uint32_t(std::min<std::uint64_t>(le32(count), fits));
}

std::uint32_t Table::record_count() {
    refresh_count();
    return header_.records;
}

// The moves all come through here. A number outside 1 to the record count, 0 included, gives the
// end position: a blank record, recno_ one past the last and eof_ set. A failed read raises its
// error and then ends the same way. bof_ is left to the caller, and so is refreshing the count.
void Table::load(std::uint32_t recno) {
    if (recno >= 1 && recno <= header_.records) {
        record_.assign(header_.record_length, ' ');
        // Widened to 64 bits before multiplying: 5000000 records of 1000 bytes already pass what
        // 32 bits can hold.
        const std::uint64_t at =
            header_.header_length + std::uint64_t(recno - 1) * header_.record_length;
        if (table_->read(at, record_.data(), record_.size())) {
            recno_ = recno;
            eof_ = false;
            return;
        }
        raise(EG_READ, kReadError, GetLastError(), "READ");
    }
    record_.assign(header_.record_length, ' ');
    recno_ = header_.records + 1;
    eof_ = true;
}

// The end position counts as visible. That is what stops settle_forward when all the remaining
// records are hidden.
bool Table::visible() const {
    return eof_ || !(set(SET_DELETED).logical() && deleted());
}

// Moves forward from the current record to the first one SET DELETED lets
// through, or to the end.
void Table::settle_forward() {
    while (!visible())
        load(recno_ + 1);
}

// Moves back to the nearest record SET DELETED lets through; answers with
// Bof set (and the first visible record) when there is none.
void Table::settle_backward() {
    while (!visible()) {
        if (recno_ <= 1) {
            // go_top only looks forward, so it cannot come back into this loop. When no record is
            // visible it leaves the table at the end position.
            go_top();
            bof_ = true;
            return;
        }
        load(recno_ - 1);
    }
}

void Table::go_top() {
    refresh_count();
    load(1);
    settle_forward();
    // At the top, Bof is true only when no visible record was found, and then Eof is true as well.
    bof_ = eof_;
}

void Table::go_bottom() {
    refresh_count();
    // In an empty table this is load(0), which gives the end position.
    load(header_.records);
    settle_backward();
    bof_ = eof_;
}

// Does not settle, so a deleted record can be reached by its number even while SET DELETED hides
// it from the other moves.
void Table::go_to(std::int64_t recno) {
    refresh_count();
    load(recno < 1 || recno > header_.records ? 0 : std::uint32_t(recno));
    bof_ = header_.records == 0;
}

void Table::skip(std::int64_t n) {
    refresh_count();
    if (n == 0) {
        // A skip of 0 reads the current record again, which picks up what other writers changed.
        // bof_ keeps its value.
        load(recno_);
        return;
    }
    if (n > 0) {
        bof_ = false;
        // Hidden records cost no step: with record 3 hidden, one step from record 2 lands on 4.
        // The loop ends at the end position however large n is.
        for (; n > 0 && !eof_; --n) {
            load(recno_ + 1);
            settle_forward();
        }
        return;
    }
    eof_ = false;
    bof_ = false;
    for (; n < 0; ++n) {
        // There is nothing before record 1, so the position becomes the first visible record, with
        // Bof set after go_top has computed its own value for it.
        if (recno_ <= 1) {
            go_top();
            bof_ = true;
            return;
        }
        // From the end of a 5-record table recno_ is 6, so one step back loads record 5. The min
        // covers a recno_ left too high by a count that has just been refreshed to a smaller one.
        load(std::min(recno_ - 1, header_.records));
        settle_backward();
        if (bof_)
            return;
    }
}

// put and set_deleted pass through here before they write. At the end position the answer is false
// with no error raised, unlike the read-only and unlocked cases.
bool Table::writable(std::string_view operation) {
    if (mode_.read_only) {
        raise(EG_READONLY, kReadOnly, 0, operation);
        return false;
    }
    if (eof_)
        return false;
    if (!record_locked(recno_)) {
        raise(EG_UNLOCKED, kUnlocked, 0, operation);
        return false;
    }
    return true;
}

Value Table::get(std::size_t field) {
    if (field >= header_.fields.size())
        return Value();
    const Field& f = header_.fields[field];
    // At the end position record_ is all blanks, so a field is decoded from blanks there instead
    // of being refused.
    const std::string_view raw =
        std::string_view(record_).substr(std::size_t(f.offset), std::size_t(f.length));
    if (f.type != 'M')
        return decode_field(f, raw, code_page_);
    // The record holds only the block number, as text. Blank, zero and negative mean no memo.
    // Without the upper bound the cast would wrap, and 4294967297 would read block 1.
    const lib::ParsedNumber block = lib::val_number(lib::alltrim(raw));
    if (!block.is_integer || block.integer <= 0 || block.integer > 0xFFFFFFFF)
        return Value("");
    return Value(convert_text(read_memo(std::uint32_t(block.integer)), code_page_,
                              kernel::ansi_code_page()));
}

bool Table::put(std::size_t field, const Value& v) {
    if (field >= header_.fields.size() || !writable("FIELDPUT"))
        return false;
    const Field& f = header_.fields[field];
    std::string bytes;
    bool width_error = false;
    if (f.type == 'M') {
        if (!v.is_string()) {
            raise(EG_DATATYPE, kDataType, 0, "FIELDPUT");
            return false;
        }
        // An empty string takes no memo block: the field is blanked, and get answers "" for it.
        bytes = blanks(10);
        if (v.len() > 0) {
            // The text is stored before the record points at it. If that fails, the field still
            // leads to its old text.
            std::optional<std::uint32_t> block =
                write_memo(convert_text(v.str(), kernel::ansi_code_page(), code_page_));
            if (!block)
                return false;
            const std::string number = std::to_string(*block);
            // Right-aligned: block 57 becomes eight blanks and "57". The largest 32-bit number has
            // ten digits, so the subtraction cannot go below zero.
            bytes = blanks(10 - number.size()) + number;
        }
    } else if (!encode_field(f, v, code_page_, bytes, width_error)) {
        if (width_error)
            raise(EG_DATAWIDTH, kDataWidth, 0, "FIELDPUT");
        else
            raise(EG_DATATYPE, kDataType, 0, "FIELDPUT");
        return false;
    }
    // The field's offset already counts the deletion flag. With a header of 97 and records of 11,
    // the field at offset 1 of record 3 starts at 97 + 2 * 11 + 1 = 120.
    const std::uint64_t at = header_.header_length +
                             std::uint64_t(recno_ - 1) * header_.record_length +
                             std::uint64_t(f.offset);
    if (!write_at(*table_, at, bytes))
        return false;
    // The buffer changes only once the file has, so a failed write leaves both with the old value.
    record_.replace(std::size_t(f.offset), bytes.size(), bytes);
    changed_ = true;
    return true;
}

// The date fills bytes 1 to 3 of the file and the count bytes 4 to 7, so one write covers both.
// Index 3 in this string is therefore byte 4 of the file.
bool Table::write_count(std::uint32_t count) {
    std::string bytes = header_date() + std::string(4, '\0');
    put32(bytes, 3, count);
    return write_at(*table_, 1, bytes);
}

bool Table::append() {
    if (mode_.read_only) {
        raise(EG_READONLY, kReadOnly, 0, "DBAPPEND");
        return false;
    }
    const bool needs_lock = mode_.shared && !file_locked_;
    if (mode_.shared)
        unlock();
    if (needs_lock) {
        for (Ref<Error> err; !lock_range(kLockBase, 1, true);) {
            if (!retry_failed(err, table_error(driver_, EG_APPENDLOCK, kAppendLock, 0, "DBAPPEND",
                                               file_name_))) {
                set_net_err(true);
                return false;
            }
        }
    }
    // Other stations may have appended during a wait for the lock, and a stale count would put
    // this record on top of one of theirs.
    refresh_count();
    const std::uint32_t recno = header_.records + 1;
    std::string record = blanks(header_.record_length);
    // The record and the end mark first, then the count: a writer killed
    // between the two leaves a table whose header still agrees with the
    // records it counts.
    const std::uint64_t at =
        header_.header_length + std::uint64_t(header_.records) * header_.record_length;
    bool ok = write_at(*table_, at, record + kEndOfFile) && write_count(recno);
    if (ok) {
        header_.records = recno;
        // A refusal here does not undo the append. The record is then missing from locked_, and
        // put raises the unlocked error until lock_record succeeds.
        if (mode_.shared && !file_locked_ && lock_range(kLockBase + recno, 1, true))
            locked_.push_back(recno);
    }
    if (needs_lock)
        unlock_range(kLockBase, 1);
    if (!ok)
        return false;
    record_ = std::move(record);
    recno_ = recno;
    bof_ = eof_ = false;
    changed_ = true;
    return true;
}

// Writes just the flag byte that starts the record. The position stays even if SET DELETED now
// hides this record; later moves pass over it.
bool Table::set_deleted(bool deleted) {
    if (!writable(deleted ? "DBDELETE" : "DBRECALL"))
        return false;
    const std::string flag(1, deleted ? '*' : ' ');
    const std::uint64_t at =
        header_.header_length + std::uint64_t(recno_ - 1) * header_.record_length;
    if (!write_at(*table_, at, flag))
        return false;
    record_[0] = flag[0];
    changed_ = true;
    return true;
}

void Table::commit() {
    if (mode_.read_only)
        return;
    table_->flush();
    if (memo_)
        memo_->flush();
}

bool Table::lock_range(std::uint64_t offset, std::uint64_t length, bool exclusive) const {
    return table_->lock(offset, length, exclusive);
}

void Table::unlock_range(std::uint64_t offset, std::uint64_t length) const {
    table_->unlock(offset, length);
}

bool Table::record_locked(std::uint32_t recno) const {
    return !mode_.shared || file_locked_ ||
           std::find(locked_.begin(), locked_.end(), recno) != locked_.end();
}

// With release_others the old locks go first, so they are lost even when the new one is refused. A
// record already held is not locked again, which keeps locked_ free of duplicates.
bool Table::lock_record(std::uint32_t recno, bool release_others) {
    if (!mode_.shared || file_locked_)
        return true;
    if (release_others)
        unlock();
    if (record_locked(recno))
        return true;
    refresh_count();
    if (recno < 1 || recno > header_.records || !lock_range(kLockBase + recno, 1, true))
        return false;
    locked_.push_back(recno);
    // What another writer left before the lock was taken.
    if (recno == recno_)
        load(recno_);
    return true;
}

bool Table::lock_file() {
    if (!mode_.shared || file_locked_)
        return true;
    // The record locks lie inside the range asked for next, so they are given up first. They stay
    // released if the file lock is refused.
    unlock();
    if (!lock_range(kLockBase, kLockBase, true))
        return false;
    file_locked_ = true;
    refresh_count();
    // Another writer may have changed the current record before the lock was granted. The end
    // position is left alone.
    if (!eof_)
        load(recno_);
    return true;
}

// A record number drops that lock only and leaves a file lock in place; 0 drops both kinds.
void Table::unlock(std::uint32_t recno) {
    if (!mode_.shared)
        return;
    if (recno == 0 && file_locked_) {
        unlock_range(kLockBase, kLockBase);
        file_locked_ = false;
    }
    for (auto it = locked_.begin(); it != locked_.end();) {
        if (recno == 0 || *it == recno) {
            unlock_range(kLockBase + *it, 1);
            it = locked_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------
// Memo blocks: text ends with two end-of-file bytes and fills whole blocks;
// block 0 holds the number of the next free block. New text always goes to
// the end, so a block another record points at is never overwritten.

std::string Table::read_memo(std::uint32_t block) {
    if (!memo_)
        return {};
    const std::uint64_t size = memo_->size();
    const std::uint64_t start = std::uint64_t(block) * kMemoBlock;
    // A block number past the end of the memo file counts as corruption, not as an empty memo.
    if (start >= size) {
        raise(EG_CORRUPTION, kCorruption, 0, "READ", memo_->name());
        return {};
    }
    std::string text;
    char chunk[kMemoBlock];
    for (std::uint64_t at = start; at < size; at += kMemoBlock) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kMemoBlock, size - at));
        if (!memo_->read(at, chunk, n)) {
            raise(EG_READ, kReadError, GetLastError(), "READ", memo_->name());
            return {};
        }
        // The end mark may straddle two blocks.
        const std::size_t from = text.empty() ? 0 : text.size() - 1;
        text.append(chunk, n);
        // The search starts one byte back in the old text, so a mark whose first byte ends one
        // block and whose second begins the next is found.
        const std::size_t end = text.find("\x1A\x1A", from);
        if (end != std::string::npos) {
            text.resize(end);
            return text;
        }
    }
    // A memo that runs to the end of the file without its mark.
    while (!text.empty() && (text.back() == kEndOfFile || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::optional<std::uint32_t> Table::write_memo(std::string_view text) {
    if (!memo_)
        return std::nullopt;
    // Writers in other processes allocate blocks too.
    const bool shared = mode_.shared;
    if (shared)
        memo_->lock(kLockBase, 1, true, true);
    std::optional<std::uint32_t> result;
    std::uint8_t next[4];
    if (memo_->read(0, next, sizeof next)) {
        // Never below the blocks the file already has, whatever the header says.
        const std::uint64_t used = (memo_->size() + kMemoBlock - 1) / kMemoBlock;
        // If the header says 4 but the file already has 6 blocks, the text goes to block 6. The 1
        // keeps block 0 for the header.
        const std::uint64_t block = std::max<std::uint64_t>({le32(next), used, 1});
        std::string bytes = std::string(text) + "\x1A\x1A";
        // Rounds up to whole blocks, mark included: a text one byte short of a block becomes one
        // byte too long with its two marks and takes two blocks.
        bytes.resize((bytes.size() + kMemoBlock - 1) / kMemoBlock * kMemoBlock, '\0');
        const std::uint64_t after = block + bytes.size() / kMemoBlock;
        // The next free number has to fit the header's four bytes. This is tested before anything
        // is written.
        if (after <= 0xFFFFFFFF) {
            std::string header(4, '\0');
            put32(header, 0, std::uint32_t(after));
            // Text first, then the header. If only the text gets written, the next call still
            // passes over it, because it also counts the blocks in the file.
            if (write_at(*memo_, block * kMemoBlock, bytes) && write_at(*memo_, 0, header))
                result = std::uint32_t(block);
        } else {
            raise(EG_WRITE, kWriteError, 0, "WRITE", memo_->name());
        }
    } else {
        raise(EG_READ, kReadError, GetLastError(), "READ", memo_->name());
    }
    if (shared)
        memo_->unlock(kLockBase, 1);
    return result;
}

} // namespace kestrel::rt::dbf
