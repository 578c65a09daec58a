// qel rings: the smallest set of smallest rings of every record of a molfile or SD file.
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <qel/ctab.h>

#include "command.h"
#include "common.h"
#include "analysis_records.h"

namespace qel::tool {
namespace {

struct Options {
    std::string input;
    bool json = false;
};

int Run(const Options& opts) {
    Input input(opts.input);
    if (!input.Ok()) return ExitBadInput;
    RingListType rings;
    if (!opts.json) std::cout << "record\tname\tatoms\trings\tsizes\n";
    const bool allGood = ForEachRecord(input, [&](std::int64_t index, TCTab& mol, bool good) {
        if (!good) {
            if (opts.json) {
                std::cout << nlohmann::json{{"record", index}, {"error", "unreadable record"}}.dump()
                          << '\n';
            } else {
                std::cout << index << "\t\t\t\t\n";
            }
            return;
        }
        const std::int32_t n = mol.FindSSSR(rings);
        if (rings.Overflow) {
            Warning(input.Name() + ": record " + std::to_string(index) +
                    ": more than 100 rings; the first 100 are listed");
        }
        if (opts.json) {
            nlohmann::json sizes = nlohmann::json::array();
            for (std::int32_t k = 1; k <= n; ++k) sizes.push_back(rings.Rings[k].NAtoms);
            nlohmann::json out = {{"record", index}, {"name", mol.StrucName},
                                  {"atoms", mol.NAtoms}, {"rings", n}, {"sizes", sizes}};
            if (rings.Overflow) out["overflow"] = true;
            std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << '\n';
        } else {
            std::cout << index << '\t' << TsvField(mol.StrucName) << '\t' << mol.NAtoms << '\t'
                      << n << '\t';
            for (std::int32_t k = 1; k <= n; ++k) {
                std::cout << (k > 1 ? "," : "") << static_cast<int>(rings.Rings[k].NAtoms);
            }
            std::cout << '\n';
        }
    });
    return allGood ? ExitOk : ExitBadInput;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "rings", "Smallest set of smallest rings per record: ring count and ring sizes");
    auto opts = std::make_shared<Options>();
    cmd->add_option("file", opts->input, "Molfile or SD file ('-' for standard input)")
        ->required();
    cmd->add_flag("--json", opts->json, "One JSON object per record");
    AddStructureReadFlags(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("rings", Setup);

}  // namespace
}  // namespace qel::tool
