// Runs the qel tool built with the tests (QEL_TOOL_PATH) through the shell and collects its
// standard output and exit code; standard error is discarded.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace qel::test {

struct ToolResult {
    int code = -1;
    std::string out;
};

inline bool ToolBuilt() { return !std::string(QEL_TOOL_PATH).empty(); }

inline ToolResult RunTool(const std::string& args) {
    ToolResult r;
    const std::string cmd = std::string(QEL_TOOL_PATH) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
    const int status = ::pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace qel::test
