// Hostile structure files through every structure subcommand of the tool: each gives the same
// exit code, reports each bad record with its number and line, and keeps every good record
// under the same number.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

std::string Hostile(const std::string& name) {
    return std::string(QEL_TEST_DATA_DIR) + "/io/hostile/" + name;
}

struct Good {
    int index;
    std::string name;  // as it starts (a name that is no UTF-8 is checked by its ASCII part)
};
struct Bad {
    int index;
    int line;
    std::string reason;  // part of the message
};
// The verdicts of one file in one model, where they differ from those of the table reader.
struct Verdicts {
    std::vector<Good> good;
    std::vector<Bad> bad;
};
struct Case {
    std::string file;
    std::vector<Good> good;
    std::vector<Bad> bad;
    std::string failure;  // a message for an input that is no structure file at all
    // Molfiles and SD files are read as Molecules of any size: the subcommands that work on
    // the Molecule (info, props, convert) and those that get the table made from it (a record
    // the table cannot hold is bad there) may see other verdicts.
    std::optional<Verdicts> molecule = std::nullopt;
    std::optional<Verdicts> table = std::nullopt;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"empty.sdf", {}, {}, "not a structure file"},
        {"atom_counts.sdf",
         {{1, "first"}, {6, "last"}},
         {{2, 18, "announces 999 atoms"},
          {3, 29, "announces 0 atoms"},
          {4, 35, "announces -3 atoms"},
          {5, 46, "announces 64 atoms"}},
         "",
         Verdicts{{{1, "first"}, {3, "n0"}, {5, "n64"}, {6, "last"}},
                  {{2, 22, "a field of atom line 4 is not a number"},
                   {4, 35, "counts line announces a negative count"}}},
         Verdicts{{{1, "first"}, {6, "last"}},
                  {{2, 22, "a field of atom line 4 is not a number"},
                   {3, 26, "the molecule has no atoms"},
                   {4, 35, "counts line announces a negative count"},
                   {5, 43, "the molecule has 64 atoms (a table holds 63)"}}}},
        {"bond_atoms.sdf",
         {{1, "first"}, {4, "last"}},
         {{2, 23, "atoms 0 and 1: the record has no atom 0"},
          {3, 34, "atoms 1 and 200: the record has no atom 200"}},
         ""},
        {"truncated_between.sdf",
         {{1, "first"}, {4, "last"}},
         {{2, 20, "ends after 1 of 3 atom lines"}, {3, 29, "ends after 1 of 2 bond lines"}},
         ""},
        {"stray_separator.sdf",
         {{1, "first"}, {4, "last"}},
         {{2, 15, "before its counts line"}, {3, 18, "before its counts line"}},
         ""},
        {"crlf.sdf", {{1, "first"}, {2, "last"}}, {}, ""},
        {"cr.sdf", {{1, "first"}, {2, "last"}}, {}, ""},
        {"missing_final.sdf", {{1, "first"}, {2, "last"}}, {}, ""},
        {"nul_bytes.sdf",
         {{1, "first"}, {4, "last"}},
         {{2, 20, "control character"}, {3, 30, "not a number"}},
         ""},
        {"coordinates.sdf",
         {{1, "first"}, {5, "last"}},
         {{2, 19, "not a number"}, {3, 31, "not a number"}, {4, 41, "beyond the range"}},
         "",
         Verdicts{{{1, "first"}, {4, "huge"}, {5, "last"}},
                  {{2, 19, "not a number"}, {3, 31, "not a number"}}},
         Verdicts{{{1, "first"}, {5, "last"}},
                  {{2, 19, "not a number"}, {3, 31, "not a number"}, {4, 37, "beyond the range"}}}},
        {"latin1_name.sdf", {{1, "first"}, {2, "latin"}, {3, "last"}}, {}, ""},
        {"../overlong_lines.sdf", {{1, "NNNNNNNN"}, {2, "ibuprofen"}}, {}, ""},
        {"../binary_junk.sdf", {{2, "ibuprofen"}}, {{1, 0, ""}}, ""},
        // Single molfiles: the verdict the same text gets as an SD record.
        {"mol_bond_missing_atom.mol", {}, {{1, 10, "the record has no atom 7"}}, ""},
        {"mol_nul.mol", {}, {{1, 6, "control character"}}, ""},
        {"mol_huge.mol", {}, {{1, 5, "beyond the range"}}, "", Verdicts{{{1, "m"}}, {}},
         Verdicts{{}, {{1, 1, "beyond the range"}}}},
        {"mol_cut_atoms.mol", {}, {{1, 6, "ends after 1 of 3 atom lines"}}, ""},
        // V3000: read by the Molecule reader.
        {"mol_v3000.mol", {}, {{1, 4, "V3000 is not supported"}}, "", Verdicts{{{1, "m"}}, {}},
         Verdicts{{{1, "m"}}, {}}},
        // A SMILES file: one record per line that holds one, bad lines by their column.
        {"smiles_bad_lines.smi",
         {{1, "first"}, {3, "middle"}, {5, "last"}},
         {{2, 4, "column 2: unclosed ring"}, {4, 6, "column 3: unclosed branch"}},
         ""},
    };
    return cases;
}

