// Set(): the runtime's settings, numbered as xBase's set.ch numbers them.
// Set(n) answers the current value; Set(n, v) assigns and answers the old.
// The C++ side reads the hot ones through settings() without a Value.
#pragma once

#include "runtime/value.h"

#include <string>

namespace kestrel::rt {

enum SetId : int {
    SET_EXACT = 1,
    SET_FIXED = 2,
    SET_DECIMALS = 3,
    SET_DATEFORMAT = 4,
    SET_EPOCH = 5,
    SET_PATH = 6,
    SET_DEFAULT = 7,
    SET_EXCLUSIVE = 8,
    SET_SOFTSEEK = 9,
    SET_UNIQUE = 10,
    SET_DELETED = 11,
    SET_CANCEL = 12,
    SET_DEBUG = 13,
    SET_TYPEAHEAD = 14,
    SET_COLOR = 15,
    SET_CURSOR = 16,
    SET_CONSOLE = 17,
    SET_ALTERNATE = 18,
    SET_ALTFILE = 19,
    SET_DEVICE = 20,
    SET_EXTRA = 21,
    SET_EXTRAFILE = 22,
    SET_PRINTER = 23,
    SET_PRINTFILE = 24,
    SET_MARGIN = 25,
    SET_BELL = 26,
    SET_CONFIRM = 27,
    SET_ESCAPE = 28,
    SET_INSERT = 29,
    SET_EXIT = 30,
    SET_INTENSITY = 31,
    SET_SCOREBOARD = 32,
    SET_DELIMITERS = 33,
    SET_DELIMCHARS = 34,
    SET_WRAP = 35,
    SET_MESSAGE = 36,
    SET_MCENTER = 37,
    SET_SCROLLBREAK = 38,
    SET_COUNT = 38, // the highest number
};

struct Settings {
    bool exact = false;
    bool fixed = false;
    int decimals = 2;
    // Kept in step with `century`: turning the century on widens "yy" to
    // "yyyy" in the format, turning it off narrows it back.
    std::string date_format = "mm/dd/yy";
    bool century = false;
    int epoch = 1900;
    std::string path;
    std::string default_dir;
    bool exclusive = true;
    bool softseek = false;
    bool unique = false;
    bool deleted = false;
    bool cancel = true;
    int debug = 0;
    int typeahead = 50;
    std::string color = "W/N,N/W,N/N,N/N,N/W";
    int cursor = 1;
    bool console = true;
    bool alternate = false;
    std::string altfile;
    std::string device = "SCREEN";
    bool extra = false;
    std::string extrafile;
    bool printer = false;
    std::string printfile;
    int margin = 0;
    bool bell = false;
    bool confirm = false;
    bool escape = true;
    bool insert = false;
    bool exit = false;
    bool intensity = true;
    bool scoreboard = true;
    bool delimiters = false;
    std::string delimchars = "::";
    bool wrap = false;
    int message = 0;
    bool mcenter = false;
    bool scrollbreak = true;
};

// The live settings of this process.
Settings& settings() noexcept;
// Back to the defaults (tests call this between cases).
void reset_settings();

// Set(n) and Set(n, v). An unknown number answers NIL; a value of the wrong
// type for the setting is ignored (the old value stays and is answered).
// Logical settings also accept "ON"/"OFF".
Value set(int id);
Value set(int id, const Value& v);

// __SetCentury(): answers the old state; with an argument, changes it.
bool century();
bool set_century(bool on);

// The decimals Str and Transform show for a number: SET DECIMALS when SET
// FIXED is on, the number's own otherwise.
int display_decimals(const Value& number) noexcept;

} // namespace kestrel::rt
