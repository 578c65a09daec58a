// StructureReader: the format of an input from its content, and one record source per format
// behind one ReadNext.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include <qel/io.h>
#include <qel/smiles.h>

#include "cleartext.h"
#include "line_cursor.h"

namespace qel {

namespace io_detail {

// Where the records of one format come from. A further line-based format plugs in as one more
// source.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Reads the next record; false when none is left. Index and FirstLine are set by the source.
    virtual bool Next(TCTab& Tab, SDRecord& Rec) = 0;
    virtual std::int64_t Consumed() const noexcept = 0;
};

namespace {

// Molfiles and SD files: a molfile is read as an SD file of one record, so both get one
// verdict for one text.
class MDLSource final : public RecordSource {
public:
    MDLSource(std::istream& In, const SDReaderParams& Params) : reader_(In, Params) {}
    MDLSource(std::string_view Text, const SDReaderParams& Params) : reader_(Text, Params) {}
    bool Next(TCTab& Tab, SDRecord& Rec) override { return reader_.ReadNext(Tab, Rec); }
    std::int64_t Consumed() const noexcept override { return reader_.BytesConsumed(); }

private:
    SDFileReader reader_;
};

// Clear-text tables: the text is held whole; each record runs from its tag to the next tag of
// the same format (so a count that runs too far stops at the next table).
class ClearTextSource final : public RecordSource {
public:
    ClearTextSource(std::string_view Text, bool Ctabg)
        : text_(Text), tag_(Ctabg ? "/CTABG " : "/CONTAB "), ctabg_(Ctabg) {
        pos_ = text_.find(tag_);
    }
    bool Next(TCTab& Tab, SDRecord& Rec) override {
        if (pos_ == std::string_view::npos) return false;
        const std::size_t next = text_.find(tag_, pos_ + 1);
        const std::size_t end = next == std::string_view::npos ? text_.size() : next;
        // The record starts on the line of its tag.
        const std::size_t lineStart = LineStart(pos_);
        CountLinesTo(lineStart);
        Rec.Index = ++records_;
        Rec.FirstLine = lines_ + 1;
        Rec.Result = io_detail::ReadClearTextRecord(Tab, text_.substr(lineStart, end - lineStart),
                                                    lines_, ctabg_, Rec.Problem, Rec.ProblemLine);
        Rec.Good = Rec.Result;
        Rec.AtomsAnnounced = Rec.Good ? Tab.NAtoms : 0;
        pos_ = next;
        consumed_ = end;
        return true;
    }
    std::int64_t Consumed() const noexcept override {
        return static_cast<std::int64_t>(consumed_);
    }

private:
    std::size_t LineStart(std::size_t p) const noexcept {
        while (p > counted_ && text_[p - 1] != '\n' && text_[p - 1] != '\r') --p;
        return p;
    }
    // Lines before offset P (P at a line start, not before the last one counted).
    void CountLinesTo(std::size_t p) noexcept {
        for (std::size_t i = counted_; i < p; ++i) {
            if (text_[i] == '\n') {
                ++lines_;
            } else if (text_[i] == '\r') {
                ++lines_;
                if (i + 1 < p && text_[i + 1] == '\n') ++i;
            }
        }
        counted_ = p;
    }

