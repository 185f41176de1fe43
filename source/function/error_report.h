// The error report ("Error.log"): what the error handler gathers about the
// program when an error reaches it, the text it writes from that, and the
// one-line description of an error.
#pragma once

#include "runtime/error.h"
#include "runtime/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// One call level of the program, as the report lists it.
struct ReportFrame {
    std::string name; // "NAME", "CLASS:METHOD" or "(b)NAME"
    std::string file;
    int line = 0;
    std::vector<rt::Value> params;
    std::vector<rt::Value> locals;
};

// One work area with a table open.
struct ReportArea {
    int number = 0;
    bool selected = false;
    std::string alias;
    std::string driver;
    std::uint32_t recno = 0;
    std::uint32_t reccount = 0;
    bool bof = false;
    bool eof = false;
};

// A moment as the runtime's clock gives it: a julian day and the seconds
// since that day's midnight.
struct ReportClock {
    std::int64_t day = 0;
    int second = 0;
};

// Everything the report says besides the error itself.
struct ReportFacts {
    std::string program_path;
    std::uint64_t program_size = 0;
    int bits = 0;
    ReportClock started;
    ReportClock now;
    std::vector<ReportFrame> frames;
    std::string cpu;
    int cpu_mhz = 0;
    std::uint64_t memory_megs = 0;
    int free_system = 0, free_gdi = 0, free_user = 0;
    std::string runtime_version;
    int os_major = 0, os_minor = 0, os_build = 0;
    std::string service_pack;
    std::vector<std::string> windows; // titles of this program's top-level windows
    std::vector<std::string> rdds;
    std::vector<ReportArea> areas;
    std::vector<std::string> classes; // by class handle, from 1
    int statics = 0;
    std::uint64_t memory_used = 0, memory_highest = 0;
};

// The facts of this moment, the call levels counted from `first_level` of
// the shadow stack (the handler and its error block stand below it).
ReportFacts gather_report_facts(int first_level);
// The call levels alone, as the report lists them.
std::vector<ReportFrame> gather_frames(int first_level);

// The text of the report, its error-description line (with its CR LF), and
// the "Called from" lines in stack order.
struct Report {
    std::string text;
    std::string description_line;
    std::vector<std::string> stack;
};
Report format_report(rt::Error& err, const ReportFacts& facts);
// The report's "   Error description: " line, with its CR LF, and its
// "   Called from: " lines.
std::string description_line(rt::Error& err);
std::vector<std::string> stack_lines(const std::vector<ReportFrame>& frames);

// The error in one line: "Error BASE/1003  Variable does not exist: X".
std::string error_message(rt::Error& err);

// TimeFromStart's text between two moments: "1 hours 2 mins 3 secs ".
std::string elapsed_text(const ReportClock& from, const ReportClock& to);

// A value the report shows, its control characters escaped as \xNN and cut
// to a length a reader can take in.
std::string report_value(std::string_view text);

// Writes the report to `path` (native) for its owner's eyes only; false
// when it could not be written.
bool write_report(const std::string& path, std::string_view text);

} // namespace kestrel
