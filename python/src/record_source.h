// Reading structure records for the Python module into molecules of any size, through the
// library's StructureReader (every format it knows, detected from the content unless given).
// This adds the byte offset of each SD record, hydrogen folding for every format and the
// warnings of each record kept for the caller.
#pragma once

#include <qel/io.h>
#include <qel/molecule.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel::python {

// One record as read (the molecule of a bad record is dropped by the caller).
struct RecordRead {
    qel::Molecule Mol;
    std::int64_t Index = 0;   // 1-based number of the record in the input
    std::int64_t Offset = 0;  // byte offset of the record's first line in an SD file
    bool Good = false;
    std::string Problem;           // why a record is not good
    std::int64_t ProblemLine = 0;  // 1-based line of the input, 0 when unknown
};

struct SourceParams {
    // Read the input as this format; Unknown detects it from the content. A part of an SD file
    // is read with SDFile and the part's BaseOffset, which is added to every record's offset.
    StructureFormat Format = StructureFormat::Unknown;
    std::int64_t BaseOffset = 0;
    // Fold plain explicit hydrogens into their atoms (qel::FoldHydrogens) after reading.
    bool FoldHydrogens = false;
};

class RecordSource {
  public:
    // Reads In, which must outlive the source.
    explicit RecordSource(std::istream& In, const SourceParams& Params = {});
    // Reads a block of memory in place; Text must outlive the source.
    explicit RecordSource(std::string_view Text, const SourceParams& Params = {});
    ~RecordSource();
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    // False when the input holds text that is no structure file of a known kind. An empty or
    // blank input is a valid input without records.
    bool Recognised() const noexcept { return FRecognised; }
    StructureFormat Format() const noexcept { return FFormat; }

    // Reads the next record; false when none is left.
    bool Next(RecordRead& Out);

    // Warnings about loaded records that lost or had repaired content, since the last call.
    std::vector<ReadIssue> TakeWarnings();

  private:
    void Start(StructureReader Reader, const SourceParams& Params);

    std::unique_ptr<StructureReader> FReader;
    StructureFormat FFormat = StructureFormat::Unknown;
    bool FRecognised = false;
    bool FFold = false;
    std::int64_t FBase = 0;
    std::vector<ReadIssue> FWarnings;
};

}  // namespace qel::python
