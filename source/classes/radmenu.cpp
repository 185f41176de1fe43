// TRadMenu: the group, its bound number and the moves through it.
#include "source/classes/radmenu.h"

#include "source/classes/control_kit.h"
#include "source/classes/radio.h"
#include "source/winapi/kit.h"

#include "runtime/function.h"

#include <algorithm>
#include <utility>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

Value events() {
    return Value::array({Value::array({Value("OnChange"), Value("Self")})});
}

// Help ids 100, 101, ...; a shorter list is extended with its first id.
Value help_ids(const Value& given, std::size_t n) {
    const rt::Array* a = given.array_ptr();
    Value ids = Value::array();
    for (std::size_t i = 0; i < n; ++i) {
        if (!a)
            ids.array_ptr()->push_back(int_value(100 + static_cast<std::int64_t>(i)));
        else if (i < a->size())
            ids.array_ptr()->push_back((*a)[i]);
        else
            ids.array_ptr()->push_back(a->empty() ? int_value(100) : (*a)[0]);
    }
    return ids;
}

// The buttons' colours: without a text colour, both are the parent's.
std::pair<Value, Value> colours(const Value& parent, const Value& fore, const Value& back) {
    if (!fore.is_nil())
        return {fore, back};
    return {send_if_answered(parent, "nClrText"), send_if_answered(parent, "nClrPane")};
}

const bool registered = (TRadMenu::klass(), true);

} // namespace

rt::Class& TRadMenu::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TRadMenu", nullptr, &rt::factory_of<TRadMenu>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TRADMENU_DATA);
        c.add_class_data("aProperties", Value::array({Value("aItems")}));
        c.add_class_data("aEvents", events());
#define KESTREL_TRADMENU_REGISTER(Name) KESTREL_METHOD(c, TRadMenu, Name);
        KESTREL_TRADMENU_METHODS(KESTREL_TRADMENU_REGISTER)
#undef KESTREL_TRADMENU_REGISTER
        c.add_method("_nOption", &TRadMenu::nOption, [](rt::Object& s, Args a) {
            return static_cast<TRadMenu&>(s).TRadMenu::nOption(a);
        });
        return c;
    }();
    return c;
}

rt::Ref<TRadMenu> TRadMenu::make(Args args) {
    return make_by_new<TRadMenu>(args);
}

rt::Ref<TRadMenu> TRadMenu::redefine(Args args) {
    return make_by<TRadMenu>("Redefine", args);
}

std::int64_t TRadMenu::option() const {
    const Value& block = member(k_bSetGet);
    const Value v = block.is_block() ? block.eval() : Value();
    return v.is_number() ? v.as_int() : 0;
}

std::size_t TRadMenu::count() const {
    const rt::Array* a = member(k_aItems).array_ptr();
    return a ? a->size() : 0;
}

Value TRadMenu::item(std::size_t pos) const {
    const rt::Array* a = member(k_aItems).array_ptr();
    return a && pos >= 1 && pos <= a->size() ? (*a)[pos - 1] : Value();
}

// nOption / _nOption( n ): assigning writes a new value and evaluates
// bChange with the group.
Value TRadMenu::nOption(Args a) {
    if (a.pcount() > 0)
        set_option(a[0].as_int());
    return eval_if_block(member(k_bSetGet));
}

void TRadMenu::set_option(std::int64_t n) {
    const Value now = eval_if_block(member(k_bSetGet));
    if (now.is_number() && now.as_int() == n)
        return;
    eval_if_block(member(k_bSetGet), {int_value(n)});
    eval_if_block(member(k_bChange), {self_value()});
}

void TRadMenu::to_every_item(std::string_view message, Args args) {
    const rt::Ref<rt::Object> keep(this);
    const Value items = member(k_aItems);
    if (const rt::Array* a = items.array_ptr())
        for (const Value& radio : std::vector<Value>(a->begin(), a->end()))
            send_if_object(radio, message, args);
}

