// Shared by the table tests: a scratch folder, the table functions by name,
// and another process to share tables with.
#pragma once

#include "runtime/core/fixture.h"
#include "runtime/lib/dbf.h"
#include "runtime/lib/workarea.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class TableTest : public RuntimeTest {
public:
    template <class... A>
    static kestrel::rt::Value call(std::string_view name, A&&... a) {
        using kestrel::rt::Value;
        if constexpr (sizeof...(A) == 0) {
            return kestrel::rt::call_function(name);
        } else {
            const Value args[] = {Value(std::forward<A>(a))...};
            return kestrel::rt::call_function(name,
                                              kestrel::rt::Args(std::span<const Value>(args)));
        }
    }

    // {name, type, length, decimals} rows for dbCreate.
    static kestrel::rt::Value
    structure(std::initializer_list<std::tuple<const char*, const char*, int, int>> rows) {
        using kestrel::rt::Value;
        Value out = Value::array();
        for (const auto& [name, type, length, decimals] : rows)
            out.array_ptr()->push_back(
                Value::array({Value(name), Value(type), Value(length), Value(decimals)}));
        return out;
    }

protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        char pattern[] = "/tmp/kestrel-dbf-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    void TearDown() override {
        kestrel::rt::db::close_all();
        kestrel::rt::dbf::set_net_err(false);
        kestrel::rt::db::rdd_set_default("DBFNTX");
        std::filesystem::remove_all(root_);
        RuntimeTest::TearDown();
    }

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::string bytes(const std::string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_bytes(const std::string& name, const std::string& data) const {
        std::ofstream(root_ / name, std::ios::binary) << data;
    }

    // Opens a table in a new area: shared or exclusive, under an alias.
    bool use(const std::string& name, bool shared, const char* alias = "", bool read_only = false) {
        return call("DBUSEAREA", true, kestrel::rt::Value(), path(name), alias, shared, read_only)
            .logical();
    }

    // Runs `body` in a child process and answers its exit status (-1 when it
    // did not exit). The child inherits this process's open tables; it must
    // open its own under other aliases and leave the inherited ones alone,
    // which _exit does.
    static int in_child(const std::function<int()>& body) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(body());
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path root_;
};