    std::string_view text_;
    std::string_view tag_;
    bool ctabg_;
    std::size_t pos_ = 0;
    std::size_t counted_ = 0;
    std::int64_t lines_ = 0;
    std::int64_t records_ = 0;
    std::size_t consumed_ = 0;
};

// SMILES files: one record per line that holds one (blank and "#" lines hold none).
class SmilesSource final : public RecordSource {
public:
    SmilesSource(std::istream& In, const SDReaderParams& Params)
        : lines_(In, LineReader::DefaultBufferSize, Params.MaxLineLength), params_(Params) {}
    SmilesSource(std::string_view Text, const SDReaderParams& Params)
        : lines_(Text), params_(Params) {}
    bool Next(TCTab& Tab, SDRecord& Rec) override {
        while (!done_) {
            std::string_view line;
            const std::int64_t before = lines_.LineNumber();
            try {
                if (!lines_.NextLine(line)) return false;
            } catch (const EInOutError& e) {
                // A line too long to read is a bad record; a failing source ends the input.
                if (lines_.LineNumber() == before) done_ = true;
                Rec.Index = ++records_;
                Rec.FirstLine = Rec.ProblemLine = before + 1;
                Rec.Problem = e.what();
                return true;
            }
            const std::int64_t lineNo = lines_.LineNumber();
            SmilesLineResult r = reader_.ReadLine(line, lineNo, Tab);
            if (!r.Record) continue;
            Rec.Index = ++records_;
            Rec.FirstLine = lineNo;
            Rec.Result = Rec.Good = r.Good;
            Rec.Problem = std::move(r.Problem);
            Rec.ProblemLine = r.ProblemLine;
            Rec.AtomsAnnounced = r.Good ? Tab.NAtoms : 0;
            if (params_.OnWarning)
                for (const std::string& w : r.Warnings) params_.OnWarning({Rec.Index, lineNo, w});
            return true;
        }
        return false;
    }
    std::int64_t Consumed() const noexcept override { return lines_.Consumed(); }

private:
    LineReader lines_;
    SDReaderParams params_;
    SmilesLineReader reader_;
    std::int64_t records_ = 0;
    bool done_ = false;
};

// A stream that gives the bytes already read for format detection, then the rest of the input.
class PrefixBuf final : public std::streambuf {
public:
    PrefixBuf(std::string prefix, std::istream& rest) : prefix_(std::move(prefix)), rest_(rest) {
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
    std::streamsize xsgetn(char* s, std::streamsize count) override {
        std::streamsize done = 0;
        while (done < count) {
            if (gptr() == egptr() && underflow() == traits_type::eof()) break;
            const std::streamsize n = std::min<std::streamsize>(count - done, egptr() - gptr());
            std::copy(gptr(), gptr() + n, s + done);
            gbump(static_cast<int>(n));
            done += n;
        }
        return done;
    }

private:
    std::string prefix_;
    std::istream& rest_;
    char buf_[1 << 16];
};

constexpr std::size_t kHeadBytes = 1 << 16;

bool IsClearText(StructureFormat f) noexcept {
    return f == StructureFormat::ClearText || f == StructureFormat::ClearTextCTABG;
}

}  // namespace

}  // namespace io_detail

StructureReader::StructureReader(std::istream& In, StructureReaderParams Params)
    : params_(std::move(Params)) {
    Start(In);
}

StructureReader::StructureReader(std::string_view Text, StructureReaderParams Params)
    : params_(std::move(Params)) {
    Start(Text);
}

StructureReader StructureReader::Open(const std::string& Path, StructureReaderParams Params) {
    StructureReader r;
    r.params_ = std::move(Params);
    auto file = std::make_unique<std::ifstream>(Path, std::ios::binary);
    if (!*file) throw EInOutError("cannot open '" + Path + "'");
    if (r.params_.FallbackFormat == StructureFormat::Unknown)
        r.params_.FallbackFormat = StructureFormatFromName(Path);
    r.file_ = std::move(file);
    r.Start(*r.file_);
    return r;
}

StructureReader::StructureReader(StructureReader&&) noexcept = default;
StructureReader& StructureReader::operator=(StructureReader&&) noexcept = default;
StructureReader::~StructureReader() = default;

void StructureReader::Start(std::istream& In) {
    std::string head(io_detail::kHeadBytes, '\0');
    In.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(In.gcount()));
    const bool complete = In.eof() || In.peek() == std::char_traits<char>::eof();
    format_ = params_.Format != StructureFormat::Unknown ? params_.Format
                                                         : DetectStructureFormat(head, complete);
    if (format_ == StructureFormat::Unknown) format_ = params_.FallbackFormat;
    if (format_ == StructureFormat::Unknown) return;
    if (io_detail::IsClearText(format_)) {
        std::ostringstream rest;
        rest << In.rdbuf();
        text_ = std::make_unique<std::string>(std::move(head) + rest.str());
        source_ = std::make_unique<io_detail::ClearTextSource>(
            *text_, format_ == StructureFormat::ClearTextCTABG);
        return;
    }
    prefixBuf_ = std::make_unique<io_detail::PrefixBuf>(std::move(head), In);
    chained_ = std::make_unique<std::istream>(prefixBuf_.get());
    if (format_ == StructureFormat::Smiles) {
        source_ = std::make_unique<io_detail::SmilesSource>(*chained_, params_.SD);
    } else {
        source_ = std::make_unique<io_detail::MDLSource>(*chained_, params_.SD);
    }
}

