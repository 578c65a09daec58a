// Runs the qel tool built with the tests (QEL_TOOL_PATH) through the shell and collects its
// standard output, standard error and exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qel::test {

struct ToolResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline bool ToolBuilt() { return !std::string(QEL_TOOL_PATH).empty(); }

inline ToolResult RunTool(const std::string& args) {
    // Standard error goes to a file of this process and call (tests may run in parallel).
    static std::atomic<int> calls{0};
    const std::filesystem::path errPath =
        std::filesystem::temp_directory_path() /
        ("qel_tool_err_" + std::to_string(::getpid()) + "_" + std::to_string(++calls));
    ToolResult r;
    const std::string cmd = std::string(QEL_TOOL_PATH) + " " + args + " 2>" + errPath.string();
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
    const int status = ::pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    err.close();
    std::filesystem::remove(errPath);
    return r;
}

}  // namespace qel::test
