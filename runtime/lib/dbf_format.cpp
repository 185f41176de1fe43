// The dBASE III table format: header, field descriptors, field values.
#include "runtime/lib/dbf_format.h"

#include "platform/kernel/codepage.h"
#include "runtime/lib/dates.h"
#include "runtime/lib/numbers.h"
#include "runtime/lib/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace kestrel::rt::dbf {
namespace {

// Turns dBASE III bytes into headers and values and back, without touching a file itself. When a
// table is read, parse_header checks the bytes and gives each field its offset, by which
// decode_field is later handed its slice of a record. When one is made, fields_from_structure
// takes the program's array, make_header checks and completes the fields, and encode_header lays
// them out. Both ways share check_field, so they agree on lengths. Offsets count from the deletion
// flag, which puts the first field at 1. Text passes through convert_text, where code page 0 means
// no conversion.
constexpr std::size_t kDescriptor = 32; // one field's descriptor
constexpr std::uint8_t kTerminator = 0x0D;

bool ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// A name may have ten characters because its place in the descriptor is 11 bytes and encode_header
// leaves the last one zero. Only make_header asks this; parse_header accepts any name that is not
// empty.
bool valid_field_name(std::string_view name) {
    if (name.empty() || name.size() > 10 || !ascii_letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; });
}

// Checks one field's type, length and decimals; fixes the lengths that
// the type decides. Empty when it is fine, else why not.
std::string check_field(Field& f) {
    switch (f.type) {
    case 'C':
        // The record length is a 16-bit number and the deletion flag takes one byte of it, which
        // leaves 65534.
        if (f.length < 1 || f.length > 65535 - 1)
            return "bad length for character field " + f.name;
        f.decimals = 0;
        return {};
    case 'N':
        // Decimals need room for the point and one digit before it: a length of 5 allows 3
        // decimals, as in 9.999, but not 4.
        if (f.length < 1 || f.length > 20 || f.decimals < 0 || f.decimals > 15 ||
            (f.decimals > 0 && f.decimals >= f.length - 1))
            return "bad length or decimals for numeric field " + f.name;
        return {};
    // The lengths of D, L and M are set here, not tested, so a caller that cares what was stored
    // must look at it before this runs.
    case 'D':
        f.length = 8;
        f.decimals = 0;
        return {};
    case 'L':
        f.length = 1;
        f.decimals = 0;
        return {};
    case 'M':
        f.length = 10;
        f.decimals = 0;
        return {};
    default:
        return "bad type for field " + f.name;
    }
}

std::tm local_now() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

} // namespace

// Put together byte by byte, so neither the alignment of p nor the host's byte order matters. The
// casts come before the shifts because a high top byte would not fit a signed int.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// Overwrites four bytes in place, lowest first, so s must already reach at + 4. The value 258 is
// stored as 02 01 00 00.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Goes through UTF-16, so the result can differ in length from the input. A caller with a fixed
// width has to fit the text afterwards.
std::string convert_text(std::string_view bytes, unsigned from, unsigned to) {
    if (from == 0 || to == 0 || from == to || bytes.empty())
        return std::string(bytes);
    return kernel::from_utf16(kernel::to_utf16(bytes, from), to);
}

// Three raw bytes, not text: tm_year counts from 1900, so 2024 gives 124, and tm_mon counts from
// 0, hence the + 1.
std::string header_date() {
    const std::tm now = local_now();
    return {char(std::clamp(now.tm_year, 0, 255)), char(now.tm_mon + 1), char(now.tm_mday)};
}

bool Header::has_memo() const {
    return std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.type == 'M'; });
}

