#include "record_source.h"

#include <algorithm>

namespace qel::python {
namespace {

bool BlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool Blank(std::string_view text) { return std::all_of(text.begin(), text.end(), BlankByte); }

// Passes a stream on unchanged and notes whether any byte was not blank, so that an input the
// reader finds no format for can be told apart as empty.
class BlankWatchBuf final : public std::streambuf {
public:
    explicit BlankWatchBuf(std::istream& in) : FIn(in) {}
    // Every byte of the input has been handed out, and all were blank.
    bool WholeInputBlank() const noexcept { return FEnded && !FSeen; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        FIn.read(FBuf, sizeof FBuf);
        const std::streamsize n = FIn.gcount();
        if (n <= 0) {
            FEnded = true;
            return traits_type::eof();
        }
        if (!FSeen) FSeen = !Blank(std::string_view(FBuf, static_cast<std::size_t>(n)));
        setg(FBuf, FBuf, FBuf + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::istream& FIn;
    bool FSeen = false;
    bool FEnded = false;
    char FBuf[1 << 16];
};

}  // namespace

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
    auto watch = std::make_unique<BlankWatchBuf>(In);
    BlankWatchBuf& w = *watch;
    FWatch = std::move(watch);
    FWatched = std::make_unique<std::istream>(FWatch.get());
    FReader = std::make_unique<StructureReader>(*FWatched, ReaderParams(Params));
    Settle(w.WholeInputBlank());
}

RecordSource::RecordSource(std::string_view Text, const SourceParams& Params) {
    FReader = std::make_unique<StructureReader>(Text, ReaderParams(Params));
    Settle(Blank(Text));
}

void RecordSource::Settle(bool Blank) {
    FRecognised = FReader->Format() != StructureFormat::Unknown;
    if (!FRecognised && Blank) {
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