void StructureReader::Start(std::string_view Text) {
    format_ = params_.Format != StructureFormat::Unknown ? params_.Format
                                                         : DetectStructureFormat(Text, true);
    if (format_ == StructureFormat::Unknown) format_ = params_.FallbackFormat;
    if (format_ == StructureFormat::Unknown) return;
    if (io_detail::IsClearText(format_)) {
        source_ = std::make_unique<io_detail::ClearTextSource>(
            Text, format_ == StructureFormat::ClearTextCTABG);
    } else if (format_ == StructureFormat::Smiles) {
        source_ = std::make_unique<io_detail::SmilesSource>(Text, params_.SD);
    } else {
        source_ = std::make_unique<io_detail::MDLSource>(Text, params_.SD);
    }
}

bool StructureReader::ReadNext(TCTab& Tab, SDRecord& Rec) {
    if (!source_) return false;
    Rec.Result = Rec.Good = false;
    Rec.Problem.clear();
    Rec.ProblemLine = 0;
    Rec.AtomsAnnounced = 0;
    Rec.DataItems.clear();
    Rec.Text.clear();
    if (!source_->Next(Tab, Rec)) return false;
    ++records_;
    if (Rec.Good && (params_.Layout == CoordinateLayout::Always ||
                     (params_.Layout == CoordinateLayout::IfMissing && !Tab.GetCoordsPresent())))
        Compute2DCoords(Tab);
    if (!Rec.Good && params_.OnBadRecord) params_.OnBadRecord(Rec);
    return true;
}

std::int64_t StructureReader::BytesConsumed() const noexcept {
    return source_ ? source_->Consumed() : 0;
}

// ---- format detection ---------------------------------------------------------------------

StructureFormat StructureFormatFromName(std::string_view Path) noexcept {
    const std::size_t dot = Path.rfind('.');
    if (dot == Path.npos || Path.find_first_of("/\\", dot) != Path.npos) return StructureFormat::Unknown;
    const std::string_view ext = Path.substr(dot + 1);
    auto is = [ext](std::string_view lower) {
        return ext.size() == lower.size() &&
               std::equal(ext.begin(), ext.end(), lower.begin(), [](char c, char l) {
                   return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == l;
               });
    };
    return is("smi") || is("smiles") ? StructureFormat::Smiles : StructureFormat::Unknown;
}

StructureFormat DetectStructureFormat(std::string_view Head, bool Complete) noexcept {
    if (Head.find("/CONTAB ") != Head.npos) return StructureFormat::ClearText;
    if (Head.find("/CTABG ") != Head.npos) return StructureFormat::ClearTextCTABG;
    // "$$$$" on a line of its own, or a data item header, makes an SD file.
    for (std::size_t p = Head.find("$$$$"); p != Head.npos; p = Head.find("$$$$", p + 1)) {
        const bool atStart = p == 0 || Head[p - 1] == '\n' || Head[p - 1] == '\r';
        const std::size_t e = p + 4;
        const bool atEnd = e == Head.size() || Head[e] == '\n' || Head[e] == '\r';
        if (atStart && atEnd) return StructureFormat::SDFile;
    }
    // An MDL header: the fourth line is a counts line (two numbers of three columns).
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t nl = Head.find_first_of("\r\n", pos);
        // Header lines longer than the head: the records are judged when they are read.
        if (nl == Head.npos) {
            if (Complete) return LooksLikeSmilesFile(Head) ? StructureFormat::Smiles : StructureFormat::Unknown;
            return StructureFormat::SDFile;
        }
        pos = nl + 1;
        if (Head[nl] == '\r' && pos < Head.size() && Head[pos] == '\n') ++pos;
    }
    std::string_view counts = Head.substr(pos, Head.find_first_of("\r\n", pos) - pos);
    const std::int32_t a = io_detail::FieldInt(io_detail::Columns(counts, 1, 3));
    if (a <= 0 && counts.find("V2000") == counts.npos && counts.find("V3000") == counts.npos)
        return LooksLikeSmilesFile(Head) ? StructureFormat::Smiles : StructureFormat::Unknown;
    if (Head.find("\n> ") != Head.npos || Head.find("\n>\t") != Head.npos || !Complete)
        return StructureFormat::SDFile;
    return StructureFormat::MolFile;
}

}  // namespace qel