// Rows of a TSV output about good records: a record number, a name and an empty error cell
// at the end (a bad record's row may carry its name too, but ends with the reason).
int NamedRows(const std::string& out) {
    int n = 0;
    std::size_t start = 0;
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::size_t p = start;
        while (p < nl && out[p] >= '0' && out[p] <= '9') ++p;
        if (p > start && p + 1 < nl && out[p] == '\t' && out[p + 1] != '\t' && out[nl - 1] == '\t')
            ++n;
    }
    return n;
}

// The message line of stderr that begins with At (empty when there is none).
std::string MessageAt(const std::string& err, const std::string& at) {
    const std::size_t p = err.find(at);
    if (p == std::string::npos) return {};
    return err.substr(p, err.find('\n', p) - p);
}

TEST(HostileFiles, EverySubcommandGivesTheSameVerdictAndRecordNumbers) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string query = std::string(QEL_TEST_DATA_DIR) + "/io/query_c.mol";
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("qel_hostile_" + std::to_string(::getpid()) + ".png"))
                                .string();
    // Each subcommand with how its output names a good record.
    enum class Shows { TsvRow, PropsJson, DrawnCount, SdRecord };
    const struct {
        std::string args;
        Shows shows;
        bool molecule;  // works on the Molecule, not on the table
    } commands[] = {
        {"info --tsv", Shows::TsvRow, true},
        {"props --json", Shows::PropsJson, true},
        {"rings", Shows::TsvRow, false},
        {"search " + query, Shows::TsvRow, true},
        {"fragments", Shows::TsvRow, false},
        {"geometry", Shows::TsvRow, false},
        {"depict --json --grid -o " + png, Shows::DrawnCount, true},
        {"convert -q", Shows::SdRecord, true},
    };
    for (const Case& base : Cases()) {
        for (const auto& cmd : commands) {
            Case c = base;
            if (const auto& v = cmd.molecule ? base.molecule : base.table) {
                c.good = v->good;
                c.bad = v->bad;
            }
            const bool failing = !c.bad.empty() || !c.failure.empty();
            std::string args = cmd.args + " " + Hostile(c.file);
            if (cmd.shows == Shows::SdRecord) args += " -";
            const ToolResult r = RunTool(args);
            const std::string what = args + "\n" + r.err;
            EXPECT_EQ(r.code, failing ? 1 : 0) << what;
            if (!c.failure.empty()) {
                EXPECT_NE(r.err.find(c.failure), std::string::npos) << what;
            }
            for (const Bad& b : c.bad) {
                std::string at = "record " + std::to_string(b.index) + " (line ";
                if (b.line > 0) at += std::to_string(b.line) + "): ";
                const std::string message = MessageAt(r.err, at);
                EXPECT_NE(message.find(b.reason), std::string::npos)
                    << what << "\nwanted: " << at << b.reason;
            }
            if (cmd.args.rfind("search", 0) == 0) {
                // search lists matching records: every good one holds a carbon atom, except a
                // record without atoms, which the Molecule reads as good.
                std::erase_if(c.good, [](const Good& g) { return g.name == "n0"; });
            }
            const int good = static_cast<int>(c.good.size());
            switch (cmd.shows) {
                case Shows::TsvRow:
                    EXPECT_EQ(NamedRows(r.out), good) << what << r.out;
                    for (const Good& g : c.good) {
                        EXPECT_NE(r.out.find("\n" + std::to_string(g.index) + "\t" + g.name),
                                  std::string::npos)
                            << what << r.out;
                    }
                    break;
                case Shows::PropsJson:
                    for (const Good& g : c.good) {
                        const std::string row = "{\"record\":" + std::to_string(g.index) +
                                                ",\"name\":\"" + g.name;
                        EXPECT_NE(r.out.find(row), std::string::npos) << what << r.out;
                    }
                    break;
                case Shows::DrawnCount:
                    if (good > 0) {
                        EXPECT_NE(r.out.find("\"drawn\":" + std::to_string(good)),
                                  std::string::npos)
                            << what << r.out;
                    }
                    break;
                case Shows::SdRecord: {
                    std::size_t records = 0;
                    for (std::size_t p = r.out.find("$$$$"); p != std::string::npos;
                         p = r.out.find("$$$$", p + 1))
                        ++records;
                    EXPECT_EQ(records, c.good.size()) << what;
                    std::size_t at = 0;
                    for (const Good& g : c.good) {
                        at = r.out.find(g.name, at);
                        EXPECT_NE(at, std::string::npos) << what << " " << g.name;
                    }
                    break;
                }
            }
        }
    }
    std::filesystem::remove(png);
}