// bytes has to cover the whole header, while file_size is that of the entire file and serves to
// check the record count.
std::optional<Header> parse_header(std::span<const std::uint8_t> bytes, std::uint64_t file_size,
                                   std::string* why) {
    auto fail = [&](const char* text) -> std::optional<Header> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (bytes.size() < kHeaderPrefix || file_size < kHeaderPrefix)
        return fail("shorter than a table header");
    Header h;
    h.version = bytes[0];
    if (h.version != 0x03 && h.version != 0x83)
        return fail("not a dBASE III table");
    h.records = le32(&bytes[4]);
    h.header_length = le16(&bytes[8]);
    h.record_length = le16(&bytes[10]);
    h.language = bytes[29];
    if (h.header_length < kHeaderPrefix + kDescriptor + 1)
        return fail("header too short for one field");
    // Keeps each index in the field loop inside bytes, and keeps the subtraction from file_size
    // further down from wrapping.
    if (h.header_length > file_size || h.header_length > bytes.size())
        return fail("header runs past the end of the file");
    std::size_t at = kHeaderPrefix;
    int offset = 1;
    while (at < h.header_length && bytes[at] != kTerminator) {
        if (at + kDescriptor > h.header_length)
            return fail("field list runs past the header");
        const std::uint8_t* d = &bytes[at];
        Field f;
        const auto* name = reinterpret_cast<const char*>(d);
        // A stored name may fill all 11 bytes without a zero, so the length is bounded here.
        f.name = std::string(name, strnlen(name, 11));
        f.type = char(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        // F fields are treated as N from here on, so the rest of the code knows one numeric type.
        if (f.type == 'F')
            f.type = 'N';
        // Character fields past 255 keep the high byte of their length in
        // the decimals.
        if (f.type == 'C')
            f.length += 256 * f.decimals;
        f.name = upper(f.name);
        // check_field has already replaced the lengths of D, L and M, so the stored byte is
        // compared instead. Otherwise a date stored with length 6 would pass as 8.
        if (f.name.empty() || !check_field(f).empty() || (f.type == 'D' && d[16] != 8) ||
            (f.type == 'L' && d[16] != 1) || (f.type == 'M' && d[16] != 10))
            return fail("bad field descriptor");
        f.offset = offset;
        offset += f.length;
        h.fields.push_back(std::move(f));
        at += kDescriptor;
    }
    // The loop ends on the end mark or by using up the header; only the first is a complete field
    // list.
    if (at >= h.header_length)
        return fail("field list has no end mark");
    if (h.fields.empty())
        return fail("table without fields");
    // offset started at 1 for the deletion flag, so it now equals the record size: a C of 10 and
    // an N of 8 give 19.
    if (offset != h.record_length)
        return fail("record length disagrees with the fields");
    // Multiplied in 64 bits so a huge count cannot wrap and pass. Bytes beyond the counted
    // records, such as the end mark or a partial record, are accepted.
    const std::uint64_t data = std::uint64_t(h.records) * h.record_length;
    if (data > file_size - h.header_length)
        return fail("fewer records than the header counts");
    return h;
}

std::optional<Header> make_header(std::vector<Field> fields, std::string* why) {
    Header h;
    int offset = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        // Names are trimmed and put in upper case before the comparison below, so "Name" and
        // "NAME" count as the same field.
        f.name = upper(lib::alltrim(f.name));
        f.type = lib::upper_char(f.type);
        std::string problem =
            valid_field_name(f.name) ? check_field(f) : "bad field name " + f.name;
        for (std::size_t j = 0; problem.empty() && j < i; ++j) {
            if (fields[j].name == f.name)
                problem = "field name twice: " + f.name;
        }
        if (!problem.empty()) {
            if (why)
                *why = problem;
            return std::nullopt;
        }
        f.offset = offset;
        offset += f.length;
    }
    // Both sizes are stored in 16 bits. They are compared while still in wider types, since the
    // casts below would cut them silently.
    const std::size_t header_length = kHeaderPrefix + kDescriptor * fields.size() + 1;
    if (fields.empty() || offset > 65535 || header_length > 65535) {
        if (why)
            *why = fields.empty() ? "no fields" : "record too long";
        return std::nullopt;
    }
    h.fields = std::move(fields);
    // has_memo looks at h.fields, so the fields have to be moved in first.
    h.version = h.has_memo() ? 0x83 : 0x03;
    h.header_length = std::uint16_t(header_length);
    h.record_length = std::uint16_t(offset);
    // A system code page that the list does not have gives 0, which code_page_of later reads as no
    // conversion.
    h.language = language_of(kernel::ansi_code_page());
    return h;
}

