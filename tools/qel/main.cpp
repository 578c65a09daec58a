// qel: the command-line face of the library. Subcommands register themselves (command.h).
#include <algorithm>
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? ExitOk : ExitUsage;
    }

    for (auto& sub : subcommands) {
        if (sub.app != nullptr && sub.app->parsed()) {
            try {
                return sub.run();
            } catch (const qel::Exception& e) {
                Error(e.what());
                return ExitBadInput;
            } catch (const std::exception& e) {
                Error(std::string("internal error: ") + e.what());
                return ExitBadInput;
            }
        }
    }
    std::cout << app.help();
    return ExitOk;
}
