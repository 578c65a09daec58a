#include "record_source.h"

#include <qel/molecule_io.h>
#include <qel/smiles.h>
#include <qel/textfile.h>

#include <algorithm>
#include <streambuf>

namespace qel::python {

namespace detail {

// The records of one format.
class Records {
  public:
    virtual ~Records() = default;
    // Reads the next record into Out (Index, Good, Problem, ProblemLine, the molecule);
    // false when none is left.
    virtual bool Next(RecordRead& Out) = 0;
    // Bytes of the input consumed so far (SD record offsets).
    virtual std::int64_t Consumed() const noexcept = 0;
};

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

bool AllBlank(std::string_view Text) noexcept {
    return std::all_of(Text.begin(), Text.end(),
                       [](char c) { return IsBlank(c) || c == '\n' || c == '\r'; });
}

class MdlRecords final : public Records {
  public:
    MdlRecords(std::istream& In, MoleculeReaderParams Params) : FReader(In, std::move(Params)) {}
    MdlRecords(std::string_view Text, MoleculeReaderParams Params)
        : FReader(Text, std::move(Params)) {}
    bool Next(RecordRead& Out) override {
        SDRecord rec;
        if (!FReader.ReadNext(Out.Mol, rec)) return false;
        Out.Index = rec.Index;
        Out.Good = rec.Good;
        Out.Problem = rec.Problem;
        Out.ProblemLine = rec.ProblemLine;
        return true;
    }
    std::int64_t Consumed() const noexcept override { return FReader.BytesConsumed(); }

  private:
    MoleculeReader FReader;
};

// A SMILES file: one record per line that holds one (blank lines and "#" lines hold none),
// the SMILES, blanks, then the record's name (the rest of the line).
class SmilesRecords final : public Records {
  public:
    SmilesRecords(std::istream& In, std::vector<ReadIssue>& Warnings)
        : FLines(In), FWarnings(Warnings) {}
    SmilesRecords(std::string_view Text, std::vector<ReadIssue>& Warnings)
        : FLines(Text), FWarnings(Warnings) {}
    bool Next(RecordRead& Out) override {
        while (!FDone) {
            std::string_view line;
            const std::int64_t before = FLines.LineNumber();
            try {
                if (!FLines.NextLine(line)) return false;
            } catch (const EInOutError& e) {
                // A line too long to read is a bad record; a failing source ends the input.
                if (FLines.LineNumber() == before) FDone = true;
                Out.Index = ++FRecords;
                Out.Good = false;
                Out.ProblemLine = before + 1;
                Out.Problem = e.what();
                return true;
            }
            if (ReadLine(line, Out)) return true;
        }
        return false;
    }
    std::int64_t Consumed() const noexcept override { return FLines.Consumed(); }

  private:
    bool ReadLine(std::string_view Line, RecordRead& Out) {
        while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n')) Line.remove_suffix(1);
        std::size_t b = 0;
        while (b < Line.size() && IsBlank(Line[b])) ++b;
        if (b == Line.size() || Line[b] == '#') return false;
        std::size_t e = b;
        while (e < Line.size() && !IsBlank(Line[e])) ++e;
        std::size_t n = e;
        while (n < Line.size() && IsBlank(Line[n])) ++n;
        std::string_view name = Line.substr(n);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);

        const std::int64_t lineNo = FLines.LineNumber();
        Out.Index = ++FRecords;
        SmilesReadParams params;
        params.OnWarning = [&](std::string_view m) {
            FWarnings.push_back({Out.Index, lineNo, std::string(m)});
        };
        SmilesError err;
        Out.Good = ReadSmiles(Line.substr(b, e - b), Out.Mol, &err, params);
        if (!Out.Good) {
            Out.ProblemLine = lineNo;
            Out.Problem = "column " + std::to_string(b + err.Position + 1) + ": " + err.Message;
            return true;
        }
        Out.Mol.Name.assign(name);
        return true;
    }

    LineReader FLines;
    std::vector<ReadIssue>& FWarnings;
    std::int64_t FRecords = 0;
    bool FDone = false;
};

// Clear-text tables through the table's reader (they hold at most 63 atoms).
class ClearTextRecords final : public Records {
  public:
    ClearTextRecords(std::string_view Text, StructureFormat Format) {
        StructureReaderParams p;
        p.Format = Format;
        FReader = std::make_unique<StructureReader>(Text, p);
    }
    bool Next(RecordRead& Out) override {
        TCTab tab;
        SDRecord rec;
        if (!FReader->ReadNext(tab, rec)) return false;
        Out.Index = rec.Index;
        Out.Good = rec.Good;
        Out.Problem = rec.Problem;
        Out.ProblemLine = rec.ProblemLine;
        if (rec.Good) FromCTab(tab, Out.Mol);
        return true;
    }
    std::int64_t Consumed() const noexcept override { return FReader->BytesConsumed(); }

