/*
 * Keeps the process-wide runtime settings in one object and gives numbered access to it. Both
 * set() overloads turn the number into a Slot, a typed pointer into that object, so reading and
 * assigning share one lookup. Assignment checks the value's type against the slot's kind and
 * answers the previous value. The date format and the century flag describe the same thing, so a
 * change through either path updates the other.
 */
#include "runtime/set.h"

namespace kestrel::rt {

// Built on first use, so code running during static initialisation can already call it.
Settings& settings() noexcept {
    static Settings s;
    return s;
}

// Assigns over the existing object instead of replacing it, so references obtained from settings()
// stay valid and see the defaults.
void reset_settings() {
    settings() = Settings();
}

namespace {

// A logical setting accepts .T./.F. and the words ON/OFF.
bool to_logical(const Value& v, bool& out) {
    if (v.is_logical()) {
        out = v.logical();
        return true;
    }
    if (!v.is_string())
        return false;
    std::string s = upper(v.str());
    if (s == "ON") {
        out = true;
        return true;
    }
    if (s == "OFF") {
        out = false;
        return true;
    }
    return false;
}

// Each setting as a reference to its storage, with its kind.
struct Slot {
    enum Kind { None, Logical, Number, Text } kind = None;
    bool* b = nullptr;
    int* n = nullptr;
    std::string* s = nullptr;
};

// The pointers lead into the live object, so writing through a Slot changes the setting at once.
// An unknown id gives kind None with null pointers, so check the kind before dereferencing.
Slot slot_of(int id) {
    Settings& s = settings();
    auto L = [](bool& b) { return Slot{Slot::Logical, &b, nullptr, nullptr}; };
    auto N = [](int& n) { return Slot{Slot::Number, nullptr, &n, nullptr}; };
    auto T = [](std::string& t) { return Slot{Slot::Text, nullptr, nullptr, &t}; };
    switch (id) {
    case SET_EXACT:
        return L(s.exact);
    case SET_FIXED:
        return L(s.fixed);
    case SET_DECIMALS:
        return N(s.decimals);
    case SET_DATEFORMAT:
        return T(s.date_format);
    case SET_EPOCH:
        return N(s.epoch);
    case SET_PATH:
        return T(s.path);
    case SET_DEFAULT:
        return T(s.default_dir);
    case SET_EXCLUSIVE:
        return L(s.exclusive);
    case SET_SOFTSEEK:
        return L(s.softseek);
    case SET_UNIQUE:
        return L(s.unique);
    case SET_DELETED:
        return L(s.deleted);
    case SET_CANCEL:
        return L(s.cancel);
    case SET_DEBUG:
        return N(s.debug);
    case SET_TYPEAHEAD:
        return N(s.typeahead);
    case SET_COLOR:
        return T(s.color);
    case SET_CURSOR:
        return N(s.cursor);
    case SET_CONSOLE:
        return L(s.console);
    case SET_ALTERNATE:
        return L(s.alternate);
    case SET_ALTFILE:
        return T(s.altfile);
    case SET_DEVICE:
        return T(s.device);
    case SET_EXTRA:
        return L(s.extra);
    case SET_EXTRAFILE:
        return T(s.extrafile);
    case SET_PRINTER:
        return L(s.printer);
    case SET_PRINTFILE:
        return T(s.printfile);
    case SET_MARGIN:
        return N(s.margin);
    case SET_BELL:
        return L(s.bell);
    case SET_CONFIRM:
        return L(s.confirm);
    case SET_ESCAPE:
        return L(s.escape);
    case SET_INSERT:
        return L(s.insert);
    case SET_EXIT:
        return L(s.exit);
    case SET_INTENSITY:
        return L(s.intensity);
    case SET_SCOREBOARD:
        return L(s.scoreboard);
    case SET_DELIMITERS:
        return L(s.delimiters);
    case SET_DELIMCHARS:
        return T(s.delimchars);
    case SET_WRAP:
        return L(s.wrap);
    case SET_MESSAGE:
        return N(s.message);
    case SET_MCENTER:
        return L(s.mcenter);
    case SET_SCROLLBREAK:
        return L(s.scrollbreak);
    default:
        return {};
    }
}

Value read(const Slot& s) {
    switch (s.kind) {
    case Slot::Logical:
        return Value(*s.b);
    case Slot::Number:
        return Value(*s.n);
    case Slot::Text:
        return Value(*s.s);
    case Slot::None:
        break;
    }
    return Value();
}

bool has_century(const std::string& fmt) {
    return upper(fmt).find("YYYY") != std::string::npos;
}

} // namespace

Value set(int id) {
    return read(slot_of(id));
}

Value set(int id, const Value& v) {
    Slot s = slot_of(id);
    // Must be read before the switch, which overwrites the same storage.
    Value old = read(s);
    switch (s.kind) {
    case Slot::Logical:
        to_logical(v, *s.b);
        break;
    case Slot::Number:
        if (v.is_number()) {
            std::int64_t n = v.as_int();
            // Decimals are shown with at most 15 digits after the point.
            if (id == SET_DECIMALS)
                n = n < 0 ? 0 : n > 15 ? 15 : n;
            *s.n = int(n);
        }
        break;
    case Slot::Text:
        if (v.is_string()) {
            *s.s = std::string(v.str());
            // The flag follows the new format: "dd.mm.yyyy" turns it on, "dd.mm.yy" turns it off.
            if (id == SET_DATEFORMAT)
                settings().century = has_century(*s.s);
        }
        break;
    case Slot::None:
        break;
    }
    return old;
}

bool century() {
    return settings().century;
}

// Edits only the year letters, so the order of the parts and the separators survive. Nothing is
// touched when the state is already as asked.
bool set_century(bool on) {
    Settings& s = settings();
    bool old = s.century;
    if (on == old)
        return old;
    std::string& f = s.date_format;
    if (on) {
        // The first run of year letters widens to four.
        std::size_t p = f.find_first_of("yY");
        if (p != std::string::npos) {
            std::size_t e = f.find_first_not_of("yY", p);
            std::size_t n = (e == std::string::npos ? f.size() : e) - p;
            // Repeats the letter found, keeping its case: "mm/dd/yy" has p = 6 and n = 2, so two
            // more y's give "mm/dd/yyyy".
            if (n < 4)
                f.insert(p, 4 - n, f[p]);
        }
    } else {
        std::size_t p = f.find_first_of("yY");
        if (p != std::string::npos) {
            std::size_t e = f.find_first_not_of("yY", p);
            std::size_t n = (e == std::string::npos ? f.size() : e) - p;
            // A run of four loses two letters, so "mm/dd/yyyy" returns to "mm/dd/yy".
            if (n > 2)
                f.erase(p, n - 2);
        }
    }
    s.century = on;
    return old;
}

// SET FIXED affects doubles only; integers keep their own count even when it is on.
int display_decimals(const Value& number) noexcept {
    if (number.is_double() && settings().fixed)
        return settings().decimals;
    return number.decimals();
}

} // namespace kestrel::rt
