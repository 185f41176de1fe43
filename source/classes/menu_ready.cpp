// TMenu's ready-made submenus (File, Edit, Help, Window) and its text form.
//
// A ready-made entry's action sends its message to the window of the menu
// it was added to (the menu being built), looked up when the entry runs, so
// the entries work once the menu has been given to its window.
#include "source/classes/menu.h"

#include "source/classes/menuitem.h"
#include "source/function/pulldown.h"
#include "source/function/valtochar.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/kit.h"

#include <win32/winbase.h>
#include <win32/winuser.h>

#include <string>

namespace kestrel {

using rt::Args;
using rt::Value;

namespace {

constexpr int kCtrl = 8, kAlt = 16;

// One entry of a table: caption, message, action, bitmap resource,
// accelerator (flags and key, 0 for none) and the condition it is enabled
// by (NIL for always).
struct Ready {
    Ready(const char* caption_, const char* message_, Value action_,
          const char* resource_ = nullptr, int flags_ = 0, int key_ = 0, Value when_ = {})
        : caption(caption_), message(message_), action(std::move(action_)), resource(resource_),
          flags(flags_), key(key_), when(std::move(when_)) {}
    const char* caption;
    const char* message;
    Value action;
    const char* resource;
    int flags;
    int key;
    Value when;
};

// A block sending `message` (with `arg` when it is not NIL) to the window
// of `menu`.
Value window_send(const Value& menu, const char* message, Value arg = {}) {
    return rt::make_block(
        [](Args, rt::Captures c) -> Value {
            const Value wnd = send_if_object(c[0], "oWnd");
            const std::string name = c[1].to_std_string();
            return c[2].is_nil() ? send_if_answered(wnd, name)
                                 : send_if_answered(wnd, name, {c[2]});
        },
        menu, Value(message), std::move(arg));
}

Value native_call(const char* name) {
    return rt::make_block(
        [](Args, rt::Captures c) { return call_if_registered(c[0].to_std_string()); }, Value(name));
}

// The resource name when a bitmap of that name is in the resource module.
param::String resource_if_present(const char* name) {
    if (!name || !FindResourceA(get_resources(), name, RT_BITMAP))
        return {};
    return name;
}

void add_separator() {
    menu_add_item(rt::Args{});
}

// Opens a submenu under `caption`, adds the entries (nullptr captions are
// separators) and closes it.
Value ready_menu(const char* caption, const std::vector<Ready>& entries) {
    menu_add_item({.cPrompt = caption});
    Value sub = menu_begin(rt::Args{});
    for (const Ready& e : entries) {
        if (!e.caption) {
            add_separator();
            continue;
        }
        MenuAddItemOptions o{.cPrompt = e.caption,
                             .cMsg = e.message,
                             .bAction = e.action,
                             .cResName = resource_if_present(e.resource),
                             .bWhen = e.when};
        if (e.key) {
            o.nVKState = e.flags;
            o.nVirtKey = e.key;
        }
        menu_add_item(o);
    }
    menu_end();
    return sub;
}

// The MDI frame's client children, as the Window entries count them.
Value mdi_children_at_least(const Value& menu, int n) {
    return rt::make_block(
        [](Args, rt::Captures c) -> Value {
            const Value client = send_if_answered(send_if_object(c[0], "oWnd"), "oWndClient");
            const rt::Array* children = send_if_answered(client, "aWnd").array_ptr();
            return children && static_cast<std::int64_t>(children->size()) >= c[1].as_int();
        },
        menu, Value(n));
}

} // namespace

Value TMenu::AddFile(Args) {
    const Value self = self_value();
    return ready_menu(
        "&File",
        {
            {"&New...\tCtrl+N", "Creates a new file", {}, nullptr, kCtrl, 78},
            {"&Open...\tCtrl+O", "Open an existing file", window_send(self, "Open"), nullptr, kCtrl,
             79},
            {"&Save\tCtrl+S", "Saves the active file", {}, nullptr, kCtrl, 83},
            {"Save &as...\tAlt+A", "Saves the active file under a new name", {}, nullptr, kAlt, 65},
            {"Save al&l", "Saves all open files", {}},
            {nullptr, nullptr, {}},
            {"&Print...\tCtrl+P", "Prints the active file", window_send(self, "Print"), nullptr,
             kCtrl, 80},
            {"P&rinter Setup...\tAlt+P", "Select and setup the printer",
             native_call("PRINTERSETUP"), nullptr, kAlt, 80},
            {nullptr, nullptr, {}},
            {"&Exit...\tAlt+F4", "Quits this application", window_send(self, "End")},
        });
}

Value TMenu::AddEdit(Args) {
    const Value self = self_value();
    const Value clipboard_full = rt::make_block([] { return CountClipboardFormats() > 0; });
    return ready_menu(
        "&Edit",
        {
            {"&Undo\tCtrl+Z", "Undoes the last action", window_send(self, "UnDo"), "UnDo"},
            {"&Redo\tCtrl+A", "Redoes the previously undone action", window_send(self, "ReDo"),
             "ReDo"},
            {nullptr, nullptr, {}},
            {"Cu&t\tCtrl+X", "Removes the selection and puts it on the Clipboard",
             window_send(self, "Cut"), "Cut"},
            {"&Copy\tCtrl+C", "Copies the selection and puts it on the Clipboard",
             window_send(self, "Copy"), "Copy"},
            {"&Paste\tCtrl+V", "Insert Clipboard contents at the insertion point",
             window_send(self, "Paste"), "Paste", 0, 0, clipboard_full},
            {"&Delete\tDel", "Erases the selection", window_send(self, "Delete"), "Delete"},
            {"&Select All", "Selects the entire document", window_send(self, "SelectAll")},
            {nullptr, nullptr, {}},
            {"&Find...\tCtrl+F", "Finds the specified text", window_send(self, "Find"), "Find",
             kCtrl, 70},
            {"Find &Next\tF3", "Repeats the last find", window_send(self, "FindNext")},
            {"R&eplace...\tCtrl+H", "Replace specific text with different text",
             window_send(self, "Replace")},
            {nullptr, nullptr, {}},
            {"Pr&operties\tAlt+Enter", "Edits properties of the current selection",
             window_send(self, "Properties"), "Properties"},
        });
}

// AddHelp( about action or application text, other text )
Value TMenu::AddHelp(Args a) {
    const Value about = rt::make_block(
        [](Args, rt::Captures c) -> Value {
            if (c[0].is_block())
                return c[0].eval();
            return call_if_registered("MSGABOUT", {c[0], c[1]});
        },
        a[0], a[1]);
    return ready_menu(
        "&Help", {
                     {"&Contents", "Show the help contents", native_call("HELPINDEX"), "Contents"},
                     {"&Search for Help on...\tF1", "Search the help for a specific item",
                      native_call("HELPSEARCH"), "SearchHelp"},
                     {"Using &help", "Show the help index", native_call("HELPINDEX")},
                     {nullptr, nullptr, {}},
                     {"&About...", "Displays program information and copyright", about, "About"},
                 });
}

Value TMenu::AddMdi(Args) {
    const Value self = self_value();
    const Value one = mdi_children_at_least(self, 1);
    const Value active_end = rt::make_block(
        [](Args, rt::Captures c) {
            return send_if_answered(send_if_answered(send_if_object(c[0], "oWnd"), "oWndActive"),
                                    "End");
        },
        self);
    return ready_menu(
        "&Window",
        {
            {"&Tile Vertical", "Vertical arranges the windows as nonoverlapping tiles",
             window_send(self, "Tile"), nullptr, 0, 0, one},
            {"&Tile Horizontal", "Horizontal arranges the windows as nonoverlapping tiles",
             window_send(self, "Tile", true), nullptr, 0, 0, one},
            {"&Cascade", "Arranges the windows so they overlap", window_send(self, "Cascade"),
             nullptr, 0, 0, one},
            {"&Next Window\tCtrl+F6", "Selects the next window", window_send(self, "NextWindow"),
             nullptr, 0, 0, mdi_children_at_least(self, 2)},
            {nullptr, nullptr, {}},
            {"&Arrange Icons", "Arrange icons at the bottom of the window",
             window_send(self, "ArrangeIcons"), nullptr, 0, 0, one},
            {"&Iconize All", "Iconize all open windows", window_send(self, "IconizeAll"), nullptr,
             0, 0, one},
            {"C&lose All", "Close all open windows", window_send(self, "CloseAll"), nullptr, 0, 0,
             one},
            {"Cl&ose", "Close current window", active_end, nullptr, 0, 0, one},
        });
}

// ---------------------------------------------------------------------------
// Text form

namespace {

std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' ');
}