std::string encode_header(const Header& h, std::string_view date) {
    std::string out(h.header_length, '\0');
    out[0] = char(h.version);
    // date needs at least three bytes. A shorter one would shrink the string and shift all that
    // follows.
    out.replace(1, 3, date.substr(0, 3));
    put32(out, 4, h.records);
    out[8] = char(h.header_length & 0xFF);
    out[9] = char(h.header_length >> 8);
    out[10] = char(h.record_length & 0xFF);
    out[11] = char(h.record_length >> 8);
    out[29] = char(h.language);
    std::size_t at = kHeaderPrefix;
    for (const Field& f : h.fields) {
        std::memcpy(&out[at], f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        out[at + 11] = f.type;
        out[at + 16] = char(f.length & 0xFF);
        // A character field of 300 is stored as 44 here and 1 in the byte after it, and
        // parse_header adds them up again as 44 + 256 * 1.
        out[at + 17] = char(f.type == 'C' ? f.length >> 8 : f.decimals);
        at += kDescriptor;
    }
    out[at] = char(kTerminator);
    return out;
}

namespace {

struct CodePageByte {
    std::uint8_t language;
    unsigned code_page;
};
// The first entry for a code page is the byte new tables get.
constexpr CodePageByte kCodePages[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x57, 1252}, {0x64, 852},  {0x65, 866},
    {0x26, 866},  {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},  {0xC8, 1250},
    {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0x7D, 1255}, {0x7E, 1256},
};

} // namespace

// An unknown byte and a page the system does not support both give 0, and the table's text is then
// passed through unchanged.
unsigned code_page_of(std::uint8_t language) {
    for (const CodePageByte& c : kCodePages) {
        if (c.language == language)
            return kernel::code_page_supported(c.code_page) ? c.code_page : 0;
    }
    return 0;
}

// Takes the first match, so 1252 gives 0x03 and not 0x57, and 866 gives 0x65 and not 0x26.
std::uint8_t language_of(unsigned code_page) {
    for (const CodePageByte& c : kCodePages) {
        if (c.code_page == code_page)
            return c.language;
    }
    return 0;
}

Value decode_field(const Field& f, std::string_view raw, unsigned table_cp) {
    switch (f.type) {
    case 'C':
        return Value(convert_text(raw, table_cp, kernel::ansi_code_page()));
    case 'N': {
        const lib::ParsedNumber n = lib::val_number(lib::alltrim(raw));
        // Whole numbers stay integers and are not rounded through a double. One with a fraction in
        // a field without decimals falls through and is shown with none.
        if (f.decimals == 0 && n.is_integer)
            return Value::integer(n.integer, f.length);
        const double d = n.is_integer ? double(n.integer) : n.real;
        if (f.decimals == 0)
            return Value::number(d, f.length, 0);
        // The width passed on is that of the whole part: length 8 with 2 decimals leaves 8 - 2 - 1
        // = 5.
        return Value::number(d, std::max(1, f.length - f.decimals - 1), f.decimals);
    }
    case 'D':
        return Value::date(std::int32_t(lib::stod(raw)));
    case 'L':
        // strchr also matches the zero that ends its list, so a zero byte in the field needs the
        // last test to come out false.
        return Value(!raw.empty() && std::strchr("TtYy", raw[0]) != nullptr && raw[0] != '\0');
    default:
        return Value(lib::alltrim(raw));
    }
}

namespace {

// False with width_error unset means the value has the wrong type for the field. Memo fields end
// in the default case, since Table::put stores their text itself.
bool encode_value(const Field& f, const Value& v, unsigned table_cp, std::string& out,
                  bool& width_error) {
    const auto size = std::size_t(f.length);
    switch (f.type) {
    case 'C': {
        if (!v.is_string())
            return false;
        // Converted before it is fitted, because the width counts bytes in the table's code page.
        // Longer text is cut without an error, shorter text padded with blanks.
        out = convert_text(v.str(), kernel::ansi_code_page(), table_cp);
        out.resize(size, ' ');
        return true;
    }
    case 'N': {
        if (!v.is_number())
            return false;
        // Infinity and NaN have no digits to store and are reported as a width error.
        if (!std::isfinite(v.as_double())) {
            width_error = true;
            return false;
        }
        // An integer is formatted as one when no decimals are wanted, since a double cannot hold
        // every large 64-bit value exactly.
        const lib::FixedDigits digits = v.is_int() && f.decimals == 0
                                            ? lib::fixed_digits(v.as_int(), 0)
                                            : lib::fixed_digits(v.as_double(), f.decimals);
        // check_field leaves room for "0." and the decimals, so it is a minus sign that can make
        // such a number too long: -0.50 in a field of length 4 is stored as -.50.
        std::string text = lib::fixed_text(digits);
        // ".5" where "0.5" does not fit, as Str() does.
        if (text.size() > size && digits.int_digits == "0" && f.decimals > 0)
            text.erase(text.find('0'), 1);
        if (text.size() > size) {
            width_error = true;
            return false;
        }
        out = blanks(size - text.size()) + text;
        return true;
    }
    case 'D':
        if (!v.is_date())
            return false;
        out = lib::dtos(v.julian());
        return true;
    case 'L':
        if (!v.is_logical())
            return false;
        out = v.logical() ? "T" : "F";
        return true;
    default:
        return false;
    }
}

} // namespace

