/*
 * Tests the chemical-name coding and its inverse. The coding lower-cases a name and replaces
 * dictionary fragments with single bytes 128 to 255; the inverse expands those bytes again.
 * Results are checked against fixed codings, against a literal reference on a file of real names
 * and on a very long name, and for how bytes already above 127 are treated in each direction.
 */
#include <gtest/gtest.h>
#include <qel/elements.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qel;

// Builds a string from byte values, so codes above 127 can be written as plain numbers.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Lower-cases ASCII letters only, so bytes above 127, and with them the codes, pass through
// unchanged.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The coding as literally described: for each code in order, replace the first occurrence
// while one is left. Slow, but obviously right; the library scans each string once per code.
std::string LiteralCompress(const std::string& name) {
    std::string s = Lower(name);
    // Codes are applied in ascending order, and each is replaced everywhere before the next, so
    // the lower code wins where two fragments overlap.
    for (int code = 128; code <= 255; ++code) {
        const std::string_view frag = ChemNameFragment(code);
        for (std::size_t p; (p = s.find(frag)) != std::string::npos;) {
            s.replace(p, frag.size(), 1, static_cast<char>(code));
        }
    }
    return s;
}

std::vector<std::string> LoadNames() {
    // QEL_TEST_DATA_DIR comes from the build. A missing file gives an empty list, which the size
    // check in the test catches.
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/names.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

TEST(ChemNameCompression, KnownCodings) {
    const struct {
        std::string name;
        std::string compressed;
    } cases[] = {
        {"Acetylsalicylic acid", Bytes({145, 137, 'i', 'c', ' ', 211})},
        {"2-Methylpropan-1-ol", "2-" + Bytes({139, 226, 252}) + "-1-" + Bytes({253})},
        {"Ethanol", "eth" + Bytes({252, 253})},
        {"xyz", "xyz"},
        {"XYZ", "xyz"},
        {"", ""},
        {"methylmethyl", Bytes({139, 139})},
        {"ylyl", Bytes({249, 249})},
        {"METHOXY", Bytes({130})},
        {"1,2,3-", "1,2,3-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompressChemName(c.name), c.compressed) << c.name;
        // Case is lost in compression, so decompression must give the lower-cased name.
        EXPECT_EQ(DeCompressChemName(c.compressed), Lower(c.name)) << c.name;
    }
}

TEST(ChemNameCompression, DictionaryHasOneFragmentPerHighByte) {
    EXPECT_EQ(ChemNameFragment(128), "benzoyl");
    EXPECT_EQ(ChemNameFragment(139), "methyl");
    EXPECT_EQ(ChemNameFragment(211), "acid");
    EXPECT_EQ(ChemNameFragment(255), "in");
    // Codes outside 128..255 have no fragment.
    EXPECT_EQ(ChemNameFragment(127), "");
    EXPECT_EQ(ChemNameFragment(256), "");
    EXPECT_EQ(ChemNameFragment(-1), "");
    // Each fragment alone compresses to its own code: no earlier fragment contains a later
    // one's whole text.
    for (int code = 128; code <= 255; ++code) {
        const std::string frag(ChemNameFragment(code));
        EXPECT_EQ(CompressChemName(frag), std::string(1, static_cast<char>(code))) << frag;
    }
}

TEST(ChemNameCompression, RealNamesRoundTripAndMatchTheLiteralCoding) {
    const auto names = LoadNames();
    ASSERT_GE(names.size(), 200u);
    std::size_t plain = 0, packed = 0;
    for (const auto& name : names) {
        const std::string c = CompressChemName(name);
        EXPECT_EQ(c, LiteralCompress(name)) << name;
        EXPECT_EQ(DeCompressChemName(c), Lower(name)) << name;
        plain += name.size();
        packed += c.size();
    }
    // Over all names together, the coded text must be shorter than three quarters of the plain
    // bytes.
    EXPECT_LT(packed, plain * 3 / 4);
}

TEST(ChemNameCompression, LongAndRepetitiveNamesRoundTrip) {
    std::string name;
    // Each repeat is 26 characters, so the name has 130,000 characters of fragments plus 10,000
    // e's, 140,000 in all.
    for (int i = 0; i < 5000; ++i) name += "-methylethylphenylyl(an)ol";
    name += std::string(10000, 'e');
    const std::string c = CompressChemName(name);
    EXPECT_EQ(c, LiteralCompress(name));
    EXPECT_EQ(DeCompressChemName(c), name);
}

TEST(ChemNameCompression, HighBytesAreLeftAloneByCompressionAndExpandedByDecompression) {
    const std::string name = "caf" + Bytes({0xC3, 0xA9}) + "ine";  // UTF-8 e-acute
    // Input bytes above 127 are not read as codes, so the two bytes stay. The ending "ine" becomes
    // the code for "in" followed by "e".
    const std::string c = CompressChemName(name);
    EXPECT_EQ(c, "caf" + Bytes({0xC3, 0xA9, 255}) + "e");
    // Decompression does read those bytes as codes, so this input does not round-trip: each of the
    // two bytes expands to its fragment.
    EXPECT_EQ(DeCompressChemName(c), "caf" + std::string(ChemNameFragment(0xC3)) +
                                         std::string(ChemNameFragment(0xA9)) + "ine");
}

TEST(ChemNameCompression, DecompressAcceptsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string d = DeCompressChemName(all);
    // The 128 bytes below 128 come back one each, and every high byte adds its fragment's length.
    std::size_t expected = 128;
    for (int code = 128; code <= 255; ++code) expected += ChemNameFragment(code).size();
    EXPECT_EQ(d.size(), expected);
    EXPECT_EQ(d.substr(0, 128), all.substr(0, 128));
    EXPECT_EQ(DeCompressChemName(""), "");
    // Bytes below 128 are not lower-cased on the way back.
    EXPECT_EQ(DeCompressChemName("ABC"), "ABC");
}

}  // namespace
