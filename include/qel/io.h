// Structure files beyond the TCTab readers and writers: the property lines of a molfile, an SD
// reader that frames records and reports bad ones, format detection and an SD record writer.
//
// The TCTab methods (ReadFromMDLMolFile, ReadFromMDLSDFile, ReadFromClearTextFile, the
// WriteTo... family) are declared in ctab.h. This header adds what an application that reads
// whole files needs: one record after another from any std::istream, in one pass and without
// holding the file in memory, with a reason for every record that could not be loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <qel/ctab.h>
#include <qel/diagnostic.h>
#include <qel/textfile.h>

namespace qel {

class Molecule;

// Reads the property lines that follow a connection table (after ReadFromMDLMolFile or
// ReadFromMDLCTabFile) up to and including "M  END", and applies "M  CHG" (charges) and
// "M  ISO" (absolute mass numbers) to atoms 1..NAtoms. The first line of each kind replaces
// the atom block's values of every atom, as these lines supersede the atom block; "M  RAD"
// clears the atom block's charges the same way. Entries naming atoms outside 1..NAtoms, charges
// outside -128..127 and masses outside 1..255 are skipped. Reading stops after "M  END", after
// a "$$$$" line or at the end of the file. Calls Changed once when a line was applied.
// Returns true when "M  END" was found.
bool ReadMDLPropertyLines(TCTab& Tab, TextFile& F);

// One data item of an SD record: the name between "<" and ">" of its header line and its value
// lines (joined by "\n", without the blank line that ends the item).
struct SDDataItem {
    std::string Name;
    std::string Value;
};

// A problem met while reading a structure file: the record (1-based), the line of the file
// (1-based) and a message.
using ReadIssue = Diagnostic;
using ReadIssueHandler = std::function<void(const ReadIssue&)>;

struct SDReaderParams {
    // Apply "M  CHG" and "M  ISO" lines to the table (as ReadFromMDLSDFile does).
    bool ApplyPropertyLines = true;
    // Keep every data item of a record in SDRecord::DataItems.
    bool CollectDataItems = false;
    // Told about content that a loaded record lost or had repaired (an eleventh connection, a
    // twenty-first numeric property). Bad records are reported in SDRecord, not here.
    ReadIssueHandler OnWarning;
    // Longest line read from a stream; a longer one makes its record bad ("Line too long to
    // read") and is passed over. Text given in memory has no limit.
    std::size_t MaxLineLength = LineReader::DefaultMaxLineLength;
    // Keep the lines of each record, "$$$$" included, in SDRecord::Text (to write matching
    // records out again as they were).
    bool KeepRecordText = false;
    // Drop explicit hydrogens while reading, before the atom limit is checked: atoms "H"
    // without mass difference, charge or an "M  CHG"/"M  ISO"/"M  RAD" entry, bound by one
    // single bond without a stereo mark to one atom that is not a hydrogen. The formula and weights stay the same
    // (the heavy atoms count them as implicit hydrogens). SDRecord::AtomsAnnounced keeps the
    // count of the file.
    bool FoldHydrogens = false;
    // Name in SDRecord::Unkept what a record holds that the table cannot keep (atom fields
    // such as stereo parity or valence, bond topology, property lines other than "M  CHG",
    // "M  RAD" and "M  ISO"), so that a converter can say what it drops.
    bool NoteUnkept = false;
};

// The outcome of one SD record.
struct SDRecord {
    std::int64_t Index = 0;      // 1-based number of the record in the file
    std::int64_t FirstLine = 0;  // line of the file on which the record starts
    // What ReadFromMDLSDFile returns for the record: the counts line announced 1..63 atoms and
    // no bond type outside 0..4 was met.
    bool Result = false;
    // The record loaded completely: Result is true, every announced atom and bond line was
    // present and every number was a number. A record that is not good is described by
    // Problem and ProblemLine; after a rejected counts line the table keeps its old content.
    bool Good = false;
    std::string Problem;
    std::int64_t ProblemLine = 0;
    // The record's name: the first line of an MDL record, the text after a SMILES. A bad record
    // has it too once that line was read (a good one also in the table's StrucName).
    std::string Name;
    std::int32_t AtomsAnnounced = 0;  // from the counts line
    TPropRec Props;                   // the recognised numeric data items
    std::vector<SDDataItem> DataItems;  // every data item, with CollectDataItems
    std::string Text;  // with KeepRecordText: the record's lines, each ended by "\n"
    // With NoteUnkept: what the record held that the table does not keep, named and separated
    // by ", " ("atom stereo parity, M  STY lines"); empty when nothing was left out.
    std::string Unkept;
};

// Reads an SD file record by record from a stream. Each record is read as ReadFromMDLSDFile
// reads it (the atom lines by their fixed columns), but a record with a number that is not a
// number does not end the file: it is reported in SDRecord and reading goes on after its "$$$$".
// Memory use does not grow with the file.
class SDFileReader {
public:
    explicit SDFileReader(std::istream& In, SDReaderParams Params = {});
    // Reads a block of memory in place; Text must outlive the reader.
    explicit SDFileReader(std::string_view Text, SDReaderParams Params = {});
    ~SDFileReader();
    SDFileReader(const SDFileReader&) = delete;
    SDFileReader& operator=(const SDFileReader&) = delete;

