/*
 * Runs the same stream checks on memory, string and file streams through a parameterized fixture,
 * then covers line breaks split across read blocks, errors when opening files, and copying through
 * a memory stream. Make picks the stream kind from the test parameter. For the file kind it stores
 * a temporary path, and TearDown removes that file after each test.
 */
#include <gtest/gtest.h>
#include <qel/streams.h>
#include <qel/support.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Every stream kind behaves the same for the same operations.
class StreamKinds : public ::testing::TestWithParam<int> {
  protected:
    // Parameter 0 gives a memory stream, 1 a string stream, and any other value a newly created
    // file stream.
    std::unique_ptr<qel::TStream> Make() {
        switch (GetParam()) {
            case 0:
                return std::make_unique<qel::TMemoryStream>();
            case 1:
                return std::make_unique<qel::TStringStream>();
            default:
                // The process id in the name keeps test processes running at once from sharing one
                // file.
                FPath = std::filesystem::temp_directory_path() /
                        ("qel_stream_test_" + std::to_string(::getpid()) + ".bin");
                return std::make_unique<qel::TFileStream>(FPath.string(), qel::fmCreate);
        }
    }
    void TearDown() override {
        if (!FPath.empty()) std::filesystem::remove(FPath);
    }
    std::filesystem::path FPath;
};

TEST_P(StreamKinds, ReadWriteSeekAndSize) {
    auto s = Make();
    EXPECT_EQ(s->Write("hello world", 11), 11);
    EXPECT_EQ(s->Position(), 11);
    EXPECT_EQ(s->Size(), 11);
    // Seek returns the new position: 11 - 5 = 6, which leaves the five bytes of "world" to read.
    EXPECT_EQ(s->Seek(-5, qel::soEnd), 6);
    char buf[16] = {};
    EXPECT_EQ(s->Read(buf, 16), 5);  // a short read at the end
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(s->Read(buf, 16), 0);
    // A negative count reads nothing and does not fail.
    EXPECT_EQ(s->Read(buf, -3), 0);
    s->SetPosition(0);
    EXPECT_EQ(s->Write("J", 1), 1);
    // Writing one byte at 0 leaves the position at 1, so moving 2 forward gives 3.
    EXPECT_EQ(s->Seek(2, qel::soCurrent), 3);
    s->SetPosition(0);
    s->ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "Jello");
    // ReadBuffer, unlike Read, throws when fewer bytes remain than it was asked for: 6 remain
    // after position 5, and 16 were asked for.
    EXPECT_THROW(s->ReadBuffer(buf, 16), qel::EInOutError);
    EXPECT_THROW(s->Seek(-1, qel::soBeginning), qel::EInOutError);
    // Writing past the end fills the gap with zeros.
    s->SetPosition(13);
    s->WriteBuffer("!", 1);
    EXPECT_EQ(s->Size(), 14);
    s->SetPosition(11);
    s->ReadBuffer(buf, 3);
    // Bytes 11 and 12 were never written, so they read as zeros before the '!' at 13.
    EXPECT_EQ(std::string(buf, 3), std::string("\0\0!", 3));
}

TEST_P(StreamKinds, ReadLnStreamLeavesTheStreamAfterEachLine) {
    auto s = Make();
    // CR LF, a lone CR and a lone LF each end one line, and the last line has no break.
    const std::string text = "first\r\nsecond\rthird\n\nlast";
    s->WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    s->SetPosition(0);
    const std::pair<std::string, bool> expected[] = {
        {"first", false}, {"second", false}, {"third", false}, {"", false}, {"last", true}};
    for (const auto& [line, atEnd] : expected) {
        // end starts at the wrong value, so each check proves ReadLnStream set it.
        bool end = !atEnd;
        EXPECT_EQ(qel::ReadLnStream(*s, end, 0), line);
        EXPECT_EQ(end, atEnd) << line;
    }
    bool end = false;
    EXPECT_EQ(qel::ReadLnStream(*s, end, 0), "");
    EXPECT_TRUE(end);
    s->SetPosition(0);
    // A limit of 3 cuts the returned text to "fir", but the stream still moves past the whole line
    // and its CR LF, to 7.
    EXPECT_EQ(qel::ReadLnStream(*s, end, 3), "fir");
    EXPECT_EQ(s->Position(), 7);
}

INSTANTIATE_TEST_SUITE_P(All, StreamKinds, ::testing::Values(0, 1, 2));

TEST(ReadLnStream, CrLfSplitAcrossReadBlocksIsOneBreak) {
    // The CR is byte 512 and the LF byte 513; together they must count as one break, not as an
    // extra empty line.
    std::string text(511, 'a');
    text += "\r\nb\n";
    qel::TStringStream s(text);
    bool end = true;
    EXPECT_EQ(qel::ReadLnStream(s, end, 0).size(), 511u);
    EXPECT_FALSE(end);
    EXPECT_EQ(qel::ReadLnStream(s, end, 0), "b");
    EXPECT_TRUE(end);
}

TEST(FileStream, MissingFileAndDirectoryThrow) {
    EXPECT_THROW(qel::TFileStream("/nonexistent/x.bin", qel::fmOpenRead), qel::EInOutError);
    EXPECT_THROW(qel::TFileStream("/", qel::fmOpenRead), qel::EInOutError);
}

TEST(MemoryStream, CopiesThroughFilesAndStreams) {
    qel::TStringStream src("abc\n");
    qel::TMemoryStream m;
    m.LoadFromStream(src);
    EXPECT_EQ(m.Size(), 4);
    EXPECT_EQ(m.Position(), 0);
    const auto path = std::filesystem::temp_directory_path() /
                      ("qel_memstream_test_" + std::to_string(::getpid()) + ".bin");
    m.SaveToFile(path.string());
    qel::TMemoryStream back;
    back.LoadFromFile(path.string());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Memory()), 4), "abc\n");
    qel::TStringStream dst;
    EXPECT_EQ(dst.CopyFrom(back, 0), 4);
    EXPECT_EQ(dst.DataString(), "abc\n");
    // Shrinking the stream below the position pulls the position back to the new size, 2.
    back.SetSize(2);
    EXPECT_EQ(back.Position(), 2);
    std::filesystem::remove(path);
}

}  // namespace