// The class name as written inside another object: two capitals, the rest
// small.
std::string nested_class_name(std::string name) {
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<char>(i < 2 ? std::toupper(static_cast<unsigned char>(name[i]))
                                          : std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

std::string array_text(const rt::Array& items, const std::string& name, int indent);

std::string value_line(const Value& v, const std::string& name, int indent) {
    if (v.is_string())
        return spaces(indent) + "   ::" + name + " = \"" + v.to_std_string() + "\"\r\n";
    if (const rt::Array* items = v.array_ptr()) {
        std::string text = spaces(indent + 3) + "::" + name + " = Array( " +
                           std::to_string(items->size()) + " )\r\n\r\n" +
                           array_text(*items, name, indent + 3);
        if (!text.ends_with("ENDOBJECT\r\n\r\n"))
            text += "\r\n";
        return text;
    }
    if (v.is_object())
        return "\r\n" + rt::send(v, "SaveToText", {Value(indent + 3)}).to_std_string();
    return spaces(indent) + "   ::" + name + " = " + val_to_char(v) + "\r\n";
}

std::string array_text(const rt::Array& items, const std::string& name, int indent) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Value& v = items[i];
        const std::string head =
            spaces(indent) + "::" + name + "[ " + std::to_string(i + 1) + " ] = ";
        if (v.is_string())
            text += head + "\"" + v.to_std_string() + "\"\r\n";
        else if (v.is_logical())
            text += head + (v.logical() ? ".T." : ".F.") + "\r\n";
        else if (v.is_number())
            text += head + val_to_char(v) + "\r\n";
        else if (v.is_nil())
            text += head + "nil\r\n";
        else if (const rt::Array* inner = v.array_ptr())
            text +=
                array_text(*inner, name + "[ " + std::to_string(i + 1) + " ]", indent + 3) + "\r\n";
        else if (v.is_object())
            text += rt::send(v, "SaveToText", {Value(indent)}).to_std_string() + "\r\n\r\n";
    }
    return text;
}