// New( nRow, nCol, aPrompts, bSetGet, oWnd, aHelpIds, bChange, nClrText,
// nClrBack, cMsg, lUpdate, bWhen, nWidth, nHeight, bValid, lDesign, l3D,
// lPixel )
Value TRadMenu::New(Args a) {
    const Value parent = control_kit::parent_or_default(a[4]);
    const bool pixel = logical_arg(a[17], false);
    const auto [fore, back] = colours(parent, a[7], a[8]);
    // The buttons place a cell row at nRow x nHeight, so one row of cells
    // is one button's height.
    const std::int64_t step = pixel ? control_kit::coord_or(a[13], 13) : 1;
    const rt::Array* prompts = a[2].array_ptr();
    const std::size_t n = prompts ? prompts->size() : 0;
    const Value ids = help_ids(a[5], n);

    member(k_aItems) = Value::array();
    member(k_bSetGet) = a[3];
    member(k_bChange) = a[6];
    member(k_cMsg) = a[9];
    member(k_lUpdate) = logical_arg(a[10], false);
    const Value bound = eval_if_block(a[3]);
    if (!bound.is_number())
        set_option(1);
    const std::int64_t selected = option();
    const std::int64_t row = control_kit::coord_or(a[0], 0);
    for (std::size_t i = 1; i <= n; ++i) {
        const Value radio(TRadio::make(
            {int_value(row + static_cast<std::int64_t>(i - 1) * step), a[1], (*prompts)[i - 1],
             Value(i == 1), Value(static_cast<std::int64_t>(i) == selected),
             int_value(static_cast<std::int64_t>(i)), parent, self_value(),
             (*ids.array_ptr())[i - 1], fore, back, a[9], Value(member(k_lUpdate)), a[11], a[12],
             a[13], a[14], a[15], a[17]}));
        if (i == 1)
            give_tab_stop(radio);
        member(k_aItems).array_ptr()->push_back(radio);
    }
    if (logical_arg(a[16], false))
        Set3DLook({});
    return self_value();
}

// The group's first button is its tab stop, as in a dialog resource: Tab
// reaches the group, and the dialog manager lands on the checked button.
void TRadMenu::give_tab_stop(const Value& radio) {
    if (!rt::is_kind_of(radio, "TRADIO"))
        return;
    Value& style = static_cast<TRadio*>(radio.object_ptr())->member(TWindow::k_nStyle);
    style = Value::integer(style.as_int() | WS_TABSTOP);
    if (HWND h = hwnd_of(radio))
        SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) | WS_TABSTOP);
}

// Define( bSetGet, bChange, cMsg, lUpdate ): an empty group.
Value TRadMenu::Define(Args a) {
    member(k_aItems) = Value::array();
    member(k_bSetGet) = a[0];
    member(k_bChange) = a[1];
    member(k_cMsg) = a[2];
    member(k_lUpdate) = logical_arg(a[3], false);
    if (!eval_if_block(a[0]).is_number())
        eval_if_block(a[0], {int_value(1)});
    return self_value();
}

// Redefine( bSetGet, oWnd, aHelpIds, aIds, bChange, nClrText, nClrBack,
// cMsg, lUpdate, bWhen, bValid )
Value TRadMenu::Redefine(Args a) {
    const Value parent = control_kit::parent_or_default(a[1]);
    const auto [fore, back] = colours(parent, a[5], a[6]);
    const rt::Array* control_ids = a[3].array_ptr();
    const std::size_t n = control_ids ? control_ids->size() : 0;
    const Value ids = help_ids(a[2], n);
    member(k_aItems) = Value::array();
    member(k_bSetGet) = a[0];
    member(k_bChange) = a[4];
    member(k_cMsg) = a[7];
    member(k_lUpdate) = logical_arg(a[8], false);
    const Value bound = eval_if_block(a[0]);
    if (!bound.is_number() || bound.as_int() == 0)
        eval_if_block(a[0], {int_value(1)});
    const std::int64_t selected = option();
    for (std::size_t i = 1; i <= n; ++i) {
        const Value radio(TRadio::redefine(
            {(*control_ids)[i - 1], Value(static_cast<std::int64_t>(i) == selected),
             int_value(static_cast<std::int64_t>(i)), parent, self_value(),
             (*ids.array_ptr())[i - 1], fore, back, a[7], Value(member(k_lUpdate)), a[9], a[10]}));
        member(k_aItems).array_ptr()->push_back(radio);
    }
    return self_value();
}