    // Reads the next record into Tab and Rec. False when no record is left (the input is at its
    // end, or only blank lines remain).
    bool ReadNext(TCTab& Tab, SDRecord& Rec);
    // Bytes of the input consumed so far.
    std::int64_t BytesConsumed() const noexcept;
    // Records read so far.
    std::int64_t RecordCount() const noexcept { return FRecords; }

private:
    std::unique_ptr<LineReader> FReader;
    SDReaderParams FParams;
    std::int64_t FRecords = 0;
};

// The kinds of structure file that the readers take.
enum class StructureFormat : std::uint8_t {
    Unknown,
    MolFile,         // one MDL molfile
    SDFile,          // MDL SD file: molfiles with data items, each ended by "$$$$"
    ClearText,       // "/CONTAB " clear-text table
    ClearTextCTABG,  // "/CTABG " clear-text table
    Smiles,          // SMILES file: one SMILES per line, then its name
};

// What the structure reader does with the coordinates of the records it hands out.
enum class CoordinateLayout : std::uint8_t {
    Keep,       // as read
    IfMissing,  // a 2D layout (Compute2DCoords) for a record whose coordinates are all 0
    Always,     // a 2D layout for every record (flattens 3D input)
};

// Reads any structure file that the library knows (molfile, SD file, CONTAB or CTABG
// clear-text tables, SMILES files) record by record, from a stream, a block of memory or a file. The format
// is detected from the content unless one is given. Every record, good or bad, is handed out
// with its 1-based number and the line of the file it starts on; a bad one carries its
// reason and line (SDRecord::Good, Problem, ProblemLine) and reading goes on with the next.
// A single molfile gets the verdict the same text gets as a record of an SD file.
//
//     qel::StructureReader reader = qel::StructureReader::Open("input.sdf");
//     qel::TCTab tab;
//     qel::SDRecord rec;
//     while (reader.ReadNext(tab, rec))
//         if (rec.Good) std::cout << rec.Index << " " << tab.StrucName << "\n";
struct StructureReaderParams {
    SDReaderParams SD;  // for molfiles and SD files
    // Read the input as this format; Unknown detects it from the content.
    StructureFormat Format = StructureFormat::Unknown;
    // Read the input as this format when its content is none of the known ones (a SMILES file
    // whose first lines are all bad, say).
    StructureFormat FallbackFormat = StructureFormat::Unknown;
    // Coordinates of good records: as read, or a 2D layout where they are missing or always.
    CoordinateLayout Layout = CoordinateLayout::Keep;
    // Called for every bad record before ReadNext hands it out.
    std::function<void(const SDRecord&)> OnBadRecord;
};

namespace detail {
class RecordSource;
}

class StructureReader {
public:
    explicit StructureReader(std::istream& In, StructureReaderParams Params = {});
    // Reads a block of memory in place; Text must outlive the reader.
    explicit StructureReader(std::string_view Text, StructureReaderParams Params = {});
    // Opens a file; throws EInOutError when it cannot be opened. A name that tells the format
    // (StructureFormatFromName: ".smi", ".smiles") decides it when Params.Format is Unknown,
    // whatever the first lines hold; other files are detected by their content.
    static StructureReader Open(const std::string& Path, StructureReaderParams Params = {});
    StructureReader(StructureReader&&) noexcept;
    StructureReader& operator=(StructureReader&&) noexcept;
    ~StructureReader();

