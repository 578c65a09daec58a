// StructureReader: the format of an input from its content, and one record source per format
// behind one ReadNext.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include <qel/io.h>
#include <qel/molecule_io.h>
#include <qel/smiles.h>

#include "cleartext.h"
#include "line_cursor.h"
#include "mdl_common.h"
#include "support/ascii.h"

namespace qel {

namespace detail {

// Where the records of one format come from. A further line-based format plugs in as one more
// source.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Reads the next record; false when none is left. Index and FirstLine are set by the source.
    virtual bool Next(TCTab& Tab, SDRecord& Rec) = 0;
    // The same into a Molecule; a source of tables fills one and converts it (FromCTab).
    virtual bool Next(Molecule& Mol, SDRecord& Rec) {
        if (!Next(FTab, Rec)) return false;
        if (Rec.Good) FromCTab(FTab, Mol);
        else Mol.Clear();
        return true;
    }
    virtual std::int64_t Consumed() const noexcept = 0;

private:
    TCTab FTab;
};

namespace {

// Molfiles and SD files: a molfile is read as an SD file of one record, so both get one
// verdict for one text. The reader of the model asked for first is made on that call.
class MDLSource final : public RecordSource {
public:
    MDLSource(std::istream& In, const SDReaderParams& Params) : FIn(&In), FParams(Params) {}
    MDLSource(std::string_view Text, const SDReaderParams& Params)
        : FText(Text), FParams(Params) {}
    bool Next(TCTab& Tab, SDRecord& Rec) override {
        if (!FTables && !FMolecules)
            FTables = FIn != nullptr ? std::make_unique<SDFileReader>(*FIn, FParams)
                                     : std::make_unique<SDFileReader>(FText, FParams);
        return FTables && FTables->ReadNext(Tab, Rec);
    }
    bool Next(Molecule& Mol, SDRecord& Rec) override {
        if (!FTables && !FMolecules) {
            MoleculeReaderParams p;
            p.MaxLineLength = FParams.MaxLineLength;
            p.OnWarning = FParams.OnWarning;
            p.KeepRecordText = FParams.KeepRecordText;
            FMolecules = FIn != nullptr ? std::make_unique<MoleculeReader>(*FIn, p)
                                        : std::make_unique<MoleculeReader>(FText, p);
        }
        if (!FMolecules || !FMolecules->ReadNext(Mol, Rec)) return false;
        Rec.Name = Mol.Name;
        if (Rec.Good && FParams.FoldHydrogens) FoldHydrogens(Mol);
        return true;
    }
    std::int64_t Consumed() const noexcept override {
        return FTables ? FTables->BytesConsumed() : FMolecules ? FMolecules->BytesConsumed() : 0;
    }

private:
    std::istream* FIn = nullptr;
    std::string_view FText;
    SDReaderParams FParams;
    std::unique_ptr<SDFileReader> FTables;
    std::unique_ptr<MoleculeReader> FMolecules;
};

// Clear-text tables: the text is held whole; each record runs from its tag to the next tag of
// the same format after its name lines (so a count that runs too far stops at the next table,
// while a name may hold the tag).
class ClearTextSource final : public RecordSource {
public:
    ClearTextSource(std::string_view Text, bool Ctabg)
        : FText(Text), FTag(Ctabg ? "/CTABG " : "/CONTAB "), FCtabg(Ctabg) {
        FPos = FText.find(FTag);
    }
    bool Next(TCTab& Tab, SDRecord& Rec) override {
        if (FPos == std::string_view::npos) return false;
        const std::size_t next = FText.find(FTag, AfterNameLines(FPos));
        const std::size_t end = next == std::string_view::npos ? FText.size() : next;
        // The record starts on the line of its tag.
        const std::size_t lineStart = LineStart(FPos);
        CountLinesTo(lineStart);
        Rec.Index = ++FRecords;
        Rec.FirstLine = FLines + 1;
        Rec.Result = detail::ReadClearTextRecord(Tab, FText.substr(lineStart, end - lineStart),
                                                 FLines, FCtabg, Rec.Problem, Rec.ProblemLine);
        Rec.Good = Rec.Result;
        if (Rec.Good) Rec.Name = Tab.StrucName;
        Rec.AtomsAnnounced = Rec.Good ? Tab.NAtoms : 0;
        FPos = next;
        FConsumed = end;
        return true;
    }
    std::int64_t Consumed() const noexcept override {
        return static_cast<std::int64_t>(FConsumed);
    }

private:
    // Where the search for the next tag starts: past the name lines that the counts after the
    // tag at Tag announce, but not past a line that begins with the tag (a count that runs
    // into the next table). Just past the tag when the counts are no numbers.
    std::size_t AfterNameLines(std::size_t Tag) const noexcept {
        const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        std::size_t p = Tag + FTag.size();
        std::int32_t counts[2] = {0, 0};
        for (std::int32_t& count : counts) {
            while (p < FText.size() && space(FText[p])) ++p;
            const std::size_t begin = p;
            while (p < FText.size() && !space(FText[p])) ++p;
            if (!ParseFieldIntToken(FText.substr(begin, p - begin), count)) return Tag + 1;
        }
        p = NextLine(p);  // the rest of the counts line
        std::int64_t names = std::int64_t{counts[0]} - (FCtabg ? 1 : 2) * std::int64_t{counts[1]};
        for (; names > 0 && p < FText.size(); --names) {
            if (FText.compare(p, FTag.size(), FTag) == 0) break;
            p = NextLine(p);
        }
        return p;
    }
    // Offset of the line after the one that holds P.
    std::size_t NextLine(std::size_t p) const noexcept {
        while (p < FText.size() && FText[p] != '\n' && FText[p] != '\r') ++p;
        if (p == FText.size()) return p;
        if (FText[p++] == '\r' && p < FText.size() && FText[p] == '\n') ++p;
        return p;
    }
    std::size_t LineStart(std::size_t p) const noexcept {
        while (p > FCounted && FText[p - 1] != '\n' && FText[p - 1] != '\r') --p;
        return p;
    }
    // Lines before offset P (P at a line start, not before the last one counted).
    void CountLinesTo(std::size_t p) noexcept {
        for (std::size_t i = FCounted; i < p; ++i) {
            if (FText[i] == '\n') {
                ++FLines;
            } else if (FText[i] == '\r') {
                ++FLines;
                if (i + 1 < p && FText[i + 1] == '\n') ++i;
            }
        }
        FCounted = p;
    }

