/*
 * Takes a snapshot of the running program and turns it, together with the error object, into the
 * text of the error report. gather_report_facts asks the system and the runtime for the call
 * levels, work areas, classes and machine figures. format_report lays those facts out section by
 * section through a Writer and reads the error's own fields as it goes. The description and stack
 * lines have functions of their own, so error_dialog can still show them when the full report
 * fails. Storing the text is a separate last step in write_report.
 */
#include "source/function/error_report.h"

#include "platform/kernel/atomic_file.h"
#include "runtime/frame.h"
#include "runtime/lib/dates.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/workarea.h"
#include "runtime/object.h"
#include "source/function/sysinfo.h"
#include "source/function/valtochar.h"

#include <win32/windows.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace kestrel {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// The report lists call levels up to this one, as deep as a reader follows.
constexpr int kLastLevel = 73;
// How much of one value the report shows.
constexpr std::size_t kValueLimit = 256;
// The runtime's name and version, as the report's "Compiler version" gives it.
constexpr std::string_view kRuntimeVersion = "Kestrel xBase runtime 0.1";

std::string digits(std::int64_t n) {
    return std::to_string(n);
}

// Str(n, width): right-aligned in `width`, wider when the number needs it,
// so a large figure is never lost to asterisks.
std::string right(std::string text, std::size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}
std::string right(std::uint64_t n, std::size_t width) {
    return right(std::to_string(n), width);
}

// Left-aligned counterpart of right(). Longer text is kept whole, so an alias of more than 15
// characters pushes the rest of its line to the right instead of being cut.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// "9,999,999" with as many groups as the number has.
std::string with_commas(std::uint64_t n) {
    std::string d = std::to_string(n);
    // Works from the right end so that earlier insertions don't shift later positions: 1234567
    // gets a comma at 4, then at 1, giving 1,234,567. The index is signed because it starts at
    // zero or below for three digits or fewer, and the loop must then not run.
    for (int i = static_cast<int>(d.size()) - 3; i > 0; i -= 3)
        d.insert(static_cast<std::size_t>(i), ",");
    return d;
}

std::string logical(bool b) {
    return b ? ".T." : ".F.";
}

// cGetInfo: what a variable holds, in a few words.
std::string info_text(const rt::Value& v) {
    if (v.is_string())
        return "\"" + report_value(v.str()) + "\"";
    // Objects and arrays are described by class name or length, not by contents, which keeps each
    // variable to one line. An array of three elements reads "Len:    3".
    if (v.is_object())
        return "Class: " + v.object_ptr()->class_name();
    if (const rt::Array* a = v.array_ptr())
        return "Len: " + right(static_cast<std::uint64_t>(a->size()), 4);
    // The text goes through report_value as strings do, so a line break or other control character
    // in it can't split the report's line.
    return report_value(val_to_char(v));
}