TEST(HostileFiles, DepictOneRecordDependsOnThatRecordOnly) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("qel_depict_one_" + std::to_string(::getpid()) + ".png"))
                                .string();
    const struct {
        int record;
        int code;
        const char* err;
    } cases[] = {
        {1, 0, ""},
        {4, 0, ""},  // after the bad records 2 and 3, under its own number
        {2, 1, "record 2 (line 20): record ends after 1 of 3 atom lines"},
        {5, 1, "has no record 5"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool("depict --record " + std::to_string(c.record) + " -o " + png +
                                     " " + Hostile("truncated_between.sdf"));
        EXPECT_EQ(r.code, c.code) << c.record << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.record << "\n" << r.err;
    }
    std::filesystem::remove(png);
}

TEST(HostileFiles, FoldHydrogensOnEveryStructureSubcommand) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    // 25 carbons and 52 hydrogens: over the atom limit as drawn, 25 atoms once folded.
    const std::string file = std::string(QEL_TEST_DATA_DIR) + "/io/explicit_hydrogens.sdf";
    const std::string query = std::string(QEL_TEST_DATA_DIR) + "/io/query_c.mol";
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("qel_fold_" + std::to_string(::getpid()) + ".png"))
                                .string();
    const std::string commands[] = {
        "info --tsv", "props", "rings", "search " + query, "fragments", "geometry",
        "depict --grid -o " + png, "convert -q",
    };
    for (const std::string& cmd : commands) {
        const std::string tail = cmd.rfind("convert", 0) == 0 ? " -" : "";
        const ToolResult plain = RunTool(cmd + " " + file + tail);
        // info, props, search, depict and convert read the record as it is drawn; the others
        // need the table.
        const bool molecule = cmd.rfind("info", 0) == 0 || cmd.rfind("props", 0) == 0 ||
                              cmd.rfind("search", 0) == 0 || cmd.rfind("depict", 0) == 0 ||
                              cmd.rfind("convert", 0) == 0;
        EXPECT_EQ(plain.code, molecule ? 0 : 1) << cmd << "\n" << plain.err;
        if (!molecule) {
            EXPECT_NE(plain.err.find("record 1 (line 1): the molecule has 77 atoms"),
                      std::string::npos)
                << cmd << "\n" << plain.err;
        }
        const ToolResult folded = RunTool(cmd + " --fold-hydrogens " + file + tail);
        EXPECT_EQ(folded.code, 0) << cmd << "\n" << folded.err;
    }
    // The data items of the record as drawn.
    EXPECT_NE(RunTool("props " + file).out.find("1\tpentacosane\tNOTE\t77 atoms as drawn"),
              std::string::npos);
    EXPECT_NE(RunTool("info --tsv --fold-hydrogens " + file).out.find("1\tpentacosane\t25\t24\tC25H52"),
              std::string::npos);
    std::filesystem::remove(png);
}

}  // namespace
