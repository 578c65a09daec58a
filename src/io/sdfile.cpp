// SD file reader: one record (molfile, data items, "$$$$") per call, with the CAS number, the
// numeric data items of TPropRec and the "M  CHG"/"M  ISO" property lines; and SDFileReader,
// which frames the records of a whole stream and reports the bad ones.
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/textfile.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "fold_hydrogens.h"
#include "line_cursor.h"
#include "mdl_common.h"
#include "support/ascii.h"

namespace qel {

namespace detail {

namespace {

// The data items of a record into SDRecord::DataItems, from the lines the cursor reads.
struct ItemSink {
    static constexpr bool kBlanksEndItem = true;
    std::vector<SDDataItem>* Items = nullptr;
    std::string& Begin(std::string_view, std::string_view Name) {
        Items->push_back(SDDataItem{std::string(Name), std::string()});
        return Items->back().Value;
    }
};
struct ItemCollector {
    ItemSink Sink;
    DataItemLines<ItemSink> Lines{Sink};

    static void OnLine(void* ctx, std::string_view line) {
        static_cast<ItemCollector*>(ctx)->Lines.Line(line);
    }
};

// What SDFileReader wants to know beyond the reader's result.
struct SDExtras {
    bool ApplyPropertyLines = true;
    // Read for SDFileReader: a record that reaches the end of the input is still finished
    // (connections mirrored, coordinates normalised), and coordinates beyond the range of a
    // float or a control character in an element symbol make the record bad.
    bool Strict = false;
    std::vector<SDDataItem>* Items = nullptr;
    const ReadIssueHandler* OnWarning = nullptr;
    std::int64_t Record = 0;
    // A record rewritten without its folded hydrogens: the file line of each line read
    // (line n of the rewritten text at n - 1), and the atoms its counts line announced.
    const std::vector<std::int64_t>* LineMap = nullptr;
    std::int32_t AtomsBeforeFolding = 0;
    // outputs
    std::int32_t AtomsAnnounced = 0;
    bool Complete = true;
    bool Flawed = false;  // bad, but read on to its end as ReadFromMDLSDFile reads it
    std::string Problem;
    std::int64_t ProblemLine = 0;
    bool SawText = false;           // a non-blank line was read
    std::string* Unkept = nullptr;  // with NoteUnkept: what the table does not keep
    std::string* Name = nullptr;    // receives the name line once it is read
};

// Adds What to the names of content that the table does not keep (each name once).
void NoteUnkept(SDExtras& x, std::string_view What) {
    std::string& u = *x.Unkept;
    std::size_t at = 0;
    while ((at = u.find(What, at)) != u.npos) {
        const std::size_t end = at + What.size();
        if ((at == 0 || u[at - 1] == ' ') && (end == u.size() || u[end] == ',')) return;
        at = end;
    }
    if (!u.empty()) u += ", ";
    u.append(What);
}

// Fields of an atom line beyond the charge code that the table does not keep. The stereo
// parity (columns 40-42) is not among them: the format has readers ignore it, as the bond
// stereo marks and coordinates that are kept define the configuration.
void NoteAtomFields(SDExtras& x, std::string_view line) {
    static constexpr struct {
        std::size_t First;
        const char* Name;
    } kFields[] = {{43, "hydrogen count"},    {46, "stereo care box"}, {52, "H0 designator"},
                   {61, "atom-atom mapping"}, {64, "inversion flag"},  {67, "exact change flag"}};
    for (const auto& f : kFields) {
        if (line.size() < f.First) break;
        if (FieldInt(Columns(line, f.First, f.First + 2)) != 0) NoteUnkept(x, f.Name);
    }
}

// Fields of a bond line beyond the stereo field that the table does not keep.
void NoteBondFields(SDExtras& x, std::string_view line) {
    if (line.size() >= 16 && FieldInt(Columns(line, 16, 18)) != 0) NoteUnkept(x, "bond topology");
    if (line.size() >= 19 && FieldInt(Columns(line, 19, 21)) != 0)
        NoteUnkept(x, "reacting center status");
}

// A line of the property block that the table does not keep: other "M  " lines, atom aliases
// and values, group abbreviations.
void NotePropertyLine(SDExtras& x, std::string_view line) {
    if (line.size() >= 6 && line.substr(0, 3) == "M  ") {
        NoteUnkept(x, std::string(line.substr(0, 6)) + " lines");
    } else if (line.size() >= 3 && line[1] == ' ' && line[2] == ' ') {
        switch (line[0]) {
            case 'A':
                NoteUnkept(x, "atom aliases");
                break;
            case 'V':
                NoteUnkept(x, "atom values");
                break;
            case 'G':
                NoteUnkept(x, "group abbreviations");
                break;
            default:
                break;
        }
    }
}

// The line of the file that line N of the text read stands for.
std::int64_t FileLine(const SDExtras& x, std::int64_t n) noexcept {
    if (x.LineMap == nullptr || n < 1 || n > static_cast<std::int64_t>(x.LineMap->size())) return n;
    return (*x.LineMap)[static_cast<std::size_t>(n - 1)];
}

[[noreturn]] void NotANumber(const SDExtras& x, std::int64_t line, const char* what,
                             std::string_view token) {
    std::string msg = what;
    if (!token.empty()) {
        msg += " '";
        msg.append(token.substr(0, 40));
        msg += "' is not a number";
    } else {
        msg += " is not a number";
    }
    throw ParseError(FileLine(x, line), std::move(msg));
}

void Note(SDExtras& x, std::int64_t line, std::string msg) {
    if (x.Problem.empty()) {
        x.Problem = std::move(msg);
        x.ProblemLine = FileLine(x, line);
    }
}

void Warn(const SDExtras& x, std::int64_t line, std::string msg) {
    if (x.OnWarning != nullptr && *x.OnWarning)
        (*x.OnWarning)(ReadIssue{x.Record, FileLine(x, line), msg});
}

// True when atom A's list is full and does not name B (a connection A-B would be dropped).
bool ListFull(const TAtomTable& atoms, std::int32_t a, std::int32_t b) noexcept {
    if (a < 1 || a > 63 || b < 1 || b > 63) return false;
    const CTElem& e = atoms[a];
    if (e.ConnTo[10] == 0) return false;
    for (std::uint8_t n : e.ConnTo) {
        if (n == b) return false;
    }
    return true;
}

// A line that ends the atom or bond block early: the record's "$$$$" or "M  END".
inline bool IsBlockEnd(std::string_view line) noexcept {
    if (line.empty() || (line[0] != '$' && line[0] != 'M')) return false;
    return IsSDRecordEnd(line) || line.substr(0, 6) == "M  END";
}

bool HasControlCharacter(std::string_view s) noexcept {
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x20) return true;
    }
    return false;
}

// Reads the name and the two header lines. A "$$$$" among them ends the record there (a stray
// separator or a record of one to three lines): false, the record is bad.
template <typename Source>
[[gnu::always_inline]] inline bool ReadHeader(Cursor<Source>& cur, std::string& name, SDExtras& x) {
    std::string_view line;
    for (int i = 0; i < 3; ++i) {
        if (!cur.ReadLine(line)) return true;
        if (IsSDRecordEnd(line)) {
            x.SawText = true;
            x.Complete = false;
            Note(x, cur.LineNumber(), "record ends at \"$$$$\" before its counts line");
            return false;
        }
        if (i == 0) {
            name.assign(line);
            if (x.Name != nullptr) x.Name->assign(line);
        }
        x.SawText = x.SawText || !StripBlanks(line).empty();
    }
    return true;
}

struct CountsLine {
    std::int32_t Atoms = 0;
    std::int32_t Bonds = 0;
    std::int64_t Line = 0;
    bool Accepted = false;
    bool Chiral = false;
};

// Reads the counts line. Accepted when it announces 1..63 atoms of the V2000 format.
template <typename Source>
[[gnu::always_inline]] inline CountsLine ReadCounts(Cursor<Source>& cur, SDExtras& x) {
    std::string_view line;
    if (!cur.ReadLine(line)) line = {};
    x.SawText = x.SawText || !StripBlanks(line).empty();
    CountsLine c;
    c.Line = cur.LineNumber();
    c.Atoms = FieldInt(Columns(line, 1, 3));
    c.Bonds = FieldInt(Columns(line, 4, 6));
    c.Chiral = ChiralFlagOf(line);
    x.AtomsAnnounced = c.Atoms;
    if (line.find("V3000") != line.npos) {
        Note(x, c.Line, "V3000 is not supported");
        return c;
    }
    c.Accepted = c.Atoms >= 1 && c.Atoms <= MaxAtoms;
    if (!c.Accepted) {
        std::string msg = "counts line announces " + std::to_string(c.Atoms) + " atoms";
        if (x.AtomsBeforeFolding != 0)
            msg += " without the hydrogens folded (" + std::to_string(x.AtomsBeforeFolding) +
                   " with them)";
        Note(x, c.Line, msg + " (1 to 63 can be read)");
    }
    return c;
}

// Reads the atom lines of an accepted counts line into the cleared table.
template <typename Source>
[[gnu::always_inline]] inline void ReadAtoms(TCTab& Tab, Cursor<Source>& cur, std::int32_t a,
                                             CoordWork& xyz, SDExtras& x) {
    auto& atoms = TabAccess::Atoms(Tab);
    std::string_view line;
    for (std::int32_t k = 1;; ++k) {
        if (!cur.ReadLine(line)) {
            x.Complete = false;
            Note(x, cur.LineNumber(),
                 "record ends after " + std::to_string(k - 1) + " of " + std::to_string(a) +
                     " atom lines");
            return;
        }
        x.SawText = true;
        const AtomFields f = CutAtomLine(line);
        if (!f.Numeric) {
            // "M  END" and "$$$$" are no atom lines: the block ends early.
            if (x.Strict && IsBlockEnd(line)) {
                x.Complete = false;
                Note(x, cur.LineNumber(),
                     "record ends after " + std::to_string(k - 1) + " of " + std::to_string(a) +
                         " atom lines");
                return;
            }
            NotANumber(x, cur.LineNumber(), "a field of the atom line", {});
        }
        if (f.Symbol.empty()) Warn(x, cur.LineNumber(), "atom line without an element symbol");
        if (x.Unkept != nullptr && line.size() > 39) NoteAtomFields(x, line);
        xyz.Set(k, f);
        StoreAtom(f, atoms[k]);
        // A bad record, but not a read error: the record is read on to its end and keeps
        // the result ReadFromMDLSDFile gives for the same text.
        if (atoms[k].AtNum == 0 && x.Strict && HasControlCharacter(f.Symbol)) {
            x.Flawed = true;
            Note(x, cur.LineNumber(),
                 "the element symbol of atom " + std::to_string(k) + " holds a control character");
        }
        if (k == a) return;
        if (cur.AtEnd()) {
            x.Complete = false;
            Note(x, cur.LineNumber(),
                 "record ends after " + std::to_string(k) + " of " + std::to_string(a) +
                     " atom lines");
            return;
        }
    }
}

// The atom numbers of a bond line as its columns 1-3 and 4-6 give them, for messages about a
// line that is not read by its columns.
struct ColumnAtoms {
    std::int32_t First = 0, Second = 0;
    bool Set = false;
};

// Reads b bond lines into the table. False when a bond type outside 0..4 was met.
template <typename Source>
[[gnu::always_inline]] inline bool ReadBonds(TCTab& Tab, Cursor<Source>& cur, std::int32_t a,
                                             std::int32_t b, SDExtras& x) {
    auto& atoms = TabAccess::Atoms(Tab);
    bool result = true;
    std::int32_t j = 0;
    while (j < b && !cur.AtEnd()) {
        std::int32_t v[3] = {0, 0, 0};
        bool ended = false;
        std::string_view bondLine;
        bool fixed = false;
        std::uint8_t stereo = 0;
        ColumnAtoms columns;
        if (cur.ReadLine(bondLine)) {
            fixed = FixedBondFields(bondLine, v);
            if (fixed) stereo = BondStereoOf(bondLine);
            if (x.Unkept != nullptr) NoteBondFields(x, bondLine);
            if (!fixed && x.Strict && IsBlockEnd(bondLine)) {
                cur.PutBack(bondLine);  // "M  END" is read again by the data part
                break;
            }
            if (!fixed) {
                columns = {FieldInt(Columns(bondLine, 1, 3)), FieldInt(Columns(bondLine, 4, 6)),
                           true};
                cur.PutBack(bondLine);
            }
        }
        for (int i = 0; i < 3 && !ended && !fixed; ++i) {
            const TokenStatus st = cur.ReadInt(v[i]);
            if (st == TokenStatus::NotNumber)
                NotANumber(x, cur.LineNumber(), "a field of the bond line", cur.LastToken());
            ended = st == TokenStatus::End;
        }
        cur.SkipLine();
        if (ended) break;
        ++j;
        std::int32_t t = v[2];
        if (t > 4 || t < 0) {
            result = false;
            Note(x, cur.LineNumber(),
                 "bond type " + std::to_string(t) +
                     " (0 to 4 can be read; query bond types are not)");
            t = 1;
        }
        if (x.OnWarning != nullptr && *x.OnWarning &&
            (ListFull(atoms, v[0], v[1]) || ListFull(atoms, v[1], v[0]))) {
            Warn(x, cur.LineNumber(),
                 "bond between atoms " + std::to_string(v[0]) + " and " + std::to_string(v[1]) +
                     " dropped: an atom has ten connections already");
        }
        if (v[0] < 1 || v[0] > a || v[1] < 1 || v[1] > a || v[0] == v[1]) {
            const std::int32_t p = columns.Set ? columns.First : v[0];
            const std::int32_t q = columns.Set ? columns.Second : v[1];
            std::string msg =
                "bond between atoms " + std::to_string(p) + " and " + std::to_string(q) + ": ";
            if (p == q && p >= 1 && p <= a)
                msg += "an atom bound to itself";
            else
                msg += "the record has no atom " + std::to_string(p >= 1 && p <= a ? q : p) +
                       " (it has " + std::to_string(a) + ")";
            Note(x, cur.LineNumber(), std::move(msg));
            x.Complete = false;
            continue;
        }
        Tab.EnterConn(v[0], v[1], t);
        if (stereo != 0 && Tab.CheckConnect(v[0], v[1]) != 0)
            TabAccess::PutStereo(Tab, v[0], v[1], stereo);
    }
    if (j < b) {
        x.Complete = false;
        Note(x, cur.LineNumber(),
             "record ends after " + std::to_string(j) + " of " + std::to_string(b) + " bond lines");
    }
    return result;
}

// Reads the data part up to and including "$$$$": property lines (with ApplyProperties), the
// CAS number and the numeric items into Props, every item into x.Items.
template <typename Source>
[[gnu::always_inline]] inline void ReadDataPart(TCTab& Tab, Cursor<Source>& cur, TPropRec& props,
                                                bool lastWasEnd, bool ApplyProperties,
                                                SDExtras& x) {
    auto& atoms = TabAccess::Atoms(Tab);
    for (auto& entry : props) entry.PropName.clear();
    ItemCollector collector;
    // The collector lives in this frame: the cursor must not call it once the frame is left,
    // also not when a number that is not a number ends the record early.
    struct ObserverGuard {
        Cursor<Source>& c;
        ~ObserverGuard() { c.Observe(nullptr, nullptr); }
    } guard{cur};
    if (x.Items != nullptr) {
        collector.Sink.Items = x.Items;
        cur.Observe(&ItemCollector::OnLine, &collector);
    }
    PropertyLineState propState;
    bool inProperties = ApplyProperties;
    bool inBlock = x.Unkept != nullptr;  // the property block, up to "M  END"
    std::string_view line;
    while (!lastWasEnd && !cur.AtEnd()) {
        cur.ReadLine(line);
        if (IsSDRecordEnd(line)) break;
        if (!StripBlanks(line).empty()) x.SawText = true;
        if (inBlock) {
            if (line.substr(0, 6) == "M  END" || (!line.empty() && line[0] == '>')) {
                inBlock = false;
            } else if (line.substr(0, 6) != "M  CHG" && line.substr(0, 6) != "M  ISO" &&
                       line.substr(0, 6) != "M  RAD") {
                NotePropertyLine(x, line);
            }
        }
        if (inProperties) {
            const PropLine kind = ApplyPropertyLine(atoms, Tab.NAtoms, line, propState);
            if (kind == PropLine::End) inProperties = false;
            if (kind != PropLine::Other) continue;
        }
        if (line.empty() || (line[0] != '>' && !IsBlank(line[0]))) continue;
        const int kind = DataHeaderKind(line);
        if (kind < 0) continue;
        if (kind == 0) {
            std::string_view value;
            cur.ReadLine(value);
            Tab.SetCASNr(std::string(value));
            lastWasEnd = IsSDRecordEnd(value);
            continue;
        }
        double value = 0.0;
        if (cur.ReadReal(value) == TokenStatus::NotNumber) {
            NotANumber(x, cur.LineNumber(), "the value of a data item", cur.LastToken());
        }
        cur.SkipLine();
        bool stored = false;
        for (auto& entry : props) {
            if (entry.PropName.empty()) {
                entry.PropName = NumericItemName(kind);
                entry.PropValue = value;
                stored = true;
                break;
            }
        }
        if (!stored) {
            Warn(x, cur.LineNumber(),
                 "data item " + std::string(NumericItemName(kind)) +
                     " dropped: twenty numeric items are kept");
        }
    }
}

// One record: header, counts line, atoms, bonds, data part. Inlined into each caller, as one
// function with its steps: the cursor's state then stays in registers on the hot path.
template <typename Source>
[[gnu::always_inline]] inline bool ReadSDRecord(TCTab& Tab, Cursor<Source>& cur, TPropRec& props,
                                                SDExtras& x) {
    std::string name;
    if (!ReadHeader(cur, name, x)) {
        for (auto& entry : props) entry.PropName.clear();
        Tab.Changed();
        return false;
    }
    const CountsLine counts = ReadCounts(cur, x);
    // The end test of the data part starts with the counts line.
    bool lastWasEnd = cur.LastWasRecordEnd();
    bool result = counts.Accepted;
    if (counts.Accepted) {
        const std::int32_t a = counts.Atoms;
        Tab.Clear();
        Tab.StrucName = std::move(name);
        Tab.NAtoms = a;
        Tab.ChiralFlag = counts.Chiral;
        CoordWork xyz(a);
        ReadAtoms(Tab, cur, a, xyz, x);
        lastWasEnd = cur.LastWasRecordEnd();
        if (x.Complete && counts.Bonds > 0) {
            result = ReadBonds(Tab, cur, a, counts.Bonds, x) && result;
            lastWasEnd = cur.LastWasRecordEnd();
        }
        if (!cur.AtEnd() || x.Strict) {
            auto& atoms = TabAccess::Atoms(Tab);
            MirrorConnections(atoms, Tab.NAtoms);
            DropOneSidedConnections(Tab);
            const std::int32_t far = NormaliseCoords(atoms, a, xyz, Tab.GridMapping);
            if (far != 0 && x.Strict) {
                x.Complete = false;
                Note(x, counts.Line + far,
                     "a coordinate of atom " + std::to_string(far) +
                         " lies beyond the range a coordinate can hold");
            }
        }
    }
    ReadDataPart(Tab, cur, props, lastWasEnd, counts.Accepted && x.ApplyPropertyLines, x);
    Tab.Changed();
    return result;
}

}  // namespace

}  // namespace detail