// Collects the report in memory, ending each line with CR LF. A heading puts a blank line before
// itself, except the first, and an underline as long as its title.
class Writer {
public:
    void line(std::string_view text = {}) {
        out_.append(text);
        out_.append(kCrLf);
    }
    void heading(std::string_view title, bool first = false) {
        if (!first)
            line();
        line(title);
        line(std::string(title.size(), '='));
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Numbers the values from 1 within their kind. An empty list writes nothing, so a call without
// parameters shows its name alone.
void variables(Writer& w, const char* kind, const std::vector<rt::Value>& values) {
    for (std::size_t j = 0; j < values.size(); ++j)
        w.line(std::string("     ") + kind + " " + right(static_cast<std::uint64_t>(j + 1), 3) +
               ":    " + values[j].valtype() + "    " + info_text(values[j]));
}

void area(Writer& w, const ReportArea& a) {
    w.line();
    // The selection mark and its blank alternative are both three characters wide, so the aliases
    // line up whichever area is selected.
    w.line(right(static_cast<std::uint64_t>(a.number), 3) + ": " + (a.selected ? "=> " : "   ") +
           padded(a.alias, 15) + std::string(20, ' ') + "RddName: " + a.driver);
    w.line("     ==============================");
    w.line("     RecNo    RecCount    BOF   EOF");
    w.line("    " + right(a.recno, 7) + std::string(6, ' ') + right(a.reccount, 7) +
           std::string(6, ' ') + logical(a.bof) + "   " + logical(a.eof));
    w.line();
    if (a.driver == rt::db::kArrayDriver)
        return;
    // The runtime's tables keep no index orders and no relations, so both
    // lists stay empty under their headings.
    w.line("     Indexes in use " + std::string(23, ' ') + "TagName");
    w.line();
    w.line("     Relations in use");
}

} // namespace

std::string report_value(std::string_view text) {
    std::string out;
    const std::size_t shown = std::min(text.size(), kValueLimit);
    // The limit counts bytes of the input, not of the output: 256 control characters become 1024
    // characters, plus the dots that mark a cut.
    for (std::size_t i = 0; i < shown; ++i) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative,
        // fall below 0x20 and be escaped. As it is, they pass through unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            // Four characters and the terminating null: a line feed becomes \x0A.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (shown < text.size())
        out += "...";
    return out;
}

std::string error_message(rt::Error& err) {
    const rt::Value oscode = err.get("OsCode");
    const rt::Value subsystem = err.get("SubSystem");
    const rt::Value subcode = err.get("SubCode");
    const rt::Value severity = err.get("Severity");
    const rt::Value description = err.get("Description");
    std::string text;
    // A nonzero system code replaces the severity word: code 32 gives "(DOS Error 32) ". Otherwise
    // a numeric severity above 1 reads "Error " and anything else, a missing severity included,
    // "Warning ".
    if (!oscode.is_number() || oscode.as_int() == 0)
        text = severity.is_number() && severity.as_int() > 1 ? "Error " : "Warning ";
    else
        text = "(DOS Error " + digits(oscode.as_int()) + ") ";
    text += subsystem.is_string() ? subsystem.to_std_string() : "???";
    text += subcode.is_number() ? "/" + digits(subcode.as_int()) : "/???";
    if (description.is_string())
        text += "  " + description.to_std_string();
    const rt::Value file = err.get("FileName");
    const rt::Value operation = err.get("Operation");
    // The file name wins over the operation, so at most one of them follows the description. When
    // both are empty the line ends without a colon.
    if (!rt::empty(file))
        text += ": " + val_to_char(file);
    else if (!rt::empty(operation))
        text += ": " + val_to_char(operation);
    return text;
}

// The CR LF belongs to the result, for callers that use the line by itself. format_report has to
// strip it again before passing the line to its Writer.
std::string description_line(rt::Error& err) {
    return "   Error description: " + error_message(err) + std::string(kCrLf);
}

// The lines carry no CR LF, unlike description_line, because the dialog uses them as list items
// and the Writer adds its own line ends.
std::vector<std::string> stack_lines(const std::vector<ReportFrame>& frames) {
    std::vector<std::string> lines;
    lines.reserve(frames.size());
    for (const ReportFrame& f : frames)
        lines.push_back("   Called from: " + f.file + " => " + f.name + "(" + digits(f.line) + ")");
    return lines;
}

std::string elapsed_text(const ReportClock& from, const ReportClock& to) {
    std::int64_t seconds = 0;
    if (to.day == from.day)
        seconds = to.second - from.second;
    else
        seconds = (86400 - from.second) + 86400 * (to.day - from.day - 1) + to.second;
    // A clock set back between the two moments would give a negative span, which is shown as zero.
    seconds = std::max<std::int64_t>(seconds, 0);
    return digits(seconds / 3600) + " hours " + digits(seconds / 60 % 60) + " mins " +
           digits(seconds % 60) + " secs ";
}

// Values are turned into text here, which may run the program's own code and raise an error. The
// Report is returned only when complete, so an error midway leaves the caller's one empty, and
// error_dialog then builds the description and stack anew.
Report format_report(rt::Error& err, const ReportFacts& facts) {
    Report report;
    Writer w;
    w.heading("Application", true);
    w.line("   Path and name: " + facts.program_path + " (" + digits(facts.bits) + " bits)");
    w.line("   Size: " + right(with_commas(facts.program_size), 9) + " bytes");
    w.line("   Time from start: " + elapsed_text(facts.started, facts.now));
    char clock[16];
    // Splits the seconds since midnight: 45296 becomes 12:34:56.
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", facts.now.second / 3600 % 100,
                  facts.now.second / 60 % 60, facts.now.second % 60);
    w.line("   Error occurred at: " +
           rt::dtoc(rt::Value::date(static_cast<std::int32_t>(facts.now.day))) + ", " + clock);
    report.description_line = description_line(err);
    w.line(report.description_line.substr(0, report.description_line.size() - kCrLf.size()));
    // The value is held in a local because the array pointer taken from it is used throughout the
    // loop. An error without an argument array gets no "Args:" lines at all.
    const rt::Value args_value = err.get("Args");
    if (const rt::Array* args = args_value.array_ptr()) {
        w.line("   Args:");
        for (std::size_t i = 0; i < args->size(); ++i) {
            const rt::Value& arg = (*args)[i];
            w.line("     [" + right(static_cast<std::uint64_t>(i + 1), 4) + "] = " + arg.valtype() +
                   "   " + report_value(val_to_char(arg)));
        }
    }

