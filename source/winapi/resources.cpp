// The resource list, DELETEOBJECT and the diagnostic log writer.
#include "source/winapi/resources.h"

#include "runtime/frame.h"
#include "runtime/lib/dates.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"
#include "runtime/object.h"
#include "source/function/valtochar.h"
#include "source/winapi/handles.h"

#include <algorithm>

namespace kestrel {

// Keeps the list of live GDI objects and writes the diagnostic text files. ks_add_resource stores
// a handle with its kind and a call chain read from the runtime's frames, delete_object takes the
// record out once GDI has let the object go, and check_res prints what is left. check_res and
// log_stack hand their lines to log_file, which turns values into text with log_text and appends
// one stamped line per call. The list and the clock share one function-local static, built on
// first use.
ResourceState& resource_state() {
    static ResourceState state;
    return state;
}

namespace {

std::int64_t handle_number(const void* h) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(h));
}

// Level 1 is the native that made the object and level 2 its caller (a
// class's constructor, usually); the chain names the callers above those.
// Called by name, KSADDRESOURCE has a frame of its own at level 0; called
// from C++ it has none and the native's frame is the innermost.
std::string call_chain() {
    // The first level written is the one above the native's caller. By name the frames are 0
    // KSADDRESOURCE, 1 the native, 2 its caller, hence 3; from C++ the native is 0 and its caller
    // 1, hence 2.
    int first = 3;
    if (const rt::FrameRecord* top = rt::frame_at(0); !top || top->name() != "KSADDRESOURCE")
        first = 2;
    std::string chain;
    for (int level = first;; ++level) {
        const rt::FrameRecord* f = rt::frame_at(level);
        if (!f)
            break;
        std::string name = f->name();
        if (name.empty())
            break;
        chain += name;
        chain += '(';
        chain += std::to_string(f->line());
        chain += ")->";
    }
    // Each link ends in "->", so "INIT(12)->MAIN(40)->" loses its last two characters. The size
    // test keeps the subtraction from wrapping on an empty chain.
    if (chain.size() >= 2)
        chain.resize(chain.size() - 2);
    return chain;
}

