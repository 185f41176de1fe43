// WinExec and the memory status queries.
#include "platform/kernel/process.h"

#include "platform/kernel/paths.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Turns a Windows command line into a native child process and fills the Win32 memory structures
// from Linux sysinfo. WinExec converts its text to UTF-8, splits it into arguments, then either
// resolves a program given with a path or leaves a bare name to the PATH search. The outcome comes
// back as one number, where values above 31 mean started. The older memory query runs through the
// newer one and copies its fields. No state is kept between calls.
extern char** environ;

namespace kestrel::kernel {

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\')
                    ++n, ++i;
                // An even run leaves the quote unread, so the next pass treats it as grouping.
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash and open or close a group.
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg.push_back('"');
                        ++i;
                    }
                    continue;
                }
                arg.append(n, '\\');
                continue;
            }
            if (line[i] == '"') {
                // Inside quotes, "" stands for one quote.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(line[i++]);
        }
        // Pushed even when empty, so a bare "" still counts as an argument. A quote left open runs
        // to the end of the line.
        out.push_back(std::move(arg));
    }
    return out;
}

namespace {

std::string lower_ascii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// The names to try for a program: as written, lower case, and both again
// without a ".exe" ending.
std::vector<std::string> program_names(const std::string& name) {
    std::vector<std::string> out{name, lower_ascii(name)};
    std::string lower = lower_ascii(name);
    // "Foo.EXE" yields "Foo.EXE", "foo.exe", "Foo" and "foo", in that order. The length test keeps
    // a name that is just ".exe" from becoming empty.
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) {
        out.push_back(name.substr(0, name.size() - 4));
        out.push_back(lower.substr(0, lower.size() - 4));
    }
    return out;
}

bool has_path(const std::string& s) {
    return s.find_first_of("\\/") != std::string::npos || (s.size() > 1 && s[1] == ':');
}

// Spawns argv; answers 0 or the errno of the failure.
int spawn(const std::string& program, std::vector<std::string> args, bool search) {
    // Needs at least one argument. args is a copy, so win_exec can pass the same list again with
    // the next name.
    args[0] = program;
    std::vector<char*> argv;
    // argv points into the strings of args, which must not change or go away until the spawn call
    // returns.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // Both calls return the error number directly instead of setting errno.
    int rc = search ? ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                    : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        return rc;
    // Nobody waits for a WinExec'd program; reap it so it leaves no zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return 0;
}

UINT win_exec(const std::string& line) {
    std::vector<std::string> args = split_command_line(line);
    if (args.empty())
        return ERROR_FILE_NOT_FOUND;
    int err = ENOENT;
    if (has_path(args[0])) {
        ResolvedPath r = resolve_path(args[0]);
        if (r.error)
            return r.error == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : r.error;
        // The lookup has already ignored case, so this mainly finds a program whose file lacks the
        // ".exe" ending.
        if (!r.exists) {
            for (const std::string& alt : program_names(r.native)) {
                if (::access(alt.c_str(), X_OK) == 0) {
                    r.native = alt;
                    r.exists = true;
                    break;
                }
            }
        }
        if (!r.exists)
            return static_cast<UINT>(error_from_errno(ENOENT, r.native));
        err = spawn(r.native, args, false);
    } else {
        for (const std::string& name : program_names(args[0])) {
            // Just ENOENT moves on to the next name; a program that is found but refused, say with
            // EACCES, ends the search with that error.
            err = spawn(name, args, true);
            if (err != ENOENT)
                break;
        }
    }
    switch (err) {
    case 0:
        return 33; // any value above 31 means started
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case EACCES:
        return ERROR_ACCESS_DENIED;
    default:
        return 0; // out of resources
    }
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT) {
    if (!lpCmdLine)
        return ERROR_FILE_NOT_FOUND;
    return win_exec(utf8_arg(lpCmdLine));
}

WINBASEAPI BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX m) {
    // The caller must fill in dwLength beforehand; a wrong size is refused before anything is
    // written.
    if (!m || m->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo si;
    if (::sysinfo(&si) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // sysinfo counts in blocks of mem_unit bytes, so each figure is multiplied by it; zero is read
    // as one byte.
    ULONGLONG unit = si.mem_unit ? si.mem_unit : 1;
    m->ullTotalPhys = si.totalram * unit;
    m->ullAvailPhys = (si.freeram + si.bufferram) * unit;
    m->ullTotalPageFile = (si.totalram + si.totalswap) * unit;
    m->ullAvailPageFile = (si.freeram + si.bufferram + si.freeswap) * unit;
    m->ullTotalVirtual = 1ULL << 47; // the user half of the address space
    m->ullAvailVirtual = m->ullTotalVirtual;
    m->ullAvailExtendedVirtual = 0;
    // With 16000 bytes in total and 4000 available this gives 100 - 25 = 75. The division rounds
    // down, so the load rounds up.
    m->dwMemoryLoad =
        m->ullTotalPhys ? static_cast<DWORD>(100 - (m->ullAvailPhys * 100) / m->ullTotalPhys) : 0;
    return TRUE;
}

WINBASEAPI void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS m) {
    if (!m)
        return;
    // The size must be set or the call below refuses the structure. If it fails, the caller's
    // structure stays untouched.
    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    if (!GlobalMemoryStatusEx(&ex))
        return;
    m->dwLength = sizeof *m;
    m->dwMemoryLoad = ex.dwMemoryLoad;
    m->dwTotalPhys = ex.ullTotalPhys;
    m->dwAvailPhys = ex.ullAvailPhys;
    m->dwTotalPageFile = ex.ullTotalPageFile;
    m->dwAvailPageFile = ex.ullAvailPageFile;
    m->dwTotalVirtual = ex.ullTotalVirtual;
    m->dwAvailVirtual = ex.ullAvailVirtual;
}