    w.heading("Stack Calls");
    report.stack = stack_lines(facts.frames);
    for (const std::string& line : report.stack)
        w.line(line);

    w.heading("System");
    w.line("   CPU type: " + facts.cpu + " " + digits(facts.cpu_mhz) + " Mhz");
    w.line("   Hardware memory: " + std::to_string(facts.memory_megs) + " megs");
    w.line();
    w.line("   Free System resources: " + digits(facts.free_system) + " %");
    w.line("        GDI    resources: " + digits(facts.free_gdi) + " %");
    w.line("        User   resources: " + digits(facts.free_user) + " %");
    w.line();
    w.line("   Compiler version: " + facts.runtime_version);
    w.line("   Windows version: " + digits(facts.os_major) + "." + digits(facts.os_minor) +
           ", Build " + digits(facts.os_build) + " " + facts.service_pack);
    w.line();
    w.line("   Windows total applications running: " + digits(std::ssize(facts.windows)));
    for (std::size_t i = 0; i < facts.windows.size(); ++i)
        w.line("    " + right(static_cast<std::uint64_t>(i + 1), 3) + " " +
               report_value(facts.windows[i]));

    w.heading("Variables in use");
    w.line("   Procedure     Type   Value");
    w.line("   ==========================");
    // Follows the same frames as the stack section, in the same order, so a procedure found there
    // can be matched with its values here.
    for (const ReportFrame& f : facts.frames) {
        w.line("   " + f.name);
        variables(w, "Param", f.params);
        variables(w, "Local", f.locals);
    }

    w.heading("Linked RDDs");
    for (const std::string& rdd : facts.rdds)
        w.line("   " + rdd);

    w.heading("DataBases in use");
    for (const ReportArea& a : facts.areas)
        area(w, a);

    w.heading("Classes in use:");
    for (std::size_t n = 0; n < facts.classes.size(); ++n)
        w.line("   " + right(static_cast<std::uint64_t>(n + 1), 3) + " " + facts.classes[n]);

    w.heading("Memory Analysis");
    w.line("      " + digits(facts.statics) + " Static variables");
    w.line();
    w.line("   Dynamic memory consume:");
    w.line("      Actual  Value: " + right(facts.memory_used, 10) + " bytes");
    w.line("      Highest Value: " + right(facts.memory_highest, 10) + " bytes");
    report.text = w.take();
    // Ctrl-Z, the DOS end-of-file mark, goes after the last CR LF and has no line end of its own.
    report.text += '\x1A';
    return report;
}