    // The format read (Unknown when the content is none of the known ones: ReadNext then
    // reads nothing).
    StructureFormat Format() const noexcept { return FFormat; }
    // True when no format was found because the input holds no text: it is empty or holds
    // only blanks (space, tab, form feed, vertical tab) and line ends. Format() is then
    // Unknown. With a format given (or a fallback format) a blank input reads as that
    // format without records, and this stays false.
    bool InputBlank() const noexcept { return FInputBlank; }
    // Reads the next record into Tab and Rec; false when no record is left. Tab holds the
    // record's structure when Rec.Good.
    bool ReadNext(TCTab& Tab, SDRecord& Rec);
    // Reads the next record into a Molecule of any size (molecule.h): molfiles and SD files
    // through MoleculeReader (V2000 and V3000, explicit hydrogens kept unless
    // SD.FoldHydrogens, the data items in the Molecule), SMILES files through ReadSmiles,
    // clear-text tables as tables turned into a Molecule (FromCTab). Layout is not applied
    // here, and DataItems, Props and Unkept stay empty. One reader hands out one model: the
    // first call decides.
    bool ReadNext(Molecule& Mol, SDRecord& Rec);
    // Bytes of the input consumed so far.
    std::int64_t BytesConsumed() const noexcept;
    std::int64_t RecordCount() const noexcept { return FRecords; }

private:
    StructureReader() = default;
    void Start(std::istream& In);
    void Start(std::string_view Text);

    StructureReaderParams FParams;
    StructureFormat FFormat = StructureFormat::Unknown;
    bool FInputBlank = false;
    std::unique_ptr<std::istream> FFile;         // a file opened by Open
    std::unique_ptr<std::streambuf> FPrefixBuf;  // the detected head, then the rest of a stream
    std::unique_ptr<std::istream> FChained;
    std::unique_ptr<std::string> FText;  // a clear-text input held whole (in place on a move)
    std::unique_ptr<detail::RecordSource> FSource;
    std::int64_t FRecords = 0;
};

// The format of an input from its first bytes. Complete tells whether Head is the whole input;
// a molfile is recognised only then (a longer input without "$$$$" in its head is taken as an
// SD file). A head that is no MDL or clear-text input and passes LooksLikeSmilesFile is a
// SMILES file. Input that looks like none of them, and a head of blanks and line ends only,
// is Unknown.
StructureFormat DetectStructureFormat(std::string_view Head, bool Complete) noexcept;

// The format a file name tells: Smiles for ".smi" and ".smiles" (any case), otherwise Unknown
// (the other formats are told by their content).
StructureFormat StructureFormatFromName(std::string_view Path) noexcept;

// ---- records: where they end, how a problem in one is told -------------------------------

// True for the line that ends an SD record: exactly "$$$$" (its line end removed).
inline bool IsSDRecordEnd(std::string_view Line) noexcept { return Line == "$$$$"; }

// The first record boundary of an SD file at or after offset From of Text: the offset just
// after a line that IsSDRecordEnd (ended by LF, CR LF or CR). Text[0] starts a line when
// StartsLine (the start of a file); otherwise only a byte after a line end does. With
// Complete, Text runs to the end of the input, whose end also ends a line. npos when Text
// holds no such boundary or cannot tell it yet (the line end after "$$$$" not in Text, or a
// CR that an LF may follow), so that a caller scanning a file in blocks reads on, keeping the
// last 6 bytes. For splitting a file into parts that each hold whole records.
std::size_t FindSDRecordBoundary(std::string_view Text, std::size_t From = 0,
                                 bool StartsLine = true, bool Complete = true) noexcept;

// The message of a problem in a record of an input: "Source: record N (line L): reason", the
// line part left out when Line is 0 and "Source: " when Source is empty. The one form that the
// tool, the Python module and the viewer print.
std::string RecordMessage(std::string_view Source, std::int64_t Record, std::int64_t Line,
                          std::string_view Reason);
// The same for a warning, and for a bad record (its Problem at its ProblemLine).
std::string RecordMessage(std::string_view Source, const ReadIssue& Issue);
std::string RecordMessage(std::string_view Source, const SDRecord& Rec);

// Writes Tab as one SD record: the molfile (as WriteToMDLMolFile writes it), the CAS number as a
// "CAS_RN" data item when one is set, the named entries of Props (if given), the items of
// Items, and the "$$$$" line.
void WriteSDRecord(const TCTab& Tab, TextFile& F, const TPropRec* Props = nullptr,
                   std::span<const SDDataItem> Items = {});

}  // namespace qel