bool encode_field(const Field& f, const Value& v, unsigned table_cp, std::string& out,
                  bool& width_error) {
    width_error = false;
    if (!encode_value(f, v, table_cp, out, width_error))
        return false;
    // Whatever a value's text, it never reaches into the next field.
    if (out.size() != std::size_t(f.length)) {
        // Text that is too short is refused as well, since it would leave old bytes at the end of
        // the field.
        width_error = true;
        return false;
    }
    return true;
}

// Builds rows in the shape that fields_from_structure reads, so the structure of one table can be
// used to create another.
Value structure_array(const std::vector<Field>& fields) {
    Value out = Value::array();
    for (const Field& f : fields) {
        out.array_ptr()->push_back(
            Value::array({Value(f.name), Value(std::string(1, f.type)), Value::integer(f.length, 3),
                          Value::integer(f.decimals, 3)}));
    }
    return out;
}

// Checks only the shape of the rows. Names, types and ranges are left to make_header, and a row
// may omit its decimals, which then count as 0.
std::optional<std::vector<Field>> fields_from_structure(const Value& structure, std::string* why) {
    const Array* rows = structure.array_ptr();
    if (!rows) {
        if (why)
            *why = "the structure is not an array";
        return std::nullopt;
    }
    std::vector<Field> fields;
    for (const Value& row : *rows) {
        const Array* r = row.array_ptr();
        if (!r || r->size() < 3 || !(*r)[0].is_string() || !(*r)[1].is_string() ||
            (*r)[1].str().empty() || !(*r)[2].is_number()) {
            if (why)
                *why = "a structure row is not {name, type, length, decimals}";
            return std::nullopt;
        }
        Field f;
        f.name = std::string((*r)[0].str());
        f.type = (*r)[1].str()[0];
        // Clamped before the cast to int so a huge number cannot wrap into a valid one: 5000000
        // becomes 1048576 and -7 becomes -1, and check_field refuses both for C and N fields.
        f.length = int(std::clamp<std::int64_t>((*r)[2].as_int(), -1, 1 << 20));
        f.decimals =
            r->size() > 3 ? int(std::clamp<std::int64_t>((*r)[3].as_int(), -1, 1 << 20)) : 0;
        fields.push_back(std::move(f));
    }
    return fields;
}

std::string table_file_name(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/:");
    const std::size_t dot = name.find_last_of('.');
    // A dot counts only after the last separator: "old.dir\cust" still gets ".dbf", while
    // "cust.dat" is kept as it is.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        return std::string(name);
    return std::string(name) + ".dbf";
}

std::string memo_file_name(std::string_view table_file) {
    const std::size_t slash = table_file.find_last_of("\\/:");
    std::size_t dot = table_file.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        dot = table_file.size();
    const std::string_view ext = table_file.substr(dot);
    // The first letter of the extension decides the case, so CUST.DBF goes with CUST.DBT and
    // cust.dbf with cust.dbt. A name without an extension gets the lower-case one.
    const bool shouting = ext.size() > 1 && ext[1] >= 'A' && ext[1] <= 'Z';
    return std::string(table_file.substr(0, dot)) + (shouting ? ".DBT" : ".dbt");
}

} // namespace kestrel::rt::dbf
