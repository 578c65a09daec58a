// qel geometry FILE: centre, extents, mean bond length and principal axes of every record.
#include <cstdint>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include <nlohmann/json.hpp>
#include <qel/qel.h>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace {

// Measurements of one record. The three principal axes are filled only when axesOk is true;
// otherwise `axes` stays all zeros and must not be printed as a result.
struct Geometry {
    double cx = 0, cy = 0, cz = 0;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0, xmean = 0, ymean = 0, bond = 0;
    bool axesOk = false;
    double axes[3][3] = {};
};

// Takes the centre from CalcMolCenter and the extents and means from CalcMolExtents; `bond` is the
// return value of CalcMolExtents, not an output parameter.
Geometry Measure(const qel::TCTab& t) {
    Geometry g;
    t.CalcMolCenter(g.cx, g.cy, g.cz);
    g.bond = t.CalcMolExtents(g.xmin, g.ymin, g.xmax, g.ymax, g.xmean, g.ymean);
    g.axesOk = qel::CalcPrincipalAxes(t, g.axes);
    return g;
}

int Run(const qel::tool::RecordTableOptions& opts) {
    using namespace qel;
    std::vector<tool::Column> columns{{"atoms", 5}};
    for (const char* key : {"cx", "cy", "cz", "xmin", "ymin", "xmax", "ymax", "xmean", "ymean",
                            "mean_bond_length", "axis1", "axis2", "axis3"})
        columns.push_back({key, 10});
    return tool::PrintRecordTable(opts, columns, [](TCTab& t, nlohmann::ordered_json& row) {
        const Geometry g = Measure(t);
        row["atoms"] = t.NAtoms;
        const std::pair<const char*, double> values[] = {
            {"cx", g.cx},       {"cy", g.cy},       {"cz", g.cz},       {"xmin", g.xmin},
            {"ymin", g.ymin},   {"xmax", g.xmax},   {"ymax", g.ymax},   {"xmean", g.xmean},
            {"ymean", g.ymean}, {"mean_bond_length", g.bond}};
        // `v == 0.0` is also true for -0.0, so a negative zero is written as 0 rather than
        // appearing as "-0" in the JSON and table output.
        for (const auto& [key, v] : values) row[key] = v == 0.0 ? 0.0 : v;  // no "-0"
        const char* axes[] = {"axis1", "axis2", "axis3"};
        // Each axis becomes a three-number array, or null when CalcPrincipalAxes failed, so a
        // failed calculation is never shown as zero vectors.
        for (int k = 0; k < 3; ++k) {
            const auto& a = g.axes[k];
            row[axes[k]] = g.axesOk ? nlohmann::ordered_json{a[0], a[1], a[2]}
                                    : nlohmann::ordered_json(nullptr);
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
