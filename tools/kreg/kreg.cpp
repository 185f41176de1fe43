// kreg: imports and exports .reg files on the registry of KESTREL_HOME.
//   kreg import <file.reg>
//   kreg export <file.reg> <key> [--regedit4]
// The key is written as in a .reg file ("HKEY_CURRENT_USER\Software\App" or
// "HKCU\Software\App"); an export is in version 5 form unless --regedit4.
#include "platform/advapi/regfile.h"
#include "platform/kernel/atomic_file.h"

#include <win32/windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kreg import <file.reg>\n"
                         "       kreg export <file.reg> <key> [--regedit4]\n");
    return 2;
}

int fail(const char* what, LONG code) {
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    std::fprintf(stderr, "kreg: %s: error %ld %s", what, static_cast<long>(code), text);
    if (!*text || text[std::strlen(text) - 1] != '\n')
        std::fputc('\n', stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace kestrel::advapi;
    if (argc < 3)
        return usage();
    std::string command = argv[1], file = argv[2];
    if (command == "import" && argc == 3) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return fail(file.c_str(), ERROR_FILE_NOT_FOUND);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        LONG rc = import_registry(bytes);
        return rc == ERROR_SUCCESS ? 0 : fail(file.c_str(), rc);
    }
    if (command == "export" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--regedit4"))) {
        RegFormat format = argc == 5 ? RegFormat::Regedit4 : RegFormat::Version5;
        std::string out;
        LONG rc = export_registry(argv[3], format, &out);
        if (rc != ERROR_SUCCESS)
            return fail(argv[3], rc);
        if (!kestrel::kernel::write_file_atomic(file, out))
            return fail(file.c_str(), static_cast<LONG>(GetLastError()));
        return 0;
    }
    return usage();
}