bool TCTab::ReadFromMDLSDFile(TextFile& F, TPropRec* Props) {
    TPropRec scratch;
    detail::TextFileSource src(F);
    detail::Cursor<detail::TextFileSource> cur(src, F.LineNumber());
    detail::SDExtras extras;
    return detail::ReadSDRecord(*this, cur, Props != nullptr ? *Props : scratch, extras);
}

// ---- SDFileReader -------------------------------------------------------------------------

SDFileReader::SDFileReader(std::istream& In, SDReaderParams Params)
    : FReader(
          std::make_unique<LineReader>(In, LineReader::DefaultBufferSize, Params.MaxLineLength)),
      FParams(std::move(Params)) {}

SDFileReader::SDFileReader(std::string_view Text, SDReaderParams Params)
    : FReader(std::make_unique<LineReader>(Text)), FParams(std::move(Params)) {}

SDFileReader::~SDFileReader() = default;

std::int64_t SDFileReader::BytesConsumed() const noexcept { return FReader->Consumed(); }

namespace {

// The verdict of a read error.
void Failed(const EInOutError& e, std::int64_t readerLine, detail::SDExtras& x) {
    detail::ProblemOf(e, readerLine, x.Problem, x.ProblemLine);
    x.SawText = true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == text.npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

}  // namespace

bool SDFileReader::ReadNext(TCTab& Tab, SDRecord& Rec) {
    if (FReader->AtEnd()) return false;
    Rec.Index = FRecords + 1;
    Rec.FirstLine = FReader->LineNumber() + 1;
    detail::ClearRecordVerdict(Rec);

    detail::LineReaderSource src(*FReader);
    detail::Cursor<detail::LineReaderSource> cur(src, FReader->LineNumber());
    detail::SDExtras x;
    x.ApplyPropertyLines = FParams.ApplyPropertyLines;
    x.Strict = true;
    x.Items = FParams.CollectDataItems ? &Rec.DataItems : nullptr;
    x.OnWarning = &FParams.OnWarning;
    x.Record = Rec.Index;
    x.Unkept = FParams.NoteUnkept ? &Rec.Unkept : nullptr;
    x.Name = &Rec.Name;
    bool threw = false;
    if (!FParams.FoldHydrogens) {
        if (FParams.KeepRecordText) cur.KeepText(&Rec.Text);
        try {
            Rec.Result = detail::ReadSDRecord(Tab, cur, Rec.Props, x);
        } catch (const EInOutError& e) {
            threw = true;
            Rec.Result = false;
            Failed(e, FReader->LineNumber(), x);
            detail::SkipToRecordEnd(*FReader, cur);
        }
    } else {
        // The record's lines first, then the record rewritten without its foldable hydrogens.
        std::string raw;
        cur.KeepText(&raw);
        try {
            std::string_view line;
            while (cur.ReadLine(line) && !IsSDRecordEnd(line)) {
            }
        } catch (const EInOutError& e) {
            threw = true;
            Failed(e, FReader->LineNumber(), x);
            detail::SkipToRecordEnd(*FReader, cur);
        }
        if (FParams.KeepRecordText) Rec.Text = raw;
        if (!threw) {
            const std::vector<std::string_view> lines = SplitLines(raw);
            std::string folded;
            std::vector<std::int64_t> map;
            const bool changed =
                detail::FoldHydrogens(lines, Rec.FirstLine, folded, map, x.AtomsBeforeFolding);
            if (!changed) {
                map.resize(lines.size());
                for (std::size_t i = 0; i < map.size(); ++i)
                    map[i] = Rec.FirstLine + static_cast<std::int64_t>(i);
            }
            x.LineMap = &map;
            LineReader text(changed ? std::string_view(folded) : std::string_view(raw));
            detail::LineReaderSource textSrc(text);
            detail::Cursor<detail::LineReaderSource> textCur(textSrc, 0);
            try {
                Rec.Result = detail::ReadSDRecord(Tab, textCur, Rec.Props, x);
            } catch (const EInOutError& e) {
                threw = true;
                Rec.Result = false;
                Failed(e, 0, x);
            }
        }
    }
    if (!x.SawText && !threw && FReader->AtEnd()) return false;  // only blank lines were left
    ++FRecords;
    Rec.AtomsAnnounced = x.AtomsBeforeFolding != 0 ? x.AtomsBeforeFolding : x.AtomsAnnounced;
    Rec.Good = Rec.Result && x.Complete && !x.Flawed && !threw;
    if (Rec.Good && FParams.OnWarning) {
        // Atom a stands on the record's line 4 + a unless hydrogens were folded away.
        for (const std::int32_t a : UnexplainedValences(Tab)) {
            const std::int64_t line = FParams.FoldHydrogens ? Rec.FirstLine : Rec.FirstLine + 3 + a;
            FParams.OnWarning(ReadIssue{Rec.Index, line, UnexplainedValenceMessage(Tab, a)});
        }
    }
    if (!Rec.Good) {
        Rec.Problem = x.Problem.empty() ? std::string("record could not be read") : x.Problem;
        Rec.ProblemLine = x.ProblemLine;
    }
    return true;
}

}  // namespace qel
