// Settings tests: KESTREL_HOME (WIN.INI, the registry) and the current
// folder in a scratch folder of their own, a fresh framework, and the
// registry's hives opened afresh.
#pragma once

#include "platform/advapi/registry.h"
#include "platform/kernel/temp_tree.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/state.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrel::test {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_framework();
        advapi::close_hives();
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(tree.root());
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd_);
        advapi::close_hives();
        reset_framework();
    }

    static rt::Value send(const rt::Value& o, const char* msg, rt::Args a = {}) {
        return rt::send(o, msg, a);
    }

    TempTree tree;
    ScopedEnv home{"KESTREL_HOME", tree.path("home").c_str()};

private:
    std::filesystem::path old_cwd_;
};

} // namespace kestrel::test
