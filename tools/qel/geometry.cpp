// qel geometry FILE: centre, extents, mean bond length and principal axes of every record.
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <qel/qel.h>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace {

struct Options {
    std::string input;
    bool json = false;
};

struct Geometry {
    double cx = 0, cy = 0, cz = 0;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0, xmean = 0, ymean = 0, bond = 0;
    bool axesOk = false;
    double axes[3][3] = {};
};

Geometry Measure(const qel::TCTab& t) {
    Geometry g;
    t.CalcMolCenter(g.cx, g.cy, g.cz);
    g.bond = t.CalcMolExtents(g.xmin, g.ymin, g.xmax, g.ymax, g.xmean, g.ymean);
    g.axesOk = qel::CalcPrincipalAxes(t, g.axes);
    return g;
}

std::string Num(double v) {
    std::ostringstream s;
    s.precision(10);
    s << (v == 0.0 ? 0.0 : v);  // no "-0"

    return s.str();
}

int Run(const Options& opts) {
    using namespace qel;
    tool::Input in(opts.input);
    if (!in.Ok()) return tool::ExitBadInput;

    if (!opts.json) {
        std::cout << "record\tname\tatoms\tcx\tcy\tcz\txmin\tymin\txmax\tymax\txmean\tymean"
                     "\tbond\taxis1\taxis2\taxis3\n";
    } else {
        std::cout << "[";
    }
    bool first = true;
    const bool ok = tool::ForEachRecord(in, [&](std::int64_t index, TCTab& t, bool good) {
        const Geometry g = Measure(t);
        if (opts.json) {
            nlohmann::ordered_json row;
            row["record"] = index;
            row["name"] = t.StrucName;
            if (good) {
                row["atoms"] = t.NAtoms;
                row["centre"] = {g.cx, g.cy, g.cz};
                row["extents"] = {{"xmin", g.xmin}, {"ymin", g.ymin}, {"xmax", g.xmax},
                                  {"ymax", g.ymax}, {"xmean", g.xmean}, {"ymean", g.ymean}};
                row["mean_bond_length"] = g.bond;
                if (g.axesOk) {
                    for (const auto& axis : g.axes) row["axes"].push_back({axis[0], axis[1], axis[2]});
                } else {
                    row["axes"] = nullptr;
                }
            } else {
                row["error"] = "unreadable record";
            }
            std::cout << (first ? "\n" : ",\n")
                      << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else {
            std::cout << index << '\t' << tool::TsvField(t.StrucName);
            if (good) {
                std::cout << '\t' << t.NAtoms;
                for (double v : {g.cx, g.cy, g.cz, g.xmin, g.ymin, g.xmax, g.ymax, g.xmean,
                                 g.ymean, g.bond}) {
                    std::cout << '\t' << Num(v);
                }
                for (const auto& axis : g.axes) {
                    std::cout << '\t';
                    if (g.axesOk) std::cout << Num(axis[0]) << ',' << Num(axis[1]) << ',' << Num(axis[2]);
                }
            } else {
                for (int k = 0; k < 14; ++k) std::cout << '\t';
            }
            std::cout << '\n';
        }
        first = false;
    });
    if (opts.json) std::cout << (first ? "]\n" : "\n]\n");
    return ok ? tool::ExitOk : tool::ExitBadInput;
}

qel::tool::Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "geometry", "Centre, extents, mean bond length and principal axes of every record");
    auto opts = std::make_shared<Options>();
    cmd->add_option("file", opts->input, "Molfile or SD file ('-' for standard input)")
        ->required();
    cmd->add_flag("--json", opts->json, "One JSON object per record, in an array");
    cmd->add_flag("--tsv", [](std::int64_t) {}, "Tab-separated columns (the default)");
    return {cmd, [opts] { return Run(*opts); }};
}

const qel::tool::Registrar registrar("geometry", Setup);

}  // namespace
