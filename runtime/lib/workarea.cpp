// Work areas and the table drivers by name.
#include "runtime/lib/workarea.h"

#include "runtime/error.h"
#include "runtime/lib/text.h"
#include "runtime/set.h"

#include <algorithm>
#include <array>
#include <memory>

namespace kestrel::rt::db {
namespace {

// Subcodes of the work area commands' own errors.
constexpr int kDupAlias = 1011;
constexpr int kBadStructure = 1014;
constexpr int kBadDriver = 1015;
constexpr int kNoTable = 2001;
constexpr int kNoAlias = 1002;

// An area is in use exactly while table is set; the alias is set and cleared together with it.
struct Area {
    std::unique_ptr<dbf::Table> table;
    std::string alias;
};

// The state shared by all the functions here. current stays within 1 to kMaxAreas, since every
// assignment to it is checked first or is the constant 1; slot(0) therefore never answers nullptr.
struct Areas {
    std::array<Area, kMaxAreas + 1> slots; // slot 0 unused: areas count from 1
    int current = 1;
    std::string default_driver = "DBFNTX";
};

Areas& areas() {
    static Areas a;
    return a;
}

// The names must be upper case, as known_driver() upper-cases what it looks for and compares
// exactly.
const std::vector<std::string>& drivers() {
    static const std::vector<std::string> names{"DBFNTX", "DBF", std::string(kArrayDriver)};
    return names;
}

bool known_driver(std::string_view name) {
    const std::string wanted = lib::upper(name);
    return std::find(drivers().begin(), drivers().end(), wanted) != drivers().end();
}

// Maps an area number to its slot, with 0 standing for the selected area. A number out of range
// gives nullptr, which callers passing an outside number must check.
Area* slot(int area) {
    if (area == 0)
        area = areas().current;
    return area >= 1 && area <= kMaxAreas ? &areas().slots[std::size_t(area)] : nullptr;
}

// 0 is free to mean "all taken" because areas count from 1.
int lowest_free() {
    for (int n = 1; n <= kMaxAreas; ++n) {
        if (!areas().slots[std::size_t(n)].table)
            return n;
    }
    return 0;
}

// Builds and launches the error but decides no result; callers return their own false or nullptr
// afterwards.
void raise_command_error(int gencode, int subcode, std::string_view operation,
                         std::string_view subsystem = "DBCMD", std::string_view description = {}) {
    Ref<Error> err = make_error({.gencode = gencode,
                                 .subcode = subcode,
                                 .subsystem = subsystem,
                                 .description = description,
                                 .operation = operation,
                                 .can_default = true});
    launch_error(*err);
}

// The alias a file opens under by default: its base name, upper case.
std::string default_alias(std::string_view file) {
    // The directory is cut off first, so dots in folder names do not matter. The base then ends at
    // its first dot: "data.old\cust.v1.dbf" gives "CUST".
    const std::size_t slash = file.find_last_of("\\/:");
    std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    base = base.substr(0, base.find('.'));
    return lib::upper(base);
}

} // namespace

std::vector<std::string> rdd_list() {
    return drivers();
}

const std::string& rdd_default() {
    return areas().default_driver;
}

std::string rdd_set_default(std::string_view name) {
    std::string old = areas().default_driver;
    // An unknown name is ignored, so the default always names a listed driver.
    if (known_driver(name))
        areas().default_driver = lib::upper(name);
    return old;
}

bool use_area(const UseOptions& options) {
    dbf::set_net_err(false);
    const std::string driver = options.driver.empty() ? rdd_default() : lib::upper(options.driver);
    // Checked before anything is closed or selected, so a bad driver name leaves the current table
    // open.
    if (!known_driver(driver)) {
        raise_command_error(EG_ARG, kBadDriver, "DBUSEAREA");
        return false;
    }
    if (options.new_area) {
        const int free = lowest_free();
        if (free == 0) {
            raise_command_error(EG_LIMIT, kNoTable, "DBUSEAREA");
            return false;
        }
        // The new area is selected before the open is tried, and stays selected if a later step
        // fails.
        areas().current = free;
    } else {
        // Closing comes before the alias check, so a table can be reopened in its area under the
        // same alias.
        close_area();
    }
    // Both choices become a string_view, and the one from default_alias() points into a temporary.
    // It lives until the end of this statement, long enough for the trimmed, upper-cased copy; a
    // string_view variable holding it would dangle.
    const std::string alias = lib::upper(lib::alltrim(
        options.alias.empty() ? default_alias(options.name) : std::string_view(options.alias)));
    if (area_of(alias) != 0) {
        raise_command_error(EG_DUPALIAS, kDupAlias, "DBUSEAREA");
        return false;
    }
    dbf::OpenMode mode;
    mode.shared = options.shared.value_or(!set(SET_EXCLUSIVE).logical());
    mode.read_only = options.read_only;
    mode.in_memory = driver == kArrayDriver;
    std::unique_ptr<dbf::Table> t = dbf::Table::open(options.name, mode, driver);
    // No error is raised here; the area simply stays without a table or alias.
    if (!t)
        return false;
    // The slot is filled after a successful open, so a failed one never leaves an alias behind.
    Area& a = *slot(0);
    a.table = std::move(t);
    a.alias = alias;
    return true;
}

bool create(std::string_view name, const Value& structure, std::string_view driver) {
    const std::string d = driver.empty() ? rdd_default() : lib::upper(driver);
    if (!known_driver(d)) {
        raise_command_error(EG_ARG, kBadDriver, "DBCREATE");
        return false;
    }
    std::string why;
    // On failure the reason lands in why and becomes the error's description.
    std::optional<std::vector<dbf::Field>> fields = dbf::fields_from_structure(structure, &why);
    if (!fields) {
        raise_command_error(EG_ARG, kBadStructure, "DBCREATE", "DBCMD", why);
        return false;
    }
    return dbf::Table::create(name, std::move(*fields), d, d == kArrayDriver);
}

// Empties the selected area but keeps it selected. Calling it on an empty area does nothing.
void close_area() {
    Area& a = *slot(0);
    a.table.reset();
    a.alias.clear();
}

void close_all() {
    for (Area& a : areas().slots) {
        a.table.reset();
        a.alias.clear();
    }
    // Selection returns to the first area, as in a fresh start; the default driver is kept.
    areas().current = 1;
}

int selected() {
    return areas().current;
}

int area_of(std::string_view alias) {
    const std::string wanted = lib::upper(lib::alltrim(alias));
    // A blank alias never matches, even if an open table's alias is empty.
    if (wanted.empty())
        return 0;
    for (int n = 1; n <= kMaxAreas; ++n) {
        const Area& a = areas().slots[std::size_t(n)];
        if (a.table && a.alias == wanted)
            return n;
    }
    return 0;
}

bool select_area(int area) {
    // With every area taken lowest_free() answers 0, which the range check below rejects, leaving
    // the selection unchanged.
    if (area == 0)
        area = lowest_free();
    if (area < 1 || area > kMaxAreas)
        return false;
    areas().current = area;
    return true;
}

bool select_area(std::string_view alias) {
    const int area = area_of(alias);
    if (area == 0) {
        // The alias that was not found is passed as the operation, so the error shows which name
        // failed.
        raise_command_error(EG_NOALIAS, kNoAlias, alias, "BASE");
        return false;
    }
    areas().current = area;
    return true;
}

dbf::Table* table(int area) {
    Area* a = slot(area);
    return a ? a->table.get() : nullptr;
}

// An empty area and a number out of range both answer an empty string.
std::string alias(int area) {
    Area* a = slot(area);
    return a && a->table ? a->alias : std::string();
}

std::string rdd_name(int area) {
    dbf::Table* t = table(area);
    return t ? t->driver() : std::string();
}

dbf::Table* table_for(std::string_view operation) {
    dbf::Table* t = table();
    if (!t)
        raise_command_error(EG_NOTABLE, kNoTable, operation);
    return t;
}

} // namespace kestrel::rt::db
