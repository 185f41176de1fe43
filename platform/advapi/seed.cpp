// First-use contents of the hives. Processor facts come from the host's
// /proc/cpuinfo; versions and names from the kernel's own answers, so the
// registry and GetVersionEx agree.
#include "platform/advapi/seed.h"

#include "platform/kernel/codepage.h"

#include <win32/winbase.h>
#include <win32/winreg.h>

#include <cmath>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

namespace kestrel::advapi {
namespace {

NodeId make(Hive& hive, const std::vector<std::string>& path) {
    NodeId id = kRootNode;
    bool created = false;
    for (const std::string& name : path)
        if (hive.create_child(id, name, "", &id, &created) != ERROR_SUCCESS)
            return 0;
    return id;
}

void put_text(Hive& hive, NodeId key, const std::string& name, const std::string& utf8) {
    std::u16string w = kernel::utf8_to_utf16(utf8);
    w.push_back(0);
    std::string bytes;
    for (char16_t c : w) {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
    }
    hive.set_value(key, name, REG_SZ, bytes);
}

void put_dword(Hive& hive, NodeId key, const std::string& name, DWORD v) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(v >> (8 * i));
    hive.set_value(key, name, REG_DWORD, bytes);
}

// One map of "field" -> value per processor block of /proc/cpuinfo.
std::vector<std::map<std::string, std::string>> processors() {
    std::vector<std::map<std::string, std::string>> out;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    std::map<std::string, std::string> cur;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (!cur.empty())
                out.push_back(std::move(cur));
            cur.clear();
            continue;
        }
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        std::size_t start = line.find_first_not_of(" \t", colon + 1);
        cur[key] = start == std::string::npos ? "" : line.substr(start);
    }
    if (!cur.empty())
        out.push_back(std::move(cur));
    if (out.empty())
        out.resize(static_cast<std::size_t>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))));
    return out;
}

std::string field(const std::map<std::string, std::string>& m, const char* key,
                  const char* fallback) {
    auto it = m.find(key);
    return it == m.end() || it->second.empty() ? fallback : it->second;
}

std::string ansi_call(UINT (*get)(LPSTR, UINT)) {
    char buf[MAX_PATH];
    UINT n = get(buf, MAX_PATH);
    return n && n < MAX_PATH ? kernel::ansi_to_utf8(std::string(buf, n)) : std::string();
}

} // namespace

std::string user_key_name() {
    return "S-1-5-21-1000-1000-1000-" + std::to_string(1000 + ::getuid());
}

void seed_user_hive(Hive& hive) {
    make(hive, {".DEFAULT", "Software"});
    make(hive, {user_key_name(), "Software", "Classes"});
    make(hive, {user_key_name(), "Environment"});
}

void seed_machine_hive(Hive& hive) {
    auto cpus = processors();
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        const auto& cpu = cpus[i];
        NodeId key = make(
            hive, {"HARDWARE", "DESCRIPTION", "System", "CentralProcessor", std::to_string(i)});
        double mhz = std::atof(field(cpu, "cpu MHz", "0").c_str());
        put_dword(hive, key, "~MHz", static_cast<DWORD>(std::lround(mhz)));
        put_text(hive, key, "ProcessorNameString", field(cpu, "model name", "Unknown processor"));
        put_text(hive, key, "VendorIdentifier", field(cpu, "vendor_id", "Unknown"));
        std::string vendor = field(cpu, "vendor_id", "Unknown");
        put_text(hive, key, "Identifier",
                 std::string(vendor == "AuthenticAMD" ? "AMD64" : "Intel64") + " Family " +
                     field(cpu, "cpu family", "0") + " Model " + field(cpu, "model", "0") +
                     " Stepping " + field(cpu, "stepping", "0"));
    }

    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExA(&v);
    std::string version = std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion);
    std::string build = std::to_string(v.dwBuildNumber);
    std::string windows = ansi_call(&GetWindowsDirectoryA);
    char user[256];
    DWORD user_size = sizeof user;
    std::string owner = GetUserNameA(user, &user_size) ? kernel::ansi_to_utf8(user) : "";
    char computer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD computer_size = sizeof computer;
    std::string computer_name =
        GetComputerNameA(computer, &computer_size) ? kernel::ansi_to_utf8(computer) : "KESTREL";

    NodeId nt = make(hive, {"SOFTWARE", "Microsoft", "Windows NT", "CurrentVersion"});
    put_text(hive, nt, "ProductName", "Windows 7 Professional");
    put_text(hive, nt, "CurrentVersion", version);
    put_text(hive, nt, "CurrentBuild", build);
    put_text(hive, nt, "CurrentBuildNumber", build);
    put_text(hive, nt, "CSDVersion", kernel::ansi_to_utf8(v.szCSDVersion));
    put_text(hive, nt, "SystemRoot", windows);
    put_text(hive, nt, "RegisteredOwner", owner);
    put_text(hive, nt, "RegisteredOrganization", "");

    NodeId cv = make(hive, {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"});
    put_text(hive, cv, "ProgramFilesDir", "C:\\Program Files");
    put_text(hive, cv, "CommonFilesDir", "C:\\Program Files\\Common Files");
    put_text(hive, cv, "ProductName", "Windows 7 Professional");
    put_text(hive, cv, "Version", "Windows 7");
    put_text(hive, cv, "VersionNumber", version);

    NodeId name =
        make(hive, {"SYSTEM", "CurrentControlSet", "Control", "ComputerName", "ComputerName"});
    put_text(hive, name, "ComputerName", computer_name);
    make(hive, {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"});
    make(hive, {"SOFTWARE", "Classes"});
}

} // namespace kestrel::advapi
