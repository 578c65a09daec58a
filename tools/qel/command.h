// Subcommand registry of the qel tool. Each subcommand lives in its own source file and
// registers itself with a static Registrar:
//
//   namespace {
//   qel::tool::Subcommand Setup(CLI::App& app) {
//       auto* cmd = app.add_subcommand("element", "Show the data of one element");
//       auto opts = std::make_shared<Options>();
//       cmd->add_option("symbol", opts->symbol, "...")->required();
//       return {cmd, [opts] { return Run(*opts); }};
//   }
//   const qel::tool::Registrar registrar("element", Setup);
//   }
//
// The run function returns the exit code: 0 success, 1 bad input (ExitBadInput), 2 usage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace qel::tool {

inline constexpr int ExitOk = 0;
inline constexpr int ExitBadInput = 1;
inline constexpr int ExitUsage = 2;

struct Subcommand {
    CLI::App* app = nullptr;
    std::function<int()> run;
};

using SetupFn = Subcommand (*)(CLI::App& parent);

struct Registration {
    std::string name;
    SetupFn setup;
};

// All registered subcommands, in registration order (main sorts them by name).
std::vector<Registration>& Registry();

struct Registrar {
    Registrar(const char* name, SetupFn setup) { Registry().push_back({name, setup}); }
};

}  // namespace qel::tool
