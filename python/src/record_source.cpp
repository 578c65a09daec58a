#include "record_source.h"

namespace qel::python {
StructureReaderParams RecordSource::ReaderParams(const SourceParams& Params) {
    FBase = Params.BaseOffset;
    StructureReaderParams p;
    p.Format = Params.Format;
    p.SD.CollectDataItems = true;
    p.SD.FoldHydrogens = Params.FoldHydrogens;
    p.SD.OnWarning = [this](const ReadIssue& w) { FWarnings.push_back(w); };
    return p;
}

RecordSource::RecordSource(std::istream& In, const SourceParams& Params) {
    FReader = std::make_unique<StructureReader>(In, ReaderParams(Params));
    Settle();
}

RecordSource::RecordSource(std::string_view Text, const SourceParams& Params) {
    FReader = std::make_unique<StructureReader>(Text, ReaderParams(Params));
    Settle();
}

void RecordSource::Settle() {
    FRecognised = FReader->Format() != StructureFormat::Unknown;
    if (!FRecognised && FReader->InputBlank()) {
        FRecognised = true;  // no records
        FReader.reset();
    }
}

RecordSource::~RecordSource() = default;

std::vector<ReadIssue> RecordSource::TakeWarnings() {
    std::vector<ReadIssue> out;
    out.swap(FWarnings);
    return out;
}

bool RecordSource::Next(RecordRead& Out) {
    if (!FReader) return false;
    Out.Table = std::make_unique<TCTab>();
    Out.Items.clear();
    Out.Good = false;
    Out.Problem.clear();
    Out.ProblemLine = 0;
    const bool sd = FReader->Format() == StructureFormat::SDFile;
    const std::int64_t offset = sd ? FReader->BytesConsumed() : 0;
    SDRecord rec;
    if (!FReader->ReadNext(*Out.Table, rec)) return false;
    Out.Index = rec.Index;
    // Offsets frame SD records only; a molfile or a clear-text table is one block of text.
    Out.Offset = FBase + offset;
    Out.Items = std::move(rec.DataItems);
    Out.Good = rec.Good;
    if (!rec.Good) {
        Out.Problem = rec.Problem;
        Out.ProblemLine = rec.ProblemLine;
    }
    return true;
}

}  // namespace qel::python
