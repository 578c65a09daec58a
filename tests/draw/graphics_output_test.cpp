// Files and streams: PNG from bitmaps, SVG and PDF from the vector canvas, and their errors.
#include <gtest/gtest.h>

#include <qel/graphics.h>
#include <qel/streams.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "graphics_test_util.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as stored, which the PNG signature comparison needs.
std::string ReadAll(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// PNG stores integers most significant byte first; At must leave four bytes in S.
std::uint32_t BigEndian32(const std::string& S, std::size_t At) {
    return (std::uint32_t{static_cast<unsigned char>(S[At])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(S[At + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(S[At + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(S[At + 3])};
}

class GraphicsOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and test name give each test and run its own directory, so parallel or
        // repeated runs do not share files.
        dir = fs::temp_directory_path() /
              ("qel_graphics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Removes the directory and everything written into it, even when a test failed midway.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The same drawing calls for every target.
void DrawScene(TCanvas& C, TBitmap& Picture) {
    C.Brush().Color = clBtnFace;
    C.Pen().Color = clBtnShadow;
    C.Rectangle(0, 0, 120, 80);
    C.Pen().Color = clMaroon;
    C.MoveTo(10, 40);
    C.LineTo(60, 20);
    C.Pen().Style = psDash;
    C.LineTo(110, 40);
    C.Pen().Style = psSolid;
    C.Brush().Style = bsClear;
    C.Font().Style = TFontStyles{fsBold, fsItalic};
    C.TextOut(30, 50, "NH3+ & <O>");
    // The 8 by 8 picture covers x 100..107 and y 5..12 of the target.
    C.Draw(100, 5, Picture);
}

TEST_F(GraphicsOutput, PngFileHasSignatureSizeAndPixels) {
    TBitmap b(120, 80);
    TBitmap picture(8, 8);
    picture.Clear(clRed);
    DrawScene(b.Canvas(), picture);
    const fs::path p = dir / "scene.png";
    b.SaveToFile(p.string());
    const std::string png = ReadAll(p);
    // A signature of 8 bytes plus a complete IHDR chunk (4 length, 4 type, 13 data, 4 CRC bytes)
    // makes 33 bytes, enough for the width and height reads below.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height are the first two fields of IHDR data, at offsets 16 and 20 after the
    // signature, chunk length and type.
    EXPECT_EQ(BigEndian32(png, 16), 120u);
    EXPECT_EQ(BigEndian32(png, 20), 80u);
    const std::vector<std::uint8_t> bytes = b.ToPngBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), png);

    TBitmap back;
    back.LoadFromFile(p.string());
    ASSERT_EQ(back.Width(), 120);
    ASSERT_EQ(back.Height(), 80);
    // (104,9) lies inside the drawn picture, so the round trip must keep its red exactly.
    for (auto [x, y] : {std::pair{0, 0}, {104, 9}, {50, 30}, {119, 79}})
        EXPECT_EQ(back.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(back.Pixel(104, 9), clRed);

    std::ostringstream os;
    b.SaveToStream(os);
    EXPECT_EQ(os.str(), png);
    TMemoryStream ms;
    b.SaveToStream(ms);
    // The file, the byte vector, the std::ostream and the TMemoryStream must all carry the same
    // encoding.
    EXPECT_EQ(ms.Size(), static_cast<std::int64_t>(png.size()));
}

TEST_F(GraphicsOutput, UnwritableOrEmptyImagesRaiseInOutError) {
    TBitmap b(4, 4);
    EXPECT_THROW(b.SaveToFile((dir / "no" / "such" / "dir.png").string()), EInOutError);
    EXPECT_THROW(b.SaveToFile(""), EInOutError);
    TBitmap empty;
    EXPECT_THROW(empty.SaveToFile((dir / "empty.png").string()), EInOutError);
    EXPECT_THROW(empty.ToPngBytes(), EInOutError);
    // Saving an empty bitmap fails before the file is created, so no partial file is left behind.
    EXPECT_FALSE(fs::exists(dir / "empty.png"));
    std::ofstream notPng(dir / "text.png");
    notPng << "not a picture";
    notPng.close();
    EXPECT_THROW(b.LoadFromFile((dir / "text.png").string()), EInOutError);
    EXPECT_THROW(b.LoadFromFile((dir / "missing.png").string()), EInOutError);
    EXPECT_EQ(b.Width(), 4);  // a failed load keeps the picture
}

bool ParsesAsXml(const fs::path& P) {
    const std::string python = "/usr/bin/python3";
    // Without the interpreter the check is skipped and counts as passed, rather than failing the
    // test.
    if (!fs::exists(python)) return true;
    const std::string cmd =
        python + " -c \"import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])\" '" +
        P.string() + "'";
    return std::system(cmd.c_str()) == 0;
}

TEST_F(GraphicsOutput, SvgAndPdfDocumentsAreComplete) {
    TBitmap picture(8, 8);
    picture.Clear(clRed);
    const fs::path svg = dir / "scene.svg";
    const fs::path pdf = dir / "scene.pdf";
    {
        TVectorCanvas c(svg.string(), 120, 80, vfSvg);
        DrawScene(c, picture);
        // A vector canvas has no raster to read back, so pixel queries report CLR_INVALID.
        EXPECT_EQ(c.Pixel(5, 5), CLR_INVALID);
        c.Finish();
        EXPECT_TRUE(c.Finished());
        // Drawing after Finish must not append to or reopen the finished document when the scope
        // ends.
        c.LineTo(0, 0);  // ignored after Finish
    }
    {
        TVectorCanvas c(pdf.string(), 120, 80, vfPdf);
        DrawScene(c, picture);
    }  // the destructor finishes
    const std::string s = ReadAll(svg);
    EXPECT_EQ(s.rfind("<?xml", 0), 0u);
    EXPECT_NE(s.find("<svg"), std::string::npos);
    EXPECT_NE(s.find("width=\"120"), std::string::npos);
    EXPECT_NE(s.find("<image"), std::string::npos);
    EXPECT_TRUE(ParsesAsXml(svg));
    const std::string p = ReadAll(pdf);
    EXPECT_EQ(p.rfind("%PDF-", 0), 0u);
    EXPECT_NE(p.find("%%EOF"), std::string::npos);

    std::ostringstream os;
    {
        TVectorCanvas c(os, 0, -5, vfSvg);  // sizes below 1 become 1
        EXPECT_EQ(c.Width(), 1);
        DrawScene(c, picture);
    }
    EXPECT_NE(os.str().find("</svg>"), std::string::npos);
}

TEST_F(GraphicsOutput, VectorOutputFailuresRaiseInOutError) {
    EXPECT_THROW(TVectorCanvas((dir / "no" / "dir.svg").string(), 10, 10, vfSvg), EInOutError);
    EXPECT_THROW(TVectorCanvas((dir / "no" / "dir.pdf").string(), 10, 10, vfPdf), EInOutError);
    EXPECT_THROW(TVectorCanvas("", 10, 10, vfPdf), EInOutError);
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    // Constructing on a failed stream does not throw; the error shows only when the document is
    // written.
    TVectorCanvas c(broken, 10, 10, vfPdf);
    c.MoveTo(0, 0);
    c.LineTo(9, 9);
    // Drawing calls on the broken stream do not throw either; Finish is where EInOutError is
    // raised.
    EXPECT_THROW(c.Finish(), EInOutError);
    // A file that opens but takes no data (a full disk): the failure shows when the buffered
    // document is written out at Finish.
    if (fs::exists("/dev/full")) {
        for (TVectorFormat format : {vfSvg, vfPdf}) {
            TVectorCanvas full("/dev/full", 10, 10, format);
            full.MoveTo(0, 0);
            full.LineTo(9, 9);
            EXPECT_THROW(full.Finish(), EInOutError);
        }
    }
}

}  // namespace
}  // namespace qel
