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

int Run(const qel::tool::RecordTableOptions& opts) {
    using namespace qel;
    return tool::PrintRecordTable(
        opts,
        "\tatoms\tcx\tcy\tcz\txmin\tymin\txmax\tymax\txmean\tymean\tbond\taxis1\taxis2\taxis3",
        [](TCTab& t, bool good) {
            if (!good) {
                for (int k = 0; k < 14; ++k) std::cout << '\t';
                return;
            }
            const Geometry g = Measure(t);
            std::cout << '\t' << t.NAtoms;
            for (double v : {g.cx, g.cy, g.cz, g.xmin, g.ymin, g.xmax, g.ymax, g.xmean, g.ymean,
                             g.bond}) {
                std::cout << '\t' << Num(v);
            }
            for (const auto& axis : g.axes) {
                std::cout << '\t';
                if (g.axesOk) std::cout << Num(axis[0]) << ',' << Num(axis[1]) << ',' << Num(axis[2]);
            }
        },
        [](TCTab& t, nlohmann::ordered_json& row) {
            const Geometry g = Measure(t);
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
        });
}

qel::tool::Subcommand Setup(CLI::App& app) {
    auto opts = std::make_shared<qel::tool::RecordTableOptions>();
    auto* cmd = qel::tool::AddRecordTableCommand(
        app, "geometry", "Centre, extents, mean bond length and principal axes of every record",
        *opts);
    return {cmd, [opts] { return Run(*opts); }};
}

const qel::tool::Registrar registrar("geometry", Setup);

}  // namespace
