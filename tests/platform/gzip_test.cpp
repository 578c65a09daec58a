// gzip streams: what is written through GzipOStream reads back through GzipIStream byte for
// byte, in one member or several; a cut or damaged stream hands out at most what was written
// before the fault and says why; a destination that refuses bytes makes Finish fail.
#include <gtest/gtest.h>
#include <qel/gzip.h>

#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace qel {
namespace {

std::string Compress(const std::string& Text) {
    std::ostringstream out;
    GzipOStream z(*out.rdbuf());
    z << Text;
    EXPECT_TRUE(z.Finish());
    return out.str();
}

struct Inflated {
    std::string Text, Error;
};

Inflated Inflate(const std::string& Bytes) {
    std::istringstream in(Bytes);
    GzipIStream z(*in.rdbuf());
    Inflated r;
    r.Text.assign(std::istreambuf_iterator<char>(z), std::istreambuf_iterator<char>());
    r.Error = z.Error();
    return r;
}

// Lines of structure-file-like text, some long, some repeated.
std::string RandomText(std::mt19937& Rng, std::size_t Bytes) {
    static const char kChars[] = "CNOScnos()=#[]@+-123456789 \n";
    std::string s;
    while (s.size() < Bytes) {
        if (Rng() % 4 == 0 && s.size() > 100) {
            const std::size_t from = Rng() % (s.size() - 50);
            s += s.substr(from, 50);
        } else {
            s += kChars[Rng() % (sizeof kChars - 1)];
        }
    }
    return s;
}

TEST(Gzip, RoundTripsInOneMemberOrSeveral) {
    std::mt19937 rng(7);
    for (std::size_t size : {0u, 1u, 100u, 65535u, 65536u, 300000u}) {
        const std::string text = RandomText(rng, size);
        const Inflated one = Inflate(Compress(text));
        EXPECT_EQ(one.Error, "") << size;
        EXPECT_TRUE(one.Text == text) << size;
        // `cat a.gz b.gz` reads as the two texts one after the other.
        const Inflated two = Inflate(Compress(text) + Compress("tail\n"));
        EXPECT_EQ(two.Error, "") << size;
        EXPECT_TRUE(two.Text == text + "tail\n") << size;
    }
}

TEST(Gzip, CutOrDamagedDataGivesAPrefixAndTheReason) {
    std::mt19937 rng(11);
    const std::string text = RandomText(rng, 200000);
    const std::string bytes = Compress(text);
    for (int k = 0; k < 40; ++k) {
        const std::size_t cut = rng() % bytes.size();
        const Inflated r = Inflate(bytes.substr(0, cut));
        EXPECT_EQ(r.Error, "the gzip data ends early (a truncated file?)") << cut;
        EXPECT_EQ(text.compare(0, r.Text.size(), r.Text), 0) << cut;
        EXPECT_LT(r.Text.size(), text.size()) << cut;
    }
    for (int k = 0; k < 40; ++k) {
        std::string bad = bytes;
        const std::size_t at = 10 + rng() % (bytes.size() - 10);
        bad[at] = static_cast<char>(bad[at] ^ (1 + rng() % 255));
        const Inflated r = Inflate(bad);
        EXPECT_NE(r.Error, "") << at;
    }
    EXPECT_NE(Inflate("plain text, not gzip\n").Error, "");
    EXPECT_EQ(Inflate("").Error, "the gzip data ends early (a truncated file?)");
}

// A destination that takes Room bytes and refuses the rest.
class FullBuf : public std::streambuf {
  public:
    explicit FullBuf(std::size_t Room) : FRoom(Room) {}

  protected:
    int_type overflow(int_type Ch) override {
        if (FRoom == 0) return traits_type::eof();
        --FRoom;
        return traits_type::not_eof(Ch);
    }

  private:
    std::size_t FRoom;
};

TEST(Gzip, RefusedBytesMakeFinishFail) {
    std::mt19937 rng(3);
    const std::string text = RandomText(rng, 100000);
    for (std::size_t room : {0u, 10u, 5000u}) {
        FullBuf full(room);
        GzipOStream z(full);
        z << text;
        EXPECT_FALSE(z.Finish()) << room;
    }
    EXPECT_TRUE(IsGzipName("x.SDF.GZ"));
    EXPECT_FALSE(IsGzipName("x.sdf"));
    EXPECT_EQ(WithoutGzipName("x.smi.gz"), "x.smi");
    EXPECT_EQ(WithoutGzipName("gz"), "gz");
}

}  // namespace
}  // namespace qel
