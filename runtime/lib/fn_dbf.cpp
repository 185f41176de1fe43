// The table and work area functions.
#include "runtime/function.h"
#include "runtime/lib/dbf.h"
#include "runtime/lib/text.h"
#include "runtime/lib/workarea.h"

#include <cstdint>

namespace kestrel::rt {
namespace {

using db::table;
using db::table_for;

// Lets optional names such as driver and alias be left out: anything but a string reads as empty
// text.
std::string text_arg(const Value& v) {
    return v.is_string() ? std::string(v.str()) : std::string();
}

// A 1-based field position of the selected table, or -1.
std::int64_t field_index(const Value& position) {
    const dbf::Table* t = table();
    if (!t || !position.is_number())
        return -1;
    const std::int64_t n = position.as_int();
    // The lower bound is tested before the cast, so a negative number never turns into a large
    // unsigned one. With 3 fields, 3 gives 2, while 0 and 4 give -1. Any result of 0 or more also
    // tells the caller that a table is open.
    return n >= 1 && std::uint64_t(n) <= t->fields().size() ? n - 1 : -1;
}

// Creates the table first and opens it only when the fourth argument is logical. In that case the
// result is that of the opening, so false can also mean that the table was created but not opened.
Value fn_dbcreate(Args a) {
    if (!a[0].is_string())
        return Value(false);
    if (!db::create(a[0].str(), a[1], text_arg(a[2])))
        return Value(false);
    // dbCreate(..., lNew, cAlias) also opens it, in a new area or this one.
    if (!a[3].is_logical())
        return Value(true);
    // The driver given for creation is used for opening too; sharing and read-only keep the
    // defaults of UseOptions.
    db::UseOptions use;
    use.new_area = a[3].logical();
    use.driver = text_arg(a[2]);
    use.name = std::string(a[0].str());
    use.alias = text_arg(a[4]);
    return Value(db::use_area(use));
}

Value fn_dbusearea(Args a) {
    db::UseOptions use;
    use.new_area = a[0].logical();
    use.driver = text_arg(a[1]);
    use.name = text_arg(a[2]);
    use.alias = text_arg(a[3]);
    // Only a logical argument replaces the default of UseOptions, so leaving it out differs from
    // passing .F. where that default is true.
    if (a[4].is_logical())
        use.shared = a[4].logical();
    use.read_only = a[5].logical();
    return Value(db::use_area(use));
}

// A string selects by text and a number by area number. Any other argument leaves the selection
// alone, and the result is NIL in each case.
Value fn_dbselectarea(Args a) {
    if (a[0].is_string())
        db::select_area(a[0].str());
    else if (a[0].is_number())
        db::select_area(int(a[0].as_int()));
    return Value();
}

// A string asks for the area of that name without selecting it; anything else answers the selected
// area.
Value fn_select(Args a) {
    if (a[0].is_string())
        return Value::integer(db::area_of(a[0].str()));
    return Value::integer(db::selected());
}

Value fn_alias(Args a) {
    return Value(db::alias(int(a[0].as_int())));
}

Value fn_used(Args) {
    return Value(table() != nullptr);
}

// Like the other plain queries here, this asks table() and gives a neutral answer when no table is
// open. The functions that move or change records go through table_for with their own name
// instead.
Value fn_recno(Args) {
    dbf::Table* t = table();
    return Value::integer(t ? t->recno() : 0);
}

Value fn_reccount(Args) {
    dbf::Table* t = table();
    return Value::integer(t ? t->record_count() : 0);
}

// Without a table both Bof() and Eof() are true, so a loop that runs until either end stops at
// once.
Value fn_bof(Args) {
    dbf::Table* t = table();
    return Value(!t || t->bof());
}

Value fn_eof(Args) {
    dbf::Table* t = table();
    return Value(!t || t->eof());
}

// No seek or locate is kept, so no search has found anything.
Value fn_found(Args) {
    return Value(false);
}

Value fn_deleted(Args) {
    dbf::Table* t = table();
    return Value(t && t->deleted());
}

Value fn_dbgotop(Args) {
    if (dbf::Table* t = table_for("DBGOTOP"))
        t->go_top();
    return Value();
}

Value fn_dbgobottom(Args) {
    if (dbf::Table* t = table_for("DBGOBOTTOM"))
        t->go_bottom();
    return Value();
}

Value fn_dbgoto(Args a) {
    if (dbf::Table* t = table_for("DBGOTO"))
        t->go_to(a[0].as_int());
    return Value();
}

Value fn_dbskip(Args a) {
    // Only a missing or non-numeric count means one record forward. An explicit 0 is passed on as
    // 0, and a negative count goes backwards.
    if (dbf::Table* t = table_for("DBSKIP"))
        t->skip(a[0].is_number() ? a[0].as_int() : 1);
    return Value();
}

// A position outside the fields, or no open table, gives NIL rather than an error.
Value fn_fieldget(Args a) {
    const std::int64_t i = field_index(a[0]);
    return i < 0 ? Value() : table()->get(std::size_t(i));
}

// NIL means the position was bad or put() refused the value. On success the caller gets back the
// value it passed, not the field read again, so any change made in storing does not show.
Value fn_fieldput(Args a) {
    const std::int64_t i = field_index(a[0]);
    if (i < 0 || !table()->put(std::size_t(i), a[1]))
        return Value();
    return a[1];
}

Value fn_fieldname(Args a) {
    const std::int64_t i = field_index(a[0]);
    return Value(i < 0 ? std::string() : table()->fields()[std::size_t(i)].name);
}

Value fn_fieldpos(Args a) {
    const dbf::Table* t = table();
    if (!t || !a[0].is_string())
        return Value::integer(0);
    // Field names are kept in upper case, so the name asked for is trimmed and raised to match: "
    // name " finds NAME.
    const std::string wanted = lib::upper(lib::alltrim(a[0].str()));
    for (std::size_t i = 0; i < t->fields().size(); ++i) {
        if (t->fields()[i].name == wanted)
            return Value::integer(std::int64_t(i) + 1);
    }
    return Value::integer(0);
}

Value fn_fcount(Args) {
    const dbf::Table* t = table();
    return Value::integer(t ? std::int64_t(t->fields().size()) : 0);
}

Value fn_dbstruct(Args) {
    const dbf::Table* t = table();
    // Without a table the result is an empty array, so a caller can still loop over it.
    return t ? dbf::structure_array(t->fields()) : Value::array();
}

Value fn_dbappend(Args) {
    // Cleared before the append and even when no table is open, so a true NetErr() afterwards
    // cannot stem from an earlier call.
    dbf::set_net_err(false);
    if (dbf::Table* t = table_for("DBAPPEND"))
        t->append();
    return Value();
}

// Sets the deletion mark of the record and removes nothing; DBRECALL clears it through the same
// call.
Value fn_dbdelete(Args) {
    if (dbf::Table* t = table_for("DBDELETE"))
        t->set_deleted(true);
    return Value();
}

Value fn_dbrecall(Args) {
    if (dbf::Table* t = table_for("DBRECALL"))
        t->set_deleted(false);
    return Value();
}

Value fn_dbcommit(Args) {
    if (dbf::Table* t = table_for("DBCOMMIT"))
        t->commit();
    return Value();
}

// Runs `f` on the open table of each area from 1 to kMaxAreas, both included, and skips areas
// without one. Each area is asked for by number, so the selected area stays as it was.
template <class F>
void for_each_table(F&& f) {
    for (int n = 1; n <= db::kMaxAreas; ++n) {
        if (dbf::Table* t = table(n))
            f(*t);
    }
}

Value fn_dbcommitall(Args) {
    for_each_table([](dbf::Table& t) { t.commit(); });
    return Value();
}

Value fn_dbclosearea(Args) {
    db::close_area();
    return Value();
}

Value fn_dbcloseall(Args) {
    db::close_all();
    return Value();
}

// Locks the current record. The second argument, true here and false in DBRLOCK, is what sets the
// two apart when DBRLOCK is called without a number.
Value fn_rlock(Args) {
    dbf::Table* t = table_for("RLOCK");
    return Value(t && t->lock_record(t->recno(), true));
}

Value fn_dbrlock(Args a) {
    dbf::Table* t = table_for("DBRLOCK");
    if (!t)
        return Value(false);
    const std::int64_t n = a[0].is_number() ? a[0].as_int() : t->recno();
    // The range is checked before narrowing to 32 bits: 4294967297 would otherwise become 1 and
    // lock the wrong record.
    return Value(n >= 1 && n <= 0xFFFFFFFF && t->lock_record(std::uint32_t(n), false));
}

Value fn_dbrunlock(Args a) {
    if (dbf::Table* t = table_for("DBRUNLOCK")) {
        // Without a number 0 is passed on, which is no record's number. That is why 0 is let
        // through here while DBRLOCK refuses it; negative or too large numbers are ignored.
        const std::int64_t n = a[0].is_number() ? a[0].as_int() : 0;
        if (n >= 0 && n <= 0xFFFFFFFF)
            t->unlock(std::uint32_t(n));
    }
    return Value();
}

// Gives the numbers of the locked records, or an empty array when there are none or no table is
// open.
Value fn_dbrlocklist(Args) {
    Value out = Value::array();
    if (const dbf::Table* t = table()) {
        for (std::uint32_t n : t->locked_records())
            out.array_ptr()->push_back(Value::integer(n));
    }
    return out;
}

Value fn_flock(Args) {
    dbf::Table* t = table_for("FLOCK");
    return Value(t && t->lock_file());
}

// Asks table() and not table_for, so unlocking with no table open simply does nothing.
Value fn_dbunlock(Args) {
    if (dbf::Table* t = table())
        t->unlock();
    return Value();
}

Value fn_dbunlockall(Args) {
    for_each_table([](dbf::Table& t) { t.unlock(); });
    return Value();
}

// NetErr([lNew]): the flag as it was; with an argument it is set.
Value fn_neterr(Args a) {
    // Read before the flag is set, so NetErr(.F.) reports the old state and clears it in one call.
    const bool old = dbf::net_err();
    if (a[0].is_logical())
        dbf::set_net_err(a[0].logical());
    return Value(old);
}

Value fn_rddname(Args) {
    // The table itself is not used: table_for only tells whether one is open before the driver
    // name is asked for.
    return table_for("RDDNAME") ? Value(db::rdd_name()) : Value("");
}

// RddList([nType]): every driver here is a full table driver (type 1).
Value fn_rddlist(Args a) {
    Value out = Value::array();
    // Asking for another type, such as RddList(2), gives an empty array; leaving the type out
    // lists all drivers.
    if (a[0].is_number() && a[0].as_int() != 1)
        return out;
    for (const std::string& name : db::rdd_list())
        out.array_ptr()->push_back(Value(name));
    return out;
}

// Without a string this only reads the default driver; with one the result is whatever
// rdd_set_default returns.
Value fn_rddsetdefault(Args a) {
    if (!a[0].is_string())
        return Value(db::rdd_default());
    return Value(db::rdd_set_default(a[0].str()));
}

// Tables here keep no index orders and no relations: the order and
// relation queries answer as for an area without them.
Value fn_indexord(Args) {
    return Value::integer(0);
}
// Serves ORDKEY, ORDNAME and DBRELATION, which all answer with empty text.
Value fn_ordkey(Args) {
    return Value("");
}
Value fn_dbrselect(Args) {
    return Value::integer(0);
}

// Several names may share one function, as RECCOUNT and LASTREC do, so a change to such a function
// reaches each of its names.
const FunctionRegistrar kRegistrars[] = {
    {"DBCREATE", &fn_dbcreate},
    {"DBUSEAREA", &fn_dbusearea},
    {"DBSELECTAREA", &fn_dbselectarea},
    {"SELECT", &fn_select},
    {"ALIAS", &fn_alias},
    {"USED", &fn_used},
    {"RECNO", &fn_recno},
    {"RECCOUNT", &fn_reccount},
    {"LASTREC", &fn_reccount},
    {"BOF", &fn_bof},
    {"EOF", &fn_eof},
    {"FOUND", &fn_found},
    {"DELETED", &fn_deleted},
    {"DBGOTOP", &fn_dbgotop},
    {"DBGOBOTTOM", &fn_dbgobottom},
    {"DBGOTO", &fn_dbgoto},
    {"DBSKIP", &fn_dbskip},
    {"FIELDGET", &fn_fieldget},
    {"FIELDPUT", &fn_fieldput},
    {"FIELDNAME", &fn_fieldname},
    {"FIELDPOS", &fn_fieldpos},
    {"FCOUNT", &fn_fcount},
    {"DBSTRUCT", &fn_dbstruct},
    {"DBAPPEND", &fn_dbappend},
    {"DBDELETE", &fn_dbdelete},
    {"DBRECALL", &fn_dbrecall},
    {"DBCOMMIT", &fn_dbcommit},
    {"DBCOMMITALL", &fn_dbcommitall},
    {"DBCLOSEAREA", &fn_dbclosearea},
    {"DBCLOSEALL", &fn_dbcloseall},
    {"RLOCK", &fn_rlock},
    {"DBRLOCK", &fn_dbrlock},
    {"DBRUNLOCK", &fn_dbrunlock},
    {"DBRLOCKLIST", &fn_dbrlocklist},
    {"FLOCK", &fn_flock},
    {"DBUNLOCK", &fn_dbunlock},
    {"DBUNLOCKALL", &fn_dbunlockall},
    {"NETERR", &fn_neterr},
    {"RDDNAME", &fn_rddname},
    {"RDDLIST", &fn_rddlist},
    {"RDDSETDEFAULT", &fn_rddsetdefault},
    {"INDEXORD", &fn_indexord},
    {"ORDKEY", &fn_ordkey},
    {"ORDNAME", &fn_ordkey},
    {"DBRELATION", &fn_ordkey},
    {"DBRSELECT", &fn_dbrselect},
};

} // namespace
} // namespace kestrel::rt
