// Reading structure records for the Python module through qel::StructureReader, so that a text
// gets the records, numbers and verdicts it gets in the qel tool and the viewer; this adds the
// byte offset of each SD record and tells an empty input from one that is no structure file.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <qel/ctab.h>
#include <qel/io.h>

namespace qel::python {

// One record as read: a table of its own (also for a bad record, which the caller drops).
struct RecordRead {
    std::unique_ptr<TCTab> Table;
    std::vector<SDDataItem> Items;  // the SD data items, in file order
    std::int64_t Index = 0;         // 1-based number of the record in the input
    std::int64_t Offset = 0;        // byte offset of the record's first line in an SD file
    bool Good = false;
    std::string Problem;            // why a record is not good
    std::int64_t ProblemLine = 0;   // 1-based line of the input, 0 when unknown
};

struct SourceParams {
    // Read the input as this format; Unknown detects it from the content. A part of an SD file
    // is read with SDFile and the part's BaseOffset, which is added to every record's offset.
    StructureFormat Format = StructureFormat::Unknown;
    std::int64_t BaseOffset = 0;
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
    StructureFormat Format() const noexcept { return FReader ? FReader->Format() : StructureFormat::Unknown; }

    // Reads the next record; false when none is left.
    bool Next(RecordRead& Out);

    // Warnings about loaded records that lost or had repaired content, since the last call.
    std::vector<ReadIssue> TakeWarnings();

private:
    StructureReaderParams ReaderParams(const SourceParams& Params);
    void Settle();

    std::int64_t FBase = 0;
    bool FRecognised = false;
    std::unique_ptr<StructureReader> FReader;
    std::vector<ReadIssue> FWarnings;
};

}  // namespace qel::python
