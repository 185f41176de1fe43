// A registry of its own for each test: KESTREL_HOME in a scratch folder and
// the hives opened afresh.
#pragma once

#include "platform/advapi/registry.h"
#include "platform/kernel/temp_tree.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace kestrel::test {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { advapi::close_hives(); }
    void TearDown() override {
        for (HKEY k : open_)
            RegCloseKey(k);
        advapi::close_hives();
    }

    HKEY create(HKEY root, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        open_.push_back(k);
        return k;
    }
    std::string hive(const char* name) const { return tree.path("home/registry/") + name; }
    // Takes every write permission off the machine's hive, as a system
    // installation would have it, and makes the registry open it afresh.
    void protect_machine_hive() {
        advapi::close_hives();
        ASSERT_EQ(::chmod(hive("machine.db").c_str(), 0444), 0);
    }

    // The bytes and type of a value, read the way callers do: size first.
    std::pair<DWORD, std::string> read(HKEY k, const char16_t* name) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {0, "<missing>"};
        std::string data(size, '\0');
        EXPECT_EQ(
            RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size),
            ERROR_SUCCESS);
        return {type, data};
    }

    TempTree tree;
    ScopedEnv home{"KESTREL_HOME", tree.path("home").c_str()};
    std::vector<HKEY> open_;
};

} // namespace kestrel::test