Value TRadMenu::AddRadio(Args a) {
    if (!member(k_aItems).is_array())
        member(k_aItems) = Value::array();
    member(k_aItems).array_ptr()->push_back(a[0]);
    return {};
}

// SetOption( n ): a number outside the buttons, or the current one, is
// ignored.
Value TRadMenu::SetOption(Args a) {
    const std::int64_t n = a[0].as_int();
    const std::int64_t now = option();
    if (n == now || n < 1 || n > static_cast<std::int64_t>(count()))
        return {};
    send_if_object(item(static_cast<std::size_t>(std::max<std::int64_t>(now, 0))), "UnCheck");
    set_option(n);
    send_if_object(item(static_cast<std::size_t>(n)), "Check");
    return {};
}

// Select( oRadio ): the button itself, or the one with its window; buttons
// that have no window yet all have handle 0, which names none of them.
Value TRadMenu::Select(Args a) {
    const HWND wanted = hwnd_of(a[0]);
    for (std::size_t i = 1; i <= count(); ++i)
        if (same_object(item(i), a[0]) || (wanted && hwnd_of(item(i)) == wanted))
            return SetOption({int_value(static_cast<std::int64_t>(i))});
    return {};
}

// The marks from the bound number: a number that names no button leaves
// every button unmarked.
Value TRadMenu::Refresh(Args) {
    const rt::Ref<rt::Object> keep(this);
    const std::int64_t value = option();
    std::int64_t marked = 0;
    for (std::size_t i = 1; i <= count() && marked == 0; ++i)
        if (send_if_object(item(i), "lIsChecked").logical())
            marked = static_cast<std::int64_t>(i);
    if (marked == value || count() == 0)
        return {};
    send_if_object(item(static_cast<std::size_t>(marked)), "UnCheck");
    if (value >= 1 && value <= static_cast<std::int64_t>(count()))
        send_if_object(item(static_cast<std::size_t>(value)), "Check");
    eval_if_block(member(k_bChange), {self_value()});
    return {};
}

// GoPrevNext( lNext ): on to the next (or previous) button that is
// enabled, wrapping round; with none enabled the selection stays.
Value TRadMenu::GoPrevNext(Args a) {
    const bool next = logical_arg(a[0], false);
    const auto n = static_cast<std::int64_t>(count());
    if (n == 0)
        return {};
    // A number that names no button starts just outside the end the move
    // comes in from, so every button is still visited once.
    std::int64_t pos = std::clamp<std::int64_t>(option(), 0, n + 1);
    for (std::int64_t steps = 0; steps < n; ++steps) {
        pos = next ? (pos >= n ? 1 : pos + 1) : (pos <= 1 ? n : pos - 1);
        if (send_if_object(item(static_cast<std::size_t>(pos)), "lWhen").logical()) {
            set_option(pos);
            return {};
        }
    }
    return {};
}

Value TRadMenu::GoPrev(Args) {
    return GoPrevNext({Value(false)});
}

Value TRadMenu::GoNext(Args) {
    return GoPrevNext({Value(true)});
}

Value TRadMenu::SetFont(Args a) {
    to_every_item("SetFont", a);
    return {};
}

// The buttons' 3-D look is their l3D.
Value TRadMenu::Set3DLook(Args) {
    to_every_item("_l3D", {Value(true)});
    return {};
}

Value TRadMenu::End(Args a) {
    to_every_item("End", a);
    return {};
}

Value TRadMenu::Enable(Args a) {
    to_every_item("Enable", a);
    return {};
}

Value TRadMenu::Disable(Args a) {
    to_every_item("Disable", a);
    return {};
}

Value TRadMenu::Show(Args a) {
    to_every_item("Show", a);
    return {};
}

Value TRadMenu::Hide(Args a) {
    to_every_item("Hide", a);
    return {};
}

} // namespace kestrel