bool same_value(const Value& a, const Value& b) {
    if (a.type() != b.type())
        return false;
    if (a.is_nil())
        return true;
    if (a.is_string() || a.is_number() || a.is_logical())
        return val_to_char(a) == val_to_char(b) && a.is_string() == b.is_string();
    if (a.is_array())
        return a.array_ptr()->empty() && b.array_ptr()->empty();
    return a.object_ptr() == b.object_ptr();
}

} // namespace

std::string menu_object_text(rt::Object& self, int indent, const Value& handler_owner,
                             const char* unnamed) {
    const Value keep = self.self_value();
    Value name = self.get("cVarName");
    const std::string var =
        name.is_string() && !name.str().empty() ? name.to_std_string() : unnamed;
    const std::string cls = indent > 0 ? nested_class_name(self.class_name()) : self.class_name();
    std::string text =
        spaces(indent) + "OBJECT " + (indent > 0 ? "::" : "") + var + " AS " + cls + "\r\n\r\n";
    const Value fresh = rt::send(Value(self.cls().instantiate()), "New");
    if (const rt::Array* props = self.cls().class_data("aProperties")->array_ptr()) {
        for (const Value& p : *props) {
            const std::string prop = p.to_std_string();
            const Value mine = rt::send(self.self_value(), prop);
            if (same_value(mine, rt::send(fresh, prop)))
                continue;
            text += value_line(mine, prop, indent);
        }
    }
    if (const rt::Array* events = self.cls().class_data("aEvents")->array_ptr()) {
        for (const Value& e : *events) {
            const rt::Array& entry = *e.array_ptr();
            const std::string event = entry[0].to_std_string();
            const Value handler = self.get(event);
            if (handler.is_nil())
                continue;
            std::string params = " Self";
            for (std::size_t i = 1; i < entry.size(); ++i)
                params += ", " + entry[i].to_std_string();
            const std::string target = handler_owner.is_object() ? "::oWnd:" : " ::";
            text += spaces(indent);
            text.append("   ::").append(event).append(" = { |").append(params).append(" | ");
            text += target;
            text += handler.is_string() ? handler.to_std_string() : val_to_char(handler);
            text.append("(").append(params).append(" ) }\r\n");
        }
    }
    send_if_answered(fresh, "End");
    return text + "\r\n" + spaces(indent) + "ENDOBJECT";
}

Value TMenu::SaveToText(Args a) {
    return Value(menu_object_text(*this, int_arg(a[0]), member(k_oWnd), "oMenu"));
}

} // namespace kestrel