void append_to_file(std::string_view file, std::string_view bytes) {
    std::string name(file);
    // FILE_APPEND_DATA puts the bytes at the end of the file and OPEN_ALWAYS creates it on first
    // use. The file is opened and closed for each line, so no handle stays open between calls.
    HANDLE h = CreateFileA(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

void log_items(std::string_view file, std::initializer_list<rt::Value> items) {
    log_file(file, std::span<const rt::Value>(items.begin(), items.size()));
}

} // namespace

void ks_add_resource(HANDLE h, std::string_view kind) {
    if (!h)
        return;
    resource_state().entries.push_back({std::string(kind), handle_number(h), call_chain()});
}

void ks_del_resource(HANDLE h) {
    auto& entries = resource_state().entries;
    const std::int64_t n = handle_number(h);
    // Windows reuses handle numbers, so one number can be listed twice. A call takes out the
    // earliest record and leaves later ones.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [n](const ResourceEntry& e) { return e.handle == n; });
    if (it != entries.end())
        entries.erase(it);
}

bool is_gdi_object(HGDIOBJ h) {
    return h && GetObjectType(h) != 0;
}

bool delete_object(HGDIOBJ h) {
    if (!h || !is_gdi_object(h))
        return false;
    // The record goes after GDI agrees. A refused delete, as for a bitmap still selected into a
    // DC, stays listed for check_res.
    if (!DeleteObject(h))
        return false;
    ks_del_resource(h);
    return true;
}

void check_res() {
    // Copy first: the log writer must not see the list change under it, and
    // an application may call this from anywhere.
    const std::vector<ResourceEntry> entries = resource_state().entries;
    for (const ResourceEntry& e : entries) {
        if (e.handle == 0)
            continue;
        // The item carries its own CR LF and log_file adds a tab and another CR LF, so each record
        // is followed by a line holding just a tab.
        log_items("checkres.txt",
                  {rt::Value(e.kind + "," + std::to_string(e.handle) + "," + e.chain + "\r\n")});
    }
    log_items("checkres.txt", {rt::Value(std::string(100, '='))});
}

std::string log_text(const rt::Value& v) {
    switch (v.type()) {
    case rt::Type::Object:
    case rt::Type::Hash:
    case rt::Type::Pointer:
        return rt::class_name(v);
    default:
        return val_to_char(v);
    }
}

void log_file(std::string_view file, std::span<const rt::Value> items) {
    std::int32_t julian = 0;
    std::string time;
    if (auto clock = resource_state().clock) {
        clock(julian, time);
    } else {
        julian = static_cast<std::int32_t>(rt::lib::today());
        time = rt::lib::time_text();
    }
    std::string line = rt::dtoc(rt::Value::date(julian));
    line += ' ';
    line += time;
    line += ": ";
    // Items "A" and 5 become "A", tab, "5", tab; without items the line is the stamp alone.
    for (const rt::Value& item : items) {
        line += log_text(item);
        line += '\t';
    }
    line += "\r\n";
    append_to_file(file, line);
}

void log_stack() {
    log_items("stack.txt", {rt::Value("")});
    log_items("stack.txt", {rt::Value("LogStack() called")});
    log_items("stack.txt", {rt::Value("=================")});
    // Level 0 is LOGSTACK itself when it was called by name.
    int level = 1;
    // With LOGSTACK innermost the walk starts at its caller, level 1. Called from C++, level 0 is
    // already a frame worth printing.
    if (const rt::FrameRecord* top = rt::frame_at(0); top && top->name() != "LOGSTACK")
        level = 0;
    for (;; ++level) {
        const rt::FrameRecord* f = rt::frame_at(level);
        if (!f)
            break;
        std::string name = f->name();
        if (name.empty())
            break;
        std::vector<rt::Value> items{rt::Value(name)};
        for (const rt::Value& v : f->args())
            items.push_back(v);
        log_file("stack.txt", items);
    }
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

rt::Value KSADDRESOURCE(rt::Args a) {
    ks_add_resource(value_handle(a[0]), a[1].str());
    return {};
}
rt::Value KSDELRESOURCE(rt::Args a) {
    ks_del_resource(value_handle(a[0]));
    return {};
}
rt::Value DELETEOBJECT(rt::Args a) {
    return delete_object(value_handle(a[0]));
}
rt::Value ISGDIOBJECT(rt::Args a) {
    return is_gdi_object(value_handle(a[0]));
}
rt::Value CHECKRES(rt::Args) {
    check_res();
    return {};
}
rt::Value SETRESDEBUG(rt::Args) {
    return {};
}
rt::Value LOGFILE(rt::Args a) {
    const rt::Array* items = a[1].array_ptr();
    if (items)
        log_file(a[0].str(), std::span<const rt::Value>(items->items()));
    else
        log_file(a[0].str(), {});
    return {};
}
rt::Value LOGSTACK(rt::Args) {
    log_stack();
    return {};
}

// call_chain compares this name literally, as log_stack does LOGSTACK. A rename must change both
// places, or the walk starts one level off.
const rt::FunctionRegistrar reg_add("KSADDRESOURCE", &KSADDRESOURCE);
const rt::FunctionRegistrar reg_del("KSDELRESOURCE", &KSDELRESOURCE);
const rt::FunctionRegistrar reg_delete("DELETEOBJECT", &DELETEOBJECT);
const rt::FunctionRegistrar reg_isgdi("ISGDIOBJECT", &ISGDIOBJECT);
const rt::FunctionRegistrar reg_check("CHECKRES", &CHECKRES);
const rt::FunctionRegistrar reg_debug("SETRESDEBUG", &SETRESDEBUG);
const rt::FunctionRegistrar reg_log("LOGFILE", &LOGFILE);
const rt::FunctionRegistrar reg_stack("LOGSTACK", &LOGSTACK);

} // namespace

} // namespace kestrel
