// Reading structure records for the Python module: the format from the content (molfile, SD
// file, clear-text table), then one record after another from any std::istream.
//
// TODO(structure reader): this is the one place that frames records; once qel::StructureReader
// is in io.h, RecordSource becomes a thin wrapper around it.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include <qel/ctab.h>
#include <qel/io.h>

namespace qel::python {

// One record as read: a table of its own (also for a bad record, which the caller drops).
struct RecordRead {
    std::unique_ptr<TCTab> Table;
    std::vector<SDDataItem> Items;  // the SD data items, in file order
    std::int64_t Index = 0;         // 1-based number of the record in the input
    std::int64_t Offset = 0;        // byte offset of the record's first line in the input
    bool Good = false;
    std::string Problem;            // why a record is not good
    std::int64_t ProblemLine = 0;   // 1-based line of the input, 0 when unknown
};

class RecordSource {
public:
    // Reads In, which must outlive the source. Format Unknown detects the format from the
    // first bytes; a part of an SD file is read with Format SDFile and the part's BaseOffset,
    // which is added to every record's offset.
    explicit RecordSource(std::istream& In, StructureFormat Format = StructureFormat::Unknown,
                          std::int64_t BaseOffset = 0);
    ~RecordSource();
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    // False when the input holds text that is no structure file of a known kind. An empty or
    // blank input is a valid input without records.
    bool Recognised() const noexcept { return recognised_; }
    StructureFormat Format() const noexcept { return format_; }

    // Reads the next record; false when none is left.
    bool Next(RecordRead& Out);

    // Warnings about loaded records that lost or had repaired content, since the last call.
    std::vector<ReadIssue> TakeWarnings();

private:
    bool NextSD(RecordRead& Out);
    bool NextWhole(RecordRead& Out);

    std::istream& in_;
    std::int64_t base_ = 0;
    StructureFormat format_ = StructureFormat::Unknown;
    bool recognised_ = false;
    std::string head_;  // the bytes read to detect the format (the whole input unless SD)
    std::unique_ptr<std::streambuf> chained_;
    std::unique_ptr<std::istream> chainedStream_;
    std::unique_ptr<SDFileReader> sd_;
    std::vector<ReadIssue> warnings_;
    // Molfile and clear-text input, read from head_.
    std::unique_ptr<TextFile> text_;
    std::int64_t tables_ = 0;
    std::int64_t index_ = 0;
};

}  // namespace qel::python
