// The dBASE III table format: the header with its field descriptors, each
// field's bytes as a value and back, and the names of a table's files.
// Nothing here touches a file.
#pragma once

#include "runtime/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::rt::dbf {

constexpr std::size_t kHeaderPrefix = 32; // the header's fixed part
constexpr char kEndOfFile = '\x1A';
constexpr std::uint64_t kMemoBlock = 512;

// Little-endian fields of the header.
std::uint32_t le32(const std::uint8_t* p);
std::uint16_t le16(const std::uint8_t* p);
void put32(std::string& s, std::size_t at, std::uint32_t v);

std::string blanks(std::size_t n);
// Text between two single-byte code pages; 0 on either side keeps it as is.
std::string convert_text(std::string_view bytes, unsigned from, unsigned to);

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
// `date` is the three last-update bytes (header_date() for today).
std::string encode_header(const Header& h, std::string_view date);
// Today as the header's last-update bytes: years since 1900, month, day.
std::string header_date();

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

} // namespace kestrel::rt::dbf
