// The runtime functions that belong to the core itself: errors, sequences,
// frames, settings, blocks and the object helpers.
#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/object.h"
#include "runtime/set.h"

namespace kestrel::rt {
namespace {

// Frames above the caller: the function's own frame is level 0, so the
// caller's ProcName(0) is level 1 from here.
int level_arg(Args a) {
    return int(a[0].as_int()) + 1;
}

Value fn_break(Args a) {
    do_break(a[0]);
}
Value fn_errornew(Args) {
    return Value(Ref<Object>(error_new()));
}
Value fn_errorblock(Args a) {
    return a.pcount() > 0 && a[0].is_block() ? set_error_block(a[0]) : error_block();
}
Value fn_procname(Args a) {
    return Value(proc_name(level_arg(a)));
}
Value fn_procline(Args a) {
    return Value(proc_line(level_arg(a)));
}
Value fn_procfile(Args a) {
    return Value(proc_file(level_arg(a)));
}
Value fn_set(Args a) {
    return a.pcount() > 1 ? set(int(a[0].as_int()), a[1]) : set(int(a[0].as_int()));
}

Value fn_setcentury(Args a) {
    bool old = century();
    if (a.pcount() == 0)
        return Value(old);
    bool on = old;
    if (a[0].is_logical())
        on = a[0].logical();
    else if (a[0].is_string())
        on = upper(a[0].str()) == "ON";
    set_century(on);
    return Value(old);
}

Value fn_eval(Args a) {
    return eval(a[0], a.drop(1));
}
Value fn_objhasmsg(Args a) {
    return Value(obj_has_msg(a[0], a[1].str()));
}
Value fn_objsendmsg(Args a) {
    return obj_send_msg(a[0], a[1].str(), a.drop(2));
}
Value fn_classname(Args a) {
    return Value(class_name(a[0]));
}
Value fn_classinstance(Args a) {
    return class_instance(a[0].str());
}

// __ClassName(nHandle): the name of the class with that handle, or "".
Value fn_classname_of(Args a) {
    const Class* c = Class::by_handle(std::uint32_t(a[0].as_int()));
    return Value(c ? std::string_view(c->name()) : std::string_view());
}

const FunctionRegistrar kRegistrars[] = {
    {"BREAK", &fn_break},
    {"ERRORNEW", &fn_errornew},
    {"ERRORBLOCK", &fn_errorblock},
    {"PROCNAME", &fn_procname},
    {"PROCLINE", &fn_procline},
    {"PROCFILE", &fn_procfile},
    {"SET", &fn_set},
    {"__SETCENTURY", &fn_setcentury},
    {"EVAL", &fn_eval},
    {"__OBJHASMSG", &fn_objhasmsg},
    {"__OBJSENDMSG", &fn_objsendmsg},
    {"__OBJGETCLSNAME", &fn_classname},
    {"__CLSINSTANCE", &fn_classinstance},
    {"__CLASSNAME", &fn_classname_of},
};

} // namespace
} // namespace kestrel::rt
