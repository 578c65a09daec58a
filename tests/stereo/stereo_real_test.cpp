// Stereo units of the real SD files against RDKit's (tests/data/stereo_reference.tsv, made by
// tests/data/make_stereo_reference.py): per record, the tetrahedral centres and double bonds
// found and how many of each have a configuration; and the MDL parities of the 3D records
// against their coordinates. Skips when the data are absent.
#include <gtest/gtest.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

using Counts = std::array<int, 4>;  // centres specified, centres, double bonds specified, all

// Keys the reference counts by file and record number; a row whose first count is "-" has no
// reference and is dropped, and a repeated key keeps the later row.
std::map<std::pair<std::string, std::int64_t>, Counts> LoadReference() {
    std::map<std::pair<std::string, std::int64_t>, Counts> ref;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/stereo_reference.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file\t", 0) == 0) continue;
        std::istringstream fields(line);
        std::string file, rec, c[4];
        fields >> file >> rec >> c[0] >> c[1] >> c[2] >> c[3];
        if (c[0] == "-") continue;
        ref[{file, std::stoll(rec)}] = {std::stoi(c[0]), std::stoi(c[1]), std::stoi(c[2]),
                                        std::stoi(c[3])};
    }
    return ref;
}

TEST(StereoReal, UnitsAndConfigurationsAgreeWithRDKit) {
    const std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared + "/real")) GTEST_SKIP() << "no real data at " << shared;
    const auto ref = LoadReference();
    ASSERT_FALSE(ref.empty());
    int compared = 0, agreed = 0, parities = 0, paritiesAgreed = 0;
    std::ostringstream report;
    std::string current;
    std::ifstream file;
    // The reader is held in an optional so that it can be destroyed before the stream it reads is
    // replaced, then built again on the next file.
    std::optional<qel::MoleculeReader> reader;
    qel::Molecule mol;
    // The map is sorted by file, then by record, so each file is opened once and its reader only
    // moves forward.
    for (const auto& [key, want] : ref) {
        if (key.first != current) {
            current = key.first;
            reader.reset();
            file = std::ifstream(shared + "/" + current, std::ios::binary);
            reader.emplace(file);
        }
        qel::SDRecord rec;
        // Reads until the wanted record number or the end of the file; a record that is missing
        // leaves a different index, and the next assertion stops the test.
        while (reader->ReadNext(mol, rec) && rec.Index < key.second) {
        }
        ASSERT_EQ(rec.Index, key.second) << current;
        ASSERT_TRUE(rec.Good) << current << " " << key.second << ": " << rec.Problem;
        const qel::StereoPerception p = qel::PerceiveStereo(mol);
        // Filled in the order of Counts: specified centres, all centres, specified double bonds,
        // all double bonds.
        Counts got{};
        for (const auto& c : p.Centres) {
            got[0] += c.State == qel::StereoState::Specified;
            ++got[1];
        }
        for (const auto& d : p.DoubleBonds) {
            got[2] += d.State == qel::StereoState::Specified;
            ++got[3];
        }
        // Where the file also gives a parity, it must say what the coordinates say.
        qel::Molecule bare = mol;
        // With no dimension the coordinates are ignored, so this perception can only use the
        // parities; its centres are paired with the drawn ones by position.
        bare.Dimension = 0;
        const qel::StereoPerception fromParity = qel::PerceiveStereo(bare);
        for (std::size_t i = 0; i < p.Centres.size(); ++i) {
            const qel::AtomStereo s = mol.Atom(p.Centres[i].Atom).Stereo;
            // Only a centre with an Odd or Even parity in a record that has coordinates gives two
            // independent sources to compare.
            if (mol.Dimension == 0 || (s != qel::AtomStereo::Odd && s != qel::AtomStereo::Even))
                continue;
            ++parities;
            if (p.Centres[i].State == qel::StereoState::Specified &&
                fromParity.Centres[i].Clockwise == p.Centres[i].Clockwise)
                ++paritiesAgreed;
            else
                report << current << " " << key.second << ": parity of atom "
                       << p.Centres[i].Atom + 1 << " against the coordinates\n";
        }
        ++compared;
        if (got == want) {
            ++agreed;
        } else {
            report << current << " " << key.second << ": qel " << got[0] << "/" << got[1] << " "
                   << got[2] << "/" << got[3] << ", RDKit " << want[0] << "/" << want[1] << " "
                   << want[2] << "/" << want[3] << "\n";
        }
    }
    std::cout << agreed << " of " << compared << " records agree; " << paritiesAgreed << " of "
              << parities << " parities agree with the coordinates\n"
              << report.str();
    // The records must agree at least 99% of the time, kept in integers: with 200 records
    // compared, 198 agreeing gives 19800 ≥ 19800 and passes, while 197 fails.
    EXPECT_GE(agreed * 100, compared * 99) << report.str();
    EXPECT_GT(parities, 0);
    // Unlike the counts, every parity must match its coordinates.
    EXPECT_EQ(paritiesAgreed, parities);
}

}  // namespace