  private:
    std::unique_ptr<StructureReader> FReader;
};

// The bytes read for detection, then the rest of a stream.
class ChainBuf final : public std::streambuf {
  public:
    ChainBuf(std::string Head, std::istream& Rest) : FHead(std::move(Head)), FRest(Rest) {
        char* p = FHead.data();
        setg(p, p, p + FHead.size());
    }

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        FRest.read(FBuf, sizeof FBuf);
        const std::streamsize n = FRest.gcount();
        if (n <= 0) return traits_type::eof();
        setg(FBuf, FBuf, FBuf + n);
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::string FHead;
    std::istream& FRest;
    char FBuf[1 << 16];
};

constexpr std::size_t kHeadBytes = 1 << 16;

bool IsClearText(StructureFormat f) noexcept {
    return f == StructureFormat::ClearText || f == StructureFormat::ClearTextCTABG;
}

}  // namespace
}  // namespace detail

RecordSource::RecordSource(std::istream& In, const SourceParams& Params) {
    std::string head(detail::kHeadBytes, '\0');
    In.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(In.gcount()));
    const bool complete = In.eof() || In.peek() == std::char_traits<char>::eof();
    FFormat = Params.Format != StructureFormat::Unknown ? Params.Format
                                                        : DetectStructureFormat(head, complete);
    if (detail::IsClearText(FFormat)) {
        std::string rest(std::istreambuf_iterator<char>(In), {});
        FText = std::move(head) + rest;
        Start(FText, Params);
        return;
    }
    if (FFormat == StructureFormat::Unknown) {
        // A blank head may be followed by more blanks: such an input holds no records.
        bool blank = detail::AllBlank(head);
        while (blank && !complete && In) {
            char buf[1 << 16];
            In.read(buf, sizeof buf);
            const std::streamsize n = In.gcount();
            if (n <= 0) break;
            blank = detail::AllBlank(std::string_view(buf, static_cast<std::size_t>(n)));
        }
        FRecognised = blank;
        return;
    }
    FChain = std::make_unique<detail::ChainBuf>(std::move(head), In);
    FChained = std::make_unique<std::istream>(FChain.get());
    FRecognised = true;
    FFold = Params.FoldHydrogens;
    FBase = Params.BaseOffset;
    if (FFormat == StructureFormat::Smiles) {
        FRecords = std::make_unique<detail::SmilesRecords>(*FChained, FWarnings);
    } else {
        MoleculeReaderParams p;
        p.OnWarning = [this](const ReadIssue& w) { FWarnings.push_back(w); };
        FRecords = std::make_unique<detail::MdlRecords>(*FChained, std::move(p));
    }
}

RecordSource::RecordSource(std::string_view Text, const SourceParams& Params) {
    FFormat = Params.Format != StructureFormat::Unknown ? Params.Format
                                                        : DetectStructureFormat(Text, true);
    Start(Text, Params);
}

void RecordSource::Start(std::string_view Text, const SourceParams& Params) {
    FFold = Params.FoldHydrogens;
    FBase = Params.BaseOffset;
    if (FFormat == StructureFormat::Unknown) {
        FRecognised = detail::AllBlank(Text);
        return;
    }
    FRecognised = true;
    if (detail::IsClearText(FFormat)) {
        FRecords = std::make_unique<detail::ClearTextRecords>(Text, FFormat);
    } else if (FFormat == StructureFormat::Smiles) {
        FRecords = std::make_unique<detail::SmilesRecords>(Text, FWarnings);
    } else {
        MoleculeReaderParams p;
        p.OnWarning = [this](const ReadIssue& w) { FWarnings.push_back(w); };
        FRecords = std::make_unique<detail::MdlRecords>(Text, std::move(p));
    }
}

RecordSource::~RecordSource() = default;

std::vector<ReadIssue> RecordSource::TakeWarnings() {
    std::vector<ReadIssue> out;
    out.swap(FWarnings);
    return out;
}

bool RecordSource::Next(RecordRead& Out) {
    if (!FRecords) return false;
    Out.Good = false;
    Out.Problem.clear();
    Out.ProblemLine = 0;
    // Offsets frame SD records only; a molfile or another format is one block of text.
    const bool sd = FFormat == StructureFormat::SDFile;
    const std::int64_t offset = sd ? FRecords->Consumed() : 0;
    if (!FRecords->Next(Out)) return false;
    Out.Offset = FBase + offset;
    if (Out.Good && FFold) FoldHydrogens(Out.Mol);
    return true;
}

}  // namespace qel::python
