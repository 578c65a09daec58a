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

// Only the exit code is used; the tool's output is ignored.
int RunTool(const std::string& args) { return qel::test::RunTool(args).code; }

std::string Example(const char* name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }

TEST(DepictTool, WritesPicturesAndReportsBadUse) {
    // Skips when the build supplied no tool path.
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const fs::path dir = fs::temp_directory_path() / "qel_depict_cli_test";
    // Starts from an empty directory so that leftover files cannot satisfy the checks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string d = dir.string();
    // Exit codes expected here: 0 on success, 1 when the input file or the record is missing, and
    // 2 for bad options such as an unknown extension, a zero size, an unknown mode, or --all
    // without --outdir.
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
                // More than 100 bytes rules out an empty or cut-off file.
                EXPECT_GT(fs::file_size(c.file), 100u) << c.file;
            }
        }
    }
    // The PNG has the size asked for and shows something besides the background.
    qel::TBitmap png;
    png.LoadFromFile(d + "/c.png");
    EXPECT_EQ(png.Width(), 300);
    EXPECT_EQ(png.Height(), 200);
    // Counts pixels whose red, green and blue sum below 200; more than 100 of the 60000 shows that
    // something was drawn.
    int dark = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const qel::TColor p = png.Pixel(x, y);
            dark += qel::GetRValue(p) + qel::GetGValue(p) + qel::GetBValue(p) < 200 ? 1 : 0;
        }
    EXPECT_GT(dark, 100);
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
    // Three looks: the default, --classic and SVG output; no contact sheet is made for SVG.
    for (const std::string look : {"", " --classic", " --format svg"}) {
        SCOPED_TRACE(look);
        for (const char* j : {"1", "3"}) {
            const std::string d = (dir / j).string();
            // The same input is rendered into dir/1 with one job and into dir/3 with three.
            ASSERT_EQ(RunTool("depict " + in + " --all --outdir " + d + look + " -j " + j), 0);
            if (look != " --format svg") {
                ASSERT_EQ(RunTool("depict " + in + " --grid -o " + d + "/sheet.png" + look + " -j " + j), 0);
            }
        }
        int files = 0;
        // Every file from the one-job run must have a byte-identical twin from the three-job run,
        // and at least three files are expected.
        for (const auto& e : fs::directory_iterator(dir / "1")) {
            ++files;
            EXPECT_EQ(ReadAll(e.path()), ReadAll(dir / "3" / e.path().filename())) << e.path();
        }
        EXPECT_GT(files, 2);
        // Cleared so the next look starts from an empty directory.
        fs::remove_all(dir);
    }
}

}  // namespace
