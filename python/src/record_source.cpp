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
    explicit BlankWatchBuf(std::istream& in) : in_(in) {}
    // Every byte of the input has been handed out, and all were blank.
    bool WholeInputBlank() const noexcept { return ended_ && !seen_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        in_.read(buf_, sizeof buf_);
        const std::streamsize n = in_.gcount();
        if (n <= 0) {
            ended_ = true;
            return traits_type::eof();
        }
        if (!seen_) seen_ = !Blank(std::string_view(buf_, static_cast<std::size_t>(n)));
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::istream& in_;
    bool seen_ = false;
    bool ended_ = false;
    char buf_[1 << 16];
};

}  // namespace

StructureReaderParams RecordSource::ReaderParams(const SourceParams& Params) {
    base_ = Params.BaseOffset;
    StructureReaderParams p;
    p.Format = Params.Format;
    p.SD.CollectDataItems = true;
    p.SD.FoldHydrogens = Params.FoldHydrogens;
    p.SD.OnWarning = [this](const ReadIssue& w) { warnings_.push_back(w); };
    return p;
}

RecordSource::RecordSource(std::istream& In, const SourceParams& Params) {
    auto watch = std::make_unique<BlankWatchBuf>(In);
    BlankWatchBuf& w = *watch;
    watch_ = std::move(watch);
    watched_ = std::make_unique<std::istream>(watch_.get());
    reader_ = std::make_unique<StructureReader>(*watched_, ReaderParams(Params));
    Settle(w.WholeInputBlank());
}

RecordSource::RecordSource(std::string_view Text, const SourceParams& Params) {
    reader_ = std::make_unique<StructureReader>(Text, ReaderParams(Params));
    Settle(Blank(Text));
}

void RecordSource::Settle(bool Blank) {
    recognised_ = reader_->Format() != StructureFormat::Unknown;
    if (!recognised_ && Blank) {
        recognised_ = true;  // no records
        reader_.reset();
    }
}

RecordSource::~RecordSource() = default;

std::vector<ReadIssue> RecordSource::TakeWarnings() {
    std::vector<ReadIssue> out;
    out.swap(warnings_);
    return out;
}

bool RecordSource::Next(RecordRead& Out) {
    if (!reader_) return false;
    Out.Table = std::make_unique<TCTab>();
    Out.Items.clear();
    Out.Good = false;
    Out.Problem.clear();
    Out.ProblemLine = 0;
    const bool sd = reader_->Format() == StructureFormat::SDFile;
    const std::int64_t offset = sd ? reader_->BytesConsumed() : 0;
    SDRecord rec;
    if (!reader_->ReadNext(*Out.Table, rec)) return false;
    Out.Index = rec.Index;
    // Offsets frame SD records only; a molfile or a clear-text table is one block of text.
    Out.Offset = base_ + offset;
    Out.Items = std::move(rec.DataItems);
    Out.Good = rec.Good;
    if (!rec.Good) {
        Out.Problem = rec.Problem;
        Out.ProblemLine = rec.ProblemLine;
    }
    return true;
}

}  // namespace qel::python
