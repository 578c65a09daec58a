#include "record_source.h"

#include <algorithm>
#include <iterator>

#include <qel/platform.h>
#include <qel/textfile.h>

namespace qel::python {
namespace {

constexpr std::size_t kHeadBytes = 1 << 16;

// A stream buffer that hands out the bytes already read for format detection, then the rest
// of the input.
class PrefixBuf : public std::streambuf {
public:
    PrefixBuf(const std::string& prefix, std::istream& rest) : prefix_(prefix), rest_(rest) {
        char* p = prefix_.data();
        setg(p, p, p + prefix_.size());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        rest_.read(buf_, sizeof buf_);
        const std::streamsize n = rest_.gcount();
        if (n <= 0) return traits_type::eof();
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string prefix_;
    std::istream& rest_;
    char buf_[1 << 16];
};

bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    });
}

std::int64_t CountOf(const std::string& text, const std::string& what) {
    std::int64_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

RecordSource::RecordSource(std::istream& In, StructureFormat Format, std::int64_t BaseOffset)
    : in_(In), base_(BaseOffset), format_(Format) {
    head_.resize(kHeadBytes);
    in_.read(head_.data(), static_cast<std::streamsize>(head_.size()));
    head_.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    const bool complete = in_.eof() || in_.peek() == std::char_traits<char>::eof();
    if (format_ == StructureFormat::Unknown) {
        if (complete && Blank(head_)) {
            format_ = StructureFormat::SDFile;  // no records
        } else {
            format_ = DetectStructureFormat(head_, complete);
        }
    }
    recognised_ = format_ != StructureFormat::Unknown;
    if (!recognised_) return;

    if (format_ == StructureFormat::SDFile) {
        chained_ = std::make_unique<PrefixBuf>(head_, in_);
        head_.clear();
        chainedStream_ = std::make_unique<std::istream>(chained_.get());
        SDReaderParams params;
        params.CollectDataItems = true;
        params.OnWarning = [this](const ReadIssue& w) { warnings_.push_back(w); };
        sd_ = std::make_unique<SDFileReader>(*chainedStream_, std::move(params));
        return;
    }
    // A molfile or a clear-text table is read whole.
    if (!complete) head_.append(std::istreambuf_iterator<char>(in_), std::istreambuf_iterator<char>());
    text_ = std::make_unique<TextFile>(TextFile::FromText(head_));
    if (format_ == StructureFormat::MolFile) {
        tables_ = 1;
    } else {
        tables_ = CountOf(head_, format_ == StructureFormat::ClearText ? "/CONTAB " : "/CTABG ");
    }
}

RecordSource::~RecordSource() = default;

std::vector<ReadIssue> RecordSource::TakeWarnings() {
    std::vector<ReadIssue> out;
    out.swap(warnings_);
    return out;
}

bool RecordSource::Next(RecordRead& Out) {
    if (!recognised_) return false;
    Out.Table = std::make_unique<TCTab>();
    Out.Items.clear();
    Out.Good = false;
    Out.Problem.clear();
    Out.ProblemLine = 0;
    return sd_ ? NextSD(Out) : NextWhole(Out);
}

bool RecordSource::NextSD(RecordRead& Out) {
    SDRecord rec;
    const std::int64_t offset = sd_->BytesConsumed();
    if (!sd_->ReadNext(*Out.Table, rec)) return false;
    Out.Index = rec.Index;
    Out.Offset = base_ + offset;
    Out.Items = std::move(rec.DataItems);
    Out.Good = rec.Good;
    if (!rec.Good) {
        Out.Problem = rec.Problem;
        Out.ProblemLine = rec.ProblemLine;
    }
    return true;
}

bool RecordSource::NextWhole(RecordRead& Out) {
    if (index_ >= tables_ || text_->Eof()) return false;
    ++index_;
    Out.Index = index_;
    Out.Offset = base_;  // the offset of the input; its tables are not framed by bytes
    TCTab& tab = *Out.Table;
    try {
        if (format_ == StructureFormat::MolFile) {
            const bool ok = tab.ReadFromMDLMolFile(*text_);
            const bool ended = ok && ReadMDLPropertyLines(tab, *text_);
            Out.Good = ok && ended;
            if (!ok) {
                Out.Problem = "the connection table could not be read (atom count outside 1..63 "
                              "or a query bond type)";
            } else if (!ended) {
                Out.Problem = "no \"M  END\" line: the molfile is cut short";
            }
        } else {
            const bool contab = format_ == StructureFormat::ClearText;
            Out.Good = contab ? tab.ReadFromClearTextFile(*text_)
                              : tab.ReadFromClearTextFileCTABG(*text_);
            if (!Out.Good) Out.Problem = "no atoms, or more than 63 atom records";
        }
    } catch (const EInOutError& e) {
        Out.Good = false;
        Out.Problem = e.what();
    }
    return true;
}

}  // namespace qel::python