std::vector<ReportFrame> gather_frames(int first_level) {
    std::vector<ReportFrame> frames;
    // The last level is included: starting from 2, as error_dialog does, at most 72 levels are
    // looked at.
    for (int level = first_level; level <= kLastLevel; ++level) {
        const rt::FrameRecord* f = rt::frame_at(level);
        if (!f)
            break;
        ReportFrame frame;
        frame.name = f->name();
        // A frame without a name is passed over but still uses up a level, and the walk goes on to
        // its callers. Only a missing frame ends it.
        if (frame.name.empty())
            continue;
        frame.file = f->file();
        frame.line = f->line();
        // A frame carries the parameters of its call; the runtime keeps no
        // locals that a report could read, so that list stays empty.
        for (const rt::Value& p : f->args())
            frame.params.push_back(p);
        frames.push_back(std::move(frame));
    }
    return frames;
}

ReportFacts gather_report_facts(int first_level) {
    ReportFacts facts;
    char path[4096];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // GetModuleFileNameA answers the buffer's size when the path didn't fit, and zero on failure.
    // Both leave the path empty rather than cut short.
    facts.program_path.assign(path, n < sizeof path ? n : 0);
    facts.program_size = fsize(facts.program_path);
    facts.bits = static_cast<int>(sizeof(void*) * 8);
    facts.started = program_start();
    facts.now = clock_now();

    facts.frames = gather_frames(first_level);

    facts.cpu = get_cpu();
    facts.cpu_mhz = get_cpu_speed();
    // The division drops the remainder and the added one makes up for it: 1073741823 gives 1023 +
    // 1 = 1024.
    facts.memory_megs = next_mem() / 1048576 + 1;
    // Fixed figures, not measurements: the report always shows 90 % for the three resources.
    facts.free_system = facts.free_gdi = facts.free_user = 90;
    facts.runtime_version = std::string(kRuntimeVersion);
    OSVERSIONINFOA v{};
    // GetVersionExA requires the structure's size to be set before the call. The rest starts as
    // zeros, so a failed call reports version 0.0 with no service pack.
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExA(&v);
    facts.os_major = static_cast<int>(v.dwMajorVersion);
    facts.os_minor = static_cast<int>(v.dwMinorVersion);
    facts.os_build = static_cast<int>(v.dwBuildNumber);
    facts.service_pack = v.szCSDVersion;
    facts.windows = get_tasks();
    facts.rdds = rt::db::rdd_list();

    const int selected = rt::db::selected();
    for (int a = 1; a <= rt::db::kMaxAreas; ++a) {
        std::string alias = rt::db::alias(a);
        // An empty alias marks an area with nothing open. Areas need not be used in sequence, so
        // the search goes on through the last number.
        if (alias.empty())
            continue;
        ReportArea area;
        area.number = a;
        area.selected = a == selected;
        area.alias = std::move(alias);
        area.driver = rt::db::rdd_name(a);
        // Without a table object the area is still listed, with record figures of zero and both
        // flags false.
        if (rt::dbf::Table* t = rt::db::table(a)) {
            area.recno = t->recno();
            area.reccount = t->record_count();
            area.bof = t->bof();
            area.eof = t->eof();
        }
        facts.areas.push_back(std::move(area));
    }

    // Handles start at 1 and the count itself is a valid handle, hence the inclusive bound. The
    // list stops at the first missing or unnamed class, so a position in it always equals the
    // handle.
    for (std::uint32_t h = 1; h <= rt::Class::class_count(); ++h) {
        const rt::Class* cls = rt::Class::by_handle(h);
        if (!cls || cls->name().empty())
            break;
        facts.classes.push_back(cls->name());
    }

    facts.memory_used = mem_used();
    facts.memory_highest = mem_max();
    return facts;
}

bool write_report(const std::string& path, std::string_view text) {
    // The public file calls take no permissions; the platform's whole-file
    // writer gives the descriptor, so the report is the owner's alone from
    // the moment it exists.
    return kernel::write_file_atomic(path, [text](kernel::AtomicFile& f) {
        // The mode is set before the first byte is written, and when fchmod fails the text isn't
        // written at all. Either failure makes the callback answer false.
        return ::fchmod(f.fd(), 0600) == 0 && f.write(text);
    });
}

} // namespace kestrel