    std::string_view FText;
    std::string_view FTag;
    bool FCtabg;
    std::size_t FPos = 0;
    std::size_t FCounted = 0;
    std::int64_t FLines = 0;
    std::int64_t FRecords = 0;
    std::size_t FConsumed = 0;
};

// SMILES files: one record per line that holds one (blank and "#" lines hold none).
class SmilesSource final : public RecordSource {
public:
    SmilesSource(std::istream& In, const SDReaderParams& Params)
        : FLines(In, LineReader::DefaultBufferSize, Params.MaxLineLength), FParams(Params) {}
    SmilesSource(std::string_view Text, const SDReaderParams& Params)
        : FLines(Text), FParams(Params) {}
    bool Next(TCTab& Tab, SDRecord& Rec) override { return Read(Tab, Rec); }
    bool Next(Molecule& Mol, SDRecord& Rec) override { return Read(Mol, Rec); }
    std::int64_t Consumed() const noexcept override { return FLines.Consumed(); }

private:
    template <typename Model>
    bool Read(Model& Mol, SDRecord& Rec) {
        while (!FDone) {
            std::string_view line;
            const std::int64_t before = FLines.LineNumber();
            try {
                if (!FLines.NextLine(line)) return false;
            } catch (const EInOutError& e) {
                // A line too long to read is a bad record; a failing source ends the input.
                if (FLines.LineNumber() == before) FDone = true;
                Rec.Index = ++FRecords;
                Rec.FirstLine = Rec.ProblemLine = before + 1;
                Rec.Problem = e.what();
                return true;
            }
            const std::int64_t lineNo = FLines.LineNumber();
            SmilesLineResult r = FReader.ReadLine(line, lineNo, Mol);
            if (!r.Record) continue;
            Rec.Index = ++FRecords;
            Rec.FirstLine = lineNo;
            Rec.Result = Rec.Good = r.Good;
            Rec.Problem = std::move(r.Problem);
            Rec.ProblemLine = r.ProblemLine;
            Rec.Name = std::move(r.Name);
            Rec.AtomsAnnounced = r.Good ? AtomsOf(Mol) : 0;
            if (FParams.OnWarning)
                for (const std::string& w : r.Warnings) FParams.OnWarning({Rec.Index, lineNo, w});
            return true;
        }
        return false;
    }
    static std::int32_t AtomsOf(const TCTab& Tab) noexcept { return Tab.NAtoms; }
    static std::int32_t AtomsOf(const Molecule& Mol) noexcept { return Mol.AtomCount(); }

