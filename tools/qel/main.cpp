// qel: the command-line face of the library. Subcommands register themselves (command.h).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <qel/qel.h>

#include "command.h"
#include "common.h"

namespace qel::tool {

std::vector<Registration>& Registry() {
    static std::vector<Registration> registry;
    return registry;
}

}  // namespace qel::tool

int main(int argc, char** argv) {
    using namespace qel::tool;
    // A reader that closed the pipe (`qel info big.sdf | head`) ends the run quietly, as it
    // does for other filters, even when the parent started us with SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    CLI::App app{"qel: chemistry from the command line -- elements, formulas, structure files, "
                 "rings, substructures and depictions",
                 "qel"};
    app.set_version_flag("--version", std::string("qel ") + QEL_VERSION);
    app.require_subcommand(0, 1);
    app.fallthrough(false);

    auto registry = Registry();
    std::sort(registry.begin(), registry.end(),
              [](const Registration& a, const Registration& b) { return a.name < b.name; });
    std::vector<Subcommand> subcommands;
    subcommands.reserve(registry.size());
    for (const auto& reg : registry) subcommands.push_back(reg.setup(app));

    if (argc < 2) {
        std::cerr << app.help();
        return ExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError& e) {
        // The first word that is no option and no subcommand is a mistyped subcommand.
        const std::string first = argv[1];
        const bool known = std::any_of(registry.begin(), registry.end(),
                                       [&](const Registration& r) { return r.name == first; });
        if (!first.empty() && first[0] != '-' && !known) {
            Error("unknown subcommand '" + first + "' (qel --help lists them)");
            return ExitUsage;
        }
        return app.exit(e) == 0 ? ExitOk : ExitUsage;
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? ExitOk : ExitUsage;
    }

    int code = ExitUsage;
    bool ran = false;
    for (auto& sub : subcommands) {
        if (sub.app != nullptr && sub.app->parsed()) {
            ran = true;
            try {
                code = sub.run();
            } catch (const qel::Exception& e) {
                Error(e.what());
                code = ExitBadInput;
            } catch (const std::exception& e) {
                Error(std::string("internal error: ") + e.what());
                code = ExitBadInput;
            }
            break;
        }
    }
    if (!ran) std::cerr << app.help();
    // Results that could not be written are a failure, whatever the subcommand found.
    int err = std::cout ? 0 : errno;  // the failed write's reason, before other calls reset it
    if (std::cout) {
        errno = 0;
        std::cout.flush();
        err = errno;
    }
    if (!std::cout) {
        Error(std::string("write error on standard output") +
              (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
        return ExitBadInput;
    }
    return code;
}
