// Starting a program of ours as a user would: in a folder of its own, with
// some variables of the environment set or taken away, and waiting for it
// with a limit so that a program that hangs fails its test instead of the
// suite.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kestrel::test {

// Starts `program` in `cwd` with this process's environment, where each
// "NAME=value" of `set` replaces NAME and each NAME of `unset` is left out.
// The process id, or -1.
inline pid_t spawn_program(const std::string& program, const std::string& cwd,
                           const std::vector<std::string>& set,
                           const std::vector<std::string>& unset = {}) {
    auto named = [](const std::string& kv, const std::string& name) {
        return kv.size() > name.size() && kv.compare(0, name.size(), name) == 0 &&
               kv[name.size()] == '=';
    };
    std::vector<std::string> vars(set);
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        bool drop = false;
        for (const std::string& s : set)
            drop |= named(kv, s.substr(0, s.find('=')));
        for (const std::string& u : unset)
            drop |= named(kv, u);
        if (!drop)
            vars.push_back(kv);
    }
    std::vector<char*> env;
    for (std::string& v : vars)
        env.push_back(v.data());
    env.push_back(nullptr);
    std::string prog = program;
    char* argv[] = {prog.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of `pid`, or -1 when it was killed or did not end within
// `ms` (it is killed then).
inline int wait_program(pid_t pid, int ms) {
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kestrel::test