    LineReader FLines;
    SDReaderParams FParams;
    SmilesLineReader FReader;
    std::int64_t FRecords = 0;
    bool FDone = false;
};

// A stream that gives the bytes already read for format detection, then the rest of the input.
class PrefixBuf final : public std::streambuf {
public:
    PrefixBuf(std::string prefix, std::istream& rest) : FPrefix(std::move(prefix)), FRest(rest) {
        char* p = FPrefix.data();
        setg(p, p, p + FPrefix.size());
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
    std::string FPrefix;
    std::istream& FRest;
    char FBuf[1 << 16];
};

constexpr std::size_t kHeadBytes = 1 << 16;

// Blanks and line ends only (or nothing).
bool AllBlank(std::string_view Text) noexcept {
    return std::all_of(Text.begin(), Text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

// Reads the rest of In while it holds only blanks and line ends; true when it ends so.
bool RestBlank(std::istream& In) {
    char buf[1 << 16];
    for (;;) {
        In.read(buf, sizeof buf);
        const std::streamsize n = In.gcount();
        if (n <= 0) return true;
        if (!AllBlank(std::string_view(buf, static_cast<std::size_t>(n)))) return false;
    }
}

bool IsClearText(StructureFormat f) noexcept {
    return f == StructureFormat::ClearText || f == StructureFormat::ClearTextCTABG;
}

}  // namespace

}  // namespace detail

StructureReader::StructureReader(std::istream& In, StructureReaderParams Params)
    : FParams(std::move(Params)) {
    Start(In);
}

StructureReader::StructureReader(std::string_view Text, StructureReaderParams Params)
    : FParams(std::move(Params)) {
    Start(Text);
}

StructureReader StructureReader::Open(const std::string& Path, StructureReaderParams Params) {
    StructureReader r;
    r.FParams = std::move(Params);
    auto file = std::make_unique<std::ifstream>(Path, std::ios::binary);
    if (!*file) throw EInOutError("cannot open '" + Path + "'");
    // A name that tells the format decides it, whatever the first lines hold.
    if (r.FParams.Format == StructureFormat::Unknown)
        r.FParams.Format = StructureFormatFromName(Path);
    r.FFile = std::move(file);
    r.Start(*r.FFile);
    return r;
}

StructureReader::StructureReader(StructureReader&&) noexcept = default;
StructureReader& StructureReader::operator=(StructureReader&&) noexcept = default;
StructureReader::~StructureReader() = default;

void StructureReader::Start(std::istream& In) {
    std::string head(detail::kHeadBytes, '\0');
    In.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(In.gcount()));
    const bool complete = In.eof() || In.peek() == std::char_traits<char>::eof();
    FFormat = FParams.Format != StructureFormat::Unknown ? FParams.Format
                                                         : DetectStructureFormat(head, complete);
    if (FFormat == StructureFormat::Unknown) FFormat = FParams.FallbackFormat;
    if (FFormat == StructureFormat::Unknown) {
        // Nothing else reads the input: a blank head may be followed by more blanks.
        FInputBlank = detail::AllBlank(head) && (complete || detail::RestBlank(In));
        return;
    }
    if (detail::IsClearText(FFormat)) {
        std::ostringstream rest;
        rest << In.rdbuf();
        FText = std::make_unique<std::string>(std::move(head) + rest.str());
        FSource = std::make_unique<detail::ClearTextSource>(
            *FText, FFormat == StructureFormat::ClearTextCTABG);
        return;
    }
    FPrefixBuf = std::make_unique<detail::PrefixBuf>(std::move(head), In);
    FChained = std::make_unique<std::istream>(FPrefixBuf.get());
    if (FFormat == StructureFormat::Smiles) {
        FSource = std::make_unique<detail::SmilesSource>(*FChained, FParams.SD);
    } else {
        FSource = std::make_unique<detail::MDLSource>(*FChained, FParams.SD);
    }
}

void StructureReader::Start(std::string_view Text) {
    FFormat = FParams.Format != StructureFormat::Unknown ? FParams.Format
                                                         : DetectStructureFormat(Text, true);
    if (FFormat == StructureFormat::Unknown) FFormat = FParams.FallbackFormat;
    if (FFormat == StructureFormat::Unknown) {
        FInputBlank = detail::AllBlank(Text);
        return;
    }
    if (detail::IsClearText(FFormat)) {
        FSource = std::make_unique<detail::ClearTextSource>(
            Text, FFormat == StructureFormat::ClearTextCTABG);
    } else if (FFormat == StructureFormat::Smiles) {
        FSource = std::make_unique<detail::SmilesSource>(Text, FParams.SD);
    } else {
        FSource = std::make_unique<detail::MDLSource>(Text, FParams.SD);
    }
}

bool StructureReader::ReadNext(TCTab& Tab, SDRecord& Rec) {
    if (!FSource) return false;
    detail::ClearRecordVerdict(Rec);
    if (!FSource->Next(Tab, Rec)) return false;
    ++FRecords;
    if (Rec.Good && (FParams.Layout == CoordinateLayout::Always ||
                     (FParams.Layout == CoordinateLayout::IfMissing && !Tab.GetCoordsPresent())))
        Compute2DCoords(Tab);
    if (!Rec.Good && FParams.OnBadRecord) FParams.OnBadRecord(Rec);
    return true;
}

bool StructureReader::ReadNext(Molecule& Mol, SDRecord& Rec) {
    if (!FSource) return false;
    detail::ClearRecordVerdict(Rec);
    if (!FSource->Next(Mol, Rec)) return false;
    ++FRecords;
    if (!Rec.Good && FParams.OnBadRecord) FParams.OnBadRecord(Rec);
    return true;
}

std::int64_t StructureReader::BytesConsumed() const noexcept {
    return FSource ? FSource->Consumed() : 0;
}

// ---- format detection ---------------------------------------------------------------------

StructureFormat StructureFormatFromName(std::string_view Path) noexcept {
    const std::size_t dot = Path.rfind('.');
    if (dot == Path.npos || Path.find_first_of("/\\", dot) != Path.npos) return StructureFormat::Unknown;
    const std::string_view ext = Path.substr(dot + 1);
    auto is = [ext](std::string_view lower) {
        return ext.size() == lower.size() &&
               std::equal(ext.begin(), ext.end(), lower.begin(), [](char c, char l) {
                   return detail::AsciiLower(c) == l;
               });
    };
    return is("smi") || is("smiles") ? StructureFormat::Smiles : StructureFormat::Unknown;
}

StructureFormat DetectStructureFormat(std::string_view Head, bool Complete) noexcept {
    // Blanks tell nothing, however far they run.
    if (detail::AllBlank(Head)) return StructureFormat::Unknown;
    if (Head.find("/CONTAB ") != Head.npos) return StructureFormat::ClearText;
    if (Head.find("/CTABG ") != Head.npos) return StructureFormat::ClearTextCTABG;
    // "$$$$" on a line of its own, or a data item header, makes an SD file.
    if (FindSDRecordBoundary(Head) != Head.npos) return StructureFormat::SDFile;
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
    const std::int32_t a = detail::FieldInt(detail::Columns(counts, 1, 3));
    if (a <= 0 && counts.find("V2000") == counts.npos && counts.find("V3000") == counts.npos)
        return LooksLikeSmilesFile(Head) ? StructureFormat::Smiles : StructureFormat::Unknown;
    if (Head.find("\n> ") != Head.npos || Head.find("\n>\t") != Head.npos || !Complete)
        return StructureFormat::SDFile;
    return StructureFormat::MolFile;
}

}  // namespace qel
