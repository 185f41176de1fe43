// Work areas: the numbered slots (1 to 255) a program opens tables in, the
// selected one, aliases, and the table drivers by name. The xBase table
// functions (dbUseArea, Select, RecNo, FieldGet, ...) are these calls by
// name; an operation on an area with no table raises EG_NOTABLE and answers
// an empty value.
#pragma once

#include "runtime/lib/dbf.h"
#include "runtime/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::rt::db {

constexpr int kMaxAreas = 255;
constexpr std::string_view kArrayDriver = "ARRAYRDD";

// The drivers RddList() names: "DBFNTX", the default; "DBF", the same
// dBASE III tables under their plain name; and "ARRAYRDD", tables of the
// same layout held in memory by name for the life of the process (dbCreate
// makes one, dbUseArea opens it in any number of areas, no file is
// written). No index orders are kept.
std::vector<std::string> rdd_list();
const std::string& rdd_default();
// Answers the previous default; an unknown name changes nothing.
std::string rdd_set_default(std::string_view name);

struct UseOptions {
    bool new_area = false;
    std::string driver; // empty: the default driver
    std::string name;
    std::string alias;          // empty: the file's base name
    std::optional<bool> shared; // unset: the opposite of SET EXCLUSIVE
    bool read_only = false;
};
// dbUseArea(): closes the selected area's table (or selects the lowest free
// area first with new_area) and opens the table there. NetErr() is cleared
// first and set when another holder refused the open.
bool use_area(const UseOptions& options);
bool create(std::string_view name, const Value& structure, std::string_view driver = {});
void close_area();
void close_all();

int selected();
// The area of an alias, 0 when no open area has it (case ignored).
int area_of(std::string_view alias);
// dbSelectArea(): 0 picks the lowest free area; false for a number out of
// range. An unknown alias raises EG_NOALIAS.
bool select_area(int area);
bool select_area(std::string_view alias);

// The table in an area (0: the selected one), or nullptr.
dbf::Table* table(int area = 0);
std::string alias(int area = 0);
std::string rdd_name(int area = 0);

// The selected area's table, or nullptr after raising EG_NOTABLE for
// `operation`.
dbf::Table* table_for(std::string_view operation);

} // namespace kestrel::rt::db
