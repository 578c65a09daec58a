// Reading and writing Molecules (molecule.h): MDL molfiles and SD files, V2000 and V3000.
//
// The reader takes records of any size one after another from a stream or a block of memory,
// in one pass and without holding the file; a bad record is handed out with its reason and
// line, and reading goes on with the next. The writers give back what was read: the same
// coordinate digits (V2000 prints four decimals, as the format's fields hold them), charges,
// isotopes, radicals, stereo marks and parities, labels, and every data item under its header
// line as written.
//
//     qel::MoleculeReader reader(std::cin);
//     qel::Molecule mol;
//     qel::SDRecord rec;
//     std::string out;
//     while (reader.ReadNext(mol, rec))
//         if (rec.Good) qel::AppendSDRecord(mol, out);
#pragma once

#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/smiles.h>
#include <qel/textfile.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace qel {

struct MoleculeReaderParams {
    // Longest line read from a stream; a longer one makes its record bad.
    std::size_t MaxLineLength = LineReader::DefaultMaxLineLength;
    // Told about content that a good record could not keep (an unknown property line).
    ReadIssueHandler OnWarning;
    // Keep the lines of each record, "$$$$" included, in SDRecord::Text.
    bool KeepRecordText = false;
};

// Reads molfiles and SD records (V2000 and V3000) into a Molecule. Fills SDRecord's Index,
// FirstLine, Good (and Result, equal to it), Problem, ProblemLine, AtomsAnnounced and Text;
// the data items go into the Molecule. After a bad record the Molecule holds what was read
// of it.
class MoleculeReader {
  public:
    explicit MoleculeReader(std::istream& In, MoleculeReaderParams Params = {});
    // Reads a block of memory in place; Text must outlive the reader.
    explicit MoleculeReader(std::string_view Text, MoleculeReaderParams Params = {});
    ~MoleculeReader();
    MoleculeReader(const MoleculeReader&) = delete;
    MoleculeReader& operator=(const MoleculeReader&) = delete;

    // Reads the next record; false when none is left (only blank lines remain).
    bool ReadNext(Molecule& Mol, SDRecord& Rec);
    std::int64_t BytesConsumed() const noexcept;
    std::int64_t RecordCount() const noexcept { return FRecords; }

  private:
    std::unique_ptr<LineReader> FReader;
    MoleculeReaderParams FParams;
    std::int64_t FRecords = 0;
};

// Reads one molfile (or the first record of an SD text) into Mol. Returns false with the
// reason ("line N: ...") in Error when the record is bad or there is none.
bool ReadMolfile(std::string_view Text, Molecule& Mol, std::string* Error = nullptr);

// Reads one SMILES string into Mol, of any size: the same parser as the table's ReadSmiles,
// without its 63-atom and ten-bond limits. Bracket hydrogen counts become stated counts,
// atom classes map numbers, "@"/"@@" the atoms' Stereo (turned to the neighbour lists'
// order) and "/" "\\" the bonds' Up and Down marks; aromatic bonds get a Kekule structure
// (an aromatic system without one, or of more than 64 atoms, keeps order 4). False with the
// position and reason in Err for a string that is no SMILES; Mol is then unchanged.
bool ReadSmiles(std::string_view Smiles, Molecule& Mol, SmilesError* Err = nullptr,
                const SmilesReadParams& Params = {});

struct MolSmilesParams {
    // The same string for the same molecule whatever the order of its atoms and bonds;
    // otherwise the atoms are written in input order as far as the bonds allow.
    bool Canonical = true;
    // Tetrahedral centres ("@", "@@") and double bonds ("/", "\") whose configuration the
    // input gives (PerceiveStereo), isotopes kept either way.
    bool Isomeric = true;
    // Bonds as stored (no lower-case aromatic atoms; bonds of order 4 as ':').
    bool Kekule = false;
};

// The SMILES of Mol, of any size; "" for an empty molecule. Ordinary hydrogen atoms (no
// isotope, charge or map number, one single bond to a non-hydrogen) are written as hydrogen
// counts; atoms in brackets where SMILES's own hydrogen count would differ, or with an
// isotope, charge, "@" or map number (":n"); parts joined by ".". Atoms the molecule marks
// aromatic (kAtomAromatic, bonds of order 4) are written in lower case when the reader finds
// the same hydrogens and a Kekule structure again, else the bonds as stored. See
// docs/smiles.md.
std::string WriteSmiles(const Molecule& Mol, const MolSmilesParams& Params = {});

enum class MolfileVersion : std::uint8_t {
    Auto,   // V2000 up to 999 atoms and 999 bonds, V3000 above
    V2000,  // V2000, or V3000 where V2000 cannot hold the molecule
    V3000,
};

struct MolfileWriteParams {
    MolfileVersion Version = MolfileVersion::Auto;
};

// Appends Mol as a molfile (header lines, connection table, "M  END").
void AppendMolfile(const Molecule& Mol, std::string& Out, const MolfileWriteParams& Params = {});
// Appends Mol as an SD record: the molfile, its data items, "$$$$".
void AppendSDRecord(const Molecule& Mol, std::string& Out, const MolfileWriteParams& Params = {});

}  // namespace qel
