// The depict subcommand: files it writes and its exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <qel/graphics.h>

#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

int RunTool(const std::string& args) { return qel::test::RunTool(args).code; }

std::string Example(const char* name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }

TEST(DepictTool, WritesPicturesAndReportsBadUse) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const fs::path dir = fs::temp_directory_path() / "qel_depict_cli_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string d = dir.string();
    const struct {
        std::string args;
        int code;
        std::string file;  // expected to exist afterwards, non-empty
    } cases[] = {
        {Example("caffeine.mol") + " -o " + d + "/c.png --size 300x200", 0, d + "/c.png"},
        {Example("caffeine.mol") + " -o " + d + "/c.svg --mode numbers", 0, d + "/c.svg"},
        {Example("caffeine.mol") + " -o " + d + "/c.pdf", 0, d + "/c.pdf"},
        {Example("drugs.sdf") + " --record 2 -o " + d + "/r2.png", 0, d + "/r2.png"},
        {Example("drugs.sdf") + " --all --outdir " + d + "/all", 0, d + "/all/1.png"},
        {Example("drugs.sdf") + " --grid --cell 120 -o " + d + "/grid.png", 0, d + "/grid.png"},
        {Example("drugs.sdf") + " --record 999 -o " + d + "/none.png", 1, ""},
        {d + "/missing.sdf -o " + d + "/x.png", 1, ""},
        {Example("caffeine.mol") + " -o " + d + "/x.gif", 2, ""},
        {Example("caffeine.mol") + " -o " + d + "/x.png --size 0x10", 2, ""},
        {Example("caffeine.mol") + " -o " + d + "/x.png --mode fancy", 2, ""},
        {Example("caffeine.mol") + " --all", 2, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunTool("depict " + c.args), c.code) << c.args;
        if (!c.file.empty()) {
            EXPECT_TRUE(fs::exists(c.file)) << c.file;
            if (fs::exists(c.file)) {
                EXPECT_GT(fs::file_size(c.file), 100u) << c.file;
            }
        }
    }
    // The PNG has the size asked for and shows something besides the background.
    qel::TBitmap png;
    png.LoadFromFile(d + "/c.png");
    EXPECT_EQ(png.Width(), 300);
    EXPECT_EQ(png.Height(), 200);
    int dark = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const qel::TColor p = png.Pixel(x, y);
            dark += qel::GetRValue(p) + qel::GetGValue(p) + qel::GetBValue(p) < 200 ? 1 : 0;
        }
    EXPECT_GT(dark, 100);
    fs::remove_all(dir);
}

// Output that cannot be written fails with exit code 1 in every format, also when the file
// opens and only its writing fails (a link to /dev/full, as on a full disk).
TEST(DepictTool, OutputThatCannotBeWrittenFails) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path dir = fs::temp_directory_path() / "qel_depict_full_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "all");
    for (const char* name : {"full.png", "full.svg", "full.pdf", "all/1.pdf", "all/1.svg"})
        fs::create_symlink("/dev/full", dir / name);
    const std::string d = dir.string();
    for (const std::string& args : {
             Example("caffeine.mol") + " -o " + d + "/full.png --json",
             Example("caffeine.mol") + " -o " + d + "/full.svg --json",
             Example("caffeine.mol") + " -o " + d + "/full.svg --classic --json",
             Example("caffeine.mol") + " -o " + d + "/full.pdf --json",
             Example("drugs.sdf") + " --all --format pdf --outdir " + d + "/all --json",
             Example("drugs.sdf") + " --all --format svg --classic --outdir " + d + "/all --json",
         }) {
        const qel::test::ToolResult r = qel::test::RunTool("depict " + args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.out.find("\"drawn\""), std::string::npos) << args << ": " << r.out;
        EXPECT_NE(r.err.find("annot write"), std::string::npos) << args << ": " << r.err;
    }
    fs::remove_all(dir);
}

// A contact sheet is checked against the bitmap's limits record by record: the record that
// would not fit stops the reading, so a bad record after it is never reached, and nothing of
// the too-large sheet is drawn or written.
TEST(DepictTool, ContactSheetTooLargeStopsAtTheFirstRecordBeyond) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const fs::path dir = fs::temp_directory_path() / "qel_depict_sheet_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // One column of 2000-pixel cells holds 16 records (16 x 2024 rows of the 32767 a side
        // may have); the 17th does not fit.
        std::ofstream smi(dir / "many.smi");
        for (int i = 1; i <= 17; ++i) smi << "CCO ethanol" << i << "\n";
        smi << "C1CC bad\n";
    }
    const std::string in = (dir / "many.smi").string();
    const std::string sheet = (dir / "sheet.png").string();
    const std::string grid = " --grid --cell 2000 --columns 1 -o " + sheet;
    qel::test::ToolResult r = qel::test::RunTool("depict " + in + grid);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("record 18"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(sheet));
    // With --limit the same file gives a sheet (and the bad record is not reached).
    r = qel::test::RunTool("depict " + in + grid + " --limit 2 --json");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"drawn\":2"), std::string::npos) << r.out;
    qel::TBitmap png;
    png.LoadFromFile(sheet);
    EXPECT_EQ(png.Width(), 2000);
    EXPECT_EQ(png.Height(), 2 * 2024);
    fs::remove_all(dir);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Threads change nothing in what is written: every file and the contact sheet are the same
// bytes with -j 1 and -j 3, for each look.
TEST(DepictTool, ThreadsWriteTheSameBytes) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const fs::path dir = fs::temp_directory_path() / "qel_depict_jobs_test";
    fs::remove_all(dir);
    const std::string in = Example("drugs.sdf");
    for (const std::string look : {"", " --classic", " --format svg"}) {
        SCOPED_TRACE(look);
        for (const char* j : {"1", "3"}) {
            const std::string d = (dir / j).string();
            ASSERT_EQ(RunTool("depict " + in + " --all --outdir " + d + look + " -j " + j), 0);
            if (look != " --format svg") {
                ASSERT_EQ(RunTool("depict " + in + " --grid -o " + d + "/sheet.png" + look + " -j " + j), 0);
            }
        }
        int files = 0;
        for (const auto& e : fs::directory_iterator(dir / "1")) {
            ++files;
            EXPECT_EQ(ReadAll(e.path()), ReadAll(dir / "3" / e.path().filename())) << e.path();
        }
        EXPECT_GT(files, 2);
        fs::remove_all(dir);
    }
}

}  // namespace
