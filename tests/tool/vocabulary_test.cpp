// One vocabulary for every per-record subcommand: each output mode has the record number and
// the name first ("record", "name"), a header line for the table and TSV, and a bad record
// reported as a row with its number, its name and the reason ("error") plus the reader's message
// (on a terminal only the row).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qel {
namespace {

using test::RunTool;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> Cells(const std::string& line, char sep) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The blank-separated words of a table line.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(ToolVocabulary, EveryRecordSubcommandInEveryOutputMode) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string data = QEL_TEST_DATA_DIR;
    const std::string file = data + "/io/bad_between_good.sdf";  // caffeine, bad, ibuprofen
    const std::string reason = "a field of atom line 1 is not a number";
    const std::string subcommands[] = {"info", "props", "rings", "fragments", "geometry",
                                       "search " + data + "/io/query_c.mol"};
    for (const std::string& sub : subcommands) {
        const bool props = sub == "props";
        std::vector<std::string> tsvKeys;
        for (const std::string mode : {"--tsv", "--table", "--json"}) {
            const std::string args = sub + " " + mode + " " + file;
            const auto r = RunTool(args);
            EXPECT_EQ(r.code, 1) << args;
            EXPECT_NE(r.err.find("record 2 (line 49): " + reason), std::string::npos) << args << r.err;
            const auto lines = Lines(r.out);
            ASSERT_FALSE(lines.empty()) << args;
            std::vector<long> records;  // the record number of each row
            if (mode == "--json") {
                for (const auto& line : lines) {
                    const auto row = nlohmann::ordered_json::parse(line);
                    ASSERT_TRUE(row.is_object()) << args << line;
                    ASSERT_EQ(row.begin().key(), "record") << args << line;
                    records.push_back(row["record"].get<long>());
                    if (records.back() == 2) {
                        EXPECT_EQ(row["error"], reason) << args;
                        // The name line was read before the bad atom line.
                        EXPECT_EQ(row.value("name", ""), "aspirin") << args << line;
                        continue;
                    }
                    EXPECT_FALSE(row.contains("error")) << args << line;
                    EXPECT_EQ(std::next(row.begin()).key(), "name") << args << line;
                    // The columns of the TSV are the members of the object.
                    for (std::size_t k = 2; k + 1 < tsvKeys.size(); ++k) {
                        EXPECT_EQ(row.contains(tsvKeys[k]), !props) << args << tsvKeys[k];
                    }
                    if (props) {
                        EXPECT_TRUE(row["items"].is_array()) << args;
                    }
                }
            } else {
                const bool tsv = mode == "--tsv";
                const auto header = tsv ? Cells(lines[0], '\t') : Words(lines[0]);
                if (tsv) tsvKeys = header;
                ASSERT_GE(header.size(), 3u) << args;
                EXPECT_EQ(header[0], "record") << args;
                EXPECT_EQ(header[1], "name") << args;
                EXPECT_EQ(header.back(), "error") << args;
                for (std::size_t i = 1; i < lines.size(); ++i) {
                    const auto cells = tsv ? Cells(lines[i], '\t') : Words(lines[i]);
                    records.push_back(std::stol(cells[0]));
                    if (tsv) {
                        EXPECT_EQ(cells.size(), header.size()) << args << "\n" << lines[i];
                    }
                    const bool bad = records.back() == 2;
                    EXPECT_EQ(lines[i].find(reason) != std::string::npos, bad) << args << lines[i];
                    const char* name = records.back() == 1 ? "caffeine"
                                       : bad               ? "aspirin"
                                                           : "ibuprofen";
                    EXPECT_EQ(cells[1], name) << args << lines[i];
                }
            }
            // Every record once, in file order (props: one TSV row per data item).
            records.erase(std::unique(records.begin(), records.end()), records.end());
            EXPECT_EQ(records, (std::vector<long>{1, 2, 3})) << args << "\n" << r.out;
        }
    }
}

// On a terminal (standard output and standard error both on it) a bad record is shown once, as
// its row; in a pipe the reader's message goes to standard error as well.
TEST(ToolVocabulary, BadRecordShownOnceOnATerminal) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    if (std::system("script --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    const std::string file = std::string(QEL_TEST_DATA_DIR) + "/io/bad_between_good.sdf";
    const std::string reason = "a field of atom line 1 is not a number";
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t p = text.find(reason); p != std::string::npos;
             p = text.find(reason, p + 1))
            ++n;
        return n;
    };
    for (const std::string sub : {"info", "props", "rings"}) {
        // script(1) runs the tool on a new terminal and copies what it shows.
        const std::string cmd =
            "script -qec '" + std::string(QEL_TOOL_PATH) + " " + sub + " " + file + "' /dev/null";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string shown;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) shown.append(buf, n);
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << sub << shown;
        EXPECT_EQ(count(shown), 1u) << sub << "\n" << shown;
        EXPECT_NE(shown.find("aspirin"), std::string::npos) << sub << "\n" << shown;

        const auto piped = RunTool(sub + " " + file);
        EXPECT_EQ(count(piped.out), 1u) << sub;
        EXPECT_EQ(count(piped.err), 1u) << sub;
    }
}

}  // namespace
}  // namespace qel
