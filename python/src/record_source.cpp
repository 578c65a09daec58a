/*
 * Turns records read by a StructureReader, built from a stream or from memory, into RecordRead
 * values. Each reader gets a warning callback that fills FWarnings, and TakeWarnings swaps that
 * vector out. Next adds the base offset to SD offsets and folds hydrogens in good records when
 * asked.
 */
#include "record_source.h"

#include <qel/molecule_io.h>

namespace qel::python {

namespace {

StructureReaderParams ReaderParams(const SourceParams& Params, std::vector<ReadIssue>& Warnings) {
    StructureReaderParams p;
    p.Format = Params.Format;
    // The callback keeps a reference to Warnings, which is the source's own FWarnings, so it lives
    // as long as the reader.
    p.SD.OnWarning = [&Warnings](const ReadIssue& w) { Warnings.push_back(w); };
    return p;
}

}  // namespace

RecordSource::RecordSource(std::istream& In, const SourceParams& Params) {
    Start(StructureReader(In, ReaderParams(Params, FWarnings)), Params);
}

RecordSource::RecordSource(std::string_view Text, const SourceParams& Params) {
    Start(StructureReader(Text, ReaderParams(Params, FWarnings)), Params);
}

void RecordSource::Start(StructureReader Reader, const SourceParams& Params) {
    FReader = std::make_unique<StructureReader>(std::move(Reader));
    FFormat = FReader->Format();
    // An empty or blank input is a valid input without records.
    FRecognised = FFormat != StructureFormat::Unknown || FReader->InputBlank();
    FFold = Params.FoldHydrogens;
    FBase = Params.BaseOffset;
}

RecordSource::~RecordSource() = default;

std::vector<ReadIssue> RecordSource::TakeWarnings() {
    std::vector<ReadIssue> out;
    out.swap(FWarnings);
    return out;
}

bool RecordSource::Next(RecordRead& Out) {
    // Offsets frame SD records only; a molfile or another format is one block of text.
    const std::int64_t offset = FFormat == StructureFormat::SDFile ? FReader->BytesConsumed() : 0;
    SDRecord rec;
    if (!FReader->ReadNext(Out.Mol, rec)) return false;
    Out.Index = rec.Index;
    Out.Offset = FBase + offset;
    Out.Good = rec.Good;
    Out.Problem = std::move(rec.Problem);
    Out.ProblemLine = rec.ProblemLine;
    if (Out.Good && FFold) FoldHydrogens(Out.Mol);
    return true;
}

}  // namespace qel::python
