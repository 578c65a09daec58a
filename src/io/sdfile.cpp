// SD file reader: one record (molfile, data items, "$$$$") per call, with the CAS number, the
// numeric data items of TPropRec and the "M  CHG"/"M  ISO" property lines; and SDFileReader,
// which frames the records of a whole stream and reports the bad ones.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/textfile.h>

#include "line_cursor.h"
#include "mdl_common.h"

namespace qel {

namespace io_detail {

namespace {

// Recognised numeric data items, in table order.
constexpr std::array<std::string_view, 20> kPropTags = {
    "MELTP", "BOILP", "DENSI", "REFRX", "LGKOC", "ACCOF", "WAALA", "WAALB", "WSOLU", "DHF0",
    "DFF0",  "LOGKF", "ENTR0", "LOGHY", "DIPOL", "HEATV", "MOLVL", "RETIX", "CRITT", "POLAR"};

char Upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool EqualsUpper(std::string_view s, std::string_view upper) noexcept {
    if (s.size() != upper.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (Upper(s[i]) != upper[i]) return false;
    }
    return true;
}

// Kind of a data-part line, judged on the line without surrounding blanks and in upper case.
// Returns -1 for no header, 0 for a CAS header, 1..20 for the numeric tag of that number.
int HeaderKind(std::string_view line) noexcept {
    const std::string_view s = StripBlanks(line);
    if (s.size() < 5 || s[0] != '>' || s[1] != ' ' || s[2] != '<' || s.back() != '>') return -1;
    const std::string_view tag = s.substr(3, s.size() - 4);
    if (EqualsUpper(tag, "CAS_RN") || EqualsUpper(tag, "CASREGNR")) return 0;
    for (std::size_t i = 0; i < kPropTags.size(); ++i) {
        if (EqualsUpper(tag, kPropTags[i])) return static_cast<int>(i) + 1;
    }
    return -1;
}

// Gathers every data item of a record from the lines of its data part.
struct ItemCollector {
    std::vector<SDDataItem>* Items = nullptr;
    bool InItem = false;
    bool FirstValue = true;

    static void OnLine(void* ctx, std::string_view line) {
        static_cast<ItemCollector*>(ctx)->Line(line);
    }
    void Line(std::string_view line) {
        if (line == "$$$$") {
            InItem = false;
            return;
        }
        if (!line.empty() && line[0] == '>' && (!InItem || line.find('<') != line.npos)) {
            std::string_view name = line.substr(1);
            const auto lt = name.find('<');
            if (lt != name.npos) {
                name.remove_prefix(lt + 1);
                name = name.substr(0, name.find('>'));
            } else {
                name = StripBlanks(name);
            }
            Items->push_back(SDDataItem{std::string(name), std::string()});
            InItem = true;
            FirstValue = true;
            return;
        }
        if (!InItem) return;
        if (StripBlanks(line).empty()) {
            InItem = false;
            return;
        }
        std::string& v = Items->back().Value;
        if (!FirstValue) v.push_back('\n');
        v.append(line);
        FirstValue = false;
    }
};

// What SDFileReader wants to know beyond the reader's result.
struct SDExtras {
    bool ApplyPropertyLines = true;
    std::vector<SDDataItem>* Items = nullptr;
    const ReadIssueHandler* OnWarning = nullptr;
    std::int64_t Record = 0;
    // outputs
    std::int32_t AtomsAnnounced = 0;
    bool Complete = true;
    std::string Problem;
    std::int64_t ProblemLine = 0;
    bool SawText = false;  // a non-blank line was read
};

[[noreturn]] void NotANumber(std::int64_t line, const char* what, std::string_view token) {
    std::string msg = "line " + std::to_string(line) + ": " + what;
    if (!token.empty()) {
        msg += " '";
        msg.append(token.substr(0, 40));
        msg += "' is not a number";
    } else {
        msg += " is not a number";
    }
    throw EInOutError(msg);
}

void Note(SDExtras& x, std::int64_t line, std::string msg) {
    if (x.Problem.empty()) {
        x.Problem = std::move(msg);
        x.ProblemLine = line;
    }
}

void Warn(const SDExtras& x, std::int64_t line, std::string msg) {
    if (x.OnWarning != nullptr && *x.OnWarning) (*x.OnWarning)(ReadIssue{x.Record, line, msg});
}

// The usual bond line: three right-aligned numbers in columns 1-3, 4-6 and 7-9, each field
// blanks then digits, the second and third starting with a blank, and a blank or the line
// end after column 9. Its first three tokens are then exactly these fields, so the values are
// what reading three numbers would give. False for any other line.
[[gnu::always_inline]] inline bool FixedBondFields(std::string_view line,
                                                 std::int32_t (&v)[3]) noexcept {
    if (line.size() < 9 || (line.size() > 9 && !IsBlank(line[9]))) return false;
    if (line[3] != ' ' || line[6] != ' ') return false;
    for (int f = 0; f < 3; ++f) {
        const char* p = line.data() + 3 * f;
        std::int32_t value = 0;
        bool digits = false;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t d = static_cast<unsigned char>(p[i]) - static_cast<std::uint32_t>('0');
            if (d <= 9) {
                value = value * 10 + static_cast<std::int32_t>(d);
                digits = true;
            } else if (p[i] != ' ' || digits) {
                return false;
            }
        }
        if (!digits) return false;
        v[f] = value;
    }
    return true;
}

// True when atom A's list is full and does not name B (a connection A-B would be dropped).
bool ListFull(const Array1<CTElem, 63>& atoms, std::int32_t a, std::int32_t b) noexcept {
    if (a < 1 || a > 63 || b < 1 || b > 63) return false;
    const CTElem& e = atoms[a];
    if (e.ConnTo[10] == 0) return false;
    for (std::uint8_t n : e.ConnTo) {
        if (n == b) return false;
    }
    return true;
}

template <typename Source>
bool ReadSDRecord(TCTab& Tab, Cursor<Source>& cur, TPropRec& props, SDExtras& x) {
    std::string_view line;
    std::string name;
    if (cur.ReadLine(line)) name.assign(line);
    x.SawText = !StripBlanks(line).empty();
    cur.ReadLine(line);
    x.SawText = x.SawText || !StripBlanks(line).empty();
    cur.ReadLine(line);
    x.SawText = x.SawText || !StripBlanks(line).empty();
    if (!cur.ReadLine(line)) line = {};
    x.SawText = x.SawText || !StripBlanks(line).empty();
    const std::int64_t countsLine = cur.LineNumber();
    const std::int32_t a = FieldInt(Columns(line, 1, 3));
    const std::int32_t b = FieldInt(Columns(line, 4, 6));
    x.AtomsAnnounced = a;
    const bool accepted = a >= 1 && a <= MaxAtoms;
    bool result = accepted;
    // The end test of the data part starts with the counts line.
    bool lastWasEnd = line == "$$$$";

    auto& atoms = TabAccess::Atoms(Tab);
    if (!accepted) {
        Note(x, countsLine,
             "counts line announces " + std::to_string(a) + " atoms (1 to 63 can be read)");
    } else {
        Tab.Clear();
        Tab.StrucName = std::move(name);
        Tab.NAtoms = a;
        CoordWork xyz(a);

        for (std::int32_t k = 1;; ++k) {
            if (!cur.ReadLine(line)) {
                x.Complete = false;
                Note(x, cur.LineNumber(),
                     "record ends after " + std::to_string(k - 1) + " of " + std::to_string(a) +
                         " atom lines");
                break;
            }
            x.SawText = true;
            const AtomFields f = CutAtomLine(line);
            if (!f.Numeric) NotANumber(cur.LineNumber(), "a field of the atom line", {});
            if (f.Symbol.empty()) Warn(x, cur.LineNumber(), "atom line without an element symbol");
            xyz.Set(k, f);
            StoreAtom(f, atoms[k]);
            if (k == a) break;
            if (cur.AtEnd()) {
                x.Complete = false;
                Note(x, cur.LineNumber(),
                     "record ends after " + std::to_string(k) + " of " + std::to_string(a) +
                         " atom lines");
                break;
            }
        }
        lastWasEnd = cur.LastWasRecordEnd();

        if (x.Complete && b > 0) {
            std::int32_t j = 0;
            while (j < b && !cur.AtEnd()) {
                std::int32_t v[3] = {0, 0, 0};
                bool ended = false;
                std::string_view bondLine;
                bool fixed = false;
                if (cur.ReadLine(bondLine)) {
                    fixed = FixedBondFields(bondLine, v);
                    if (!fixed) cur.PutBack(bondLine);
                }
                for (int i = 0; i < 3 && !ended && !fixed; ++i) {
                    const TokenStatus st = cur.ReadInt(v[i]);
                    if (st == TokenStatus::NotNumber)
                        NotANumber(cur.LineNumber(), "a field of the bond line", cur.LastToken());
                    ended = st == TokenStatus::End;
                }
                cur.SkipLine();
                if (ended) break;
                ++j;
                std::int32_t t = v[2];
                if (t > 4 || t < 0) {
                    result = false;
                    Note(x, cur.LineNumber(),
                         "bond type " + std::to_string(t) + " read as a single bond");
                    t = 1;
                }
                if (x.OnWarning != nullptr && *x.OnWarning &&
                    (ListFull(atoms, v[0], v[1]) || ListFull(atoms, v[1], v[0]))) {
                    Warn(x, cur.LineNumber(),
                         "bond " + std::to_string(v[0]) + "-" + std::to_string(v[1]) +
                             " dropped: an atom has ten connections already");
                }
                if (v[0] < 1 || v[0] > a || v[1] < 1 || v[1] > a || v[0] == v[1]) {
                    Note(x, cur.LineNumber(),
                         "bond " + std::to_string(v[0]) + "-" + std::to_string(v[1]) +
                             " names no atom of the record; ignored");
                    x.Complete = false;
                    continue;
                }
                Tab.EnterConn(v[0], v[1], t);
            }
            if (j < b) {
                x.Complete = false;
                Note(x, cur.LineNumber(),
                     "record ends after " + std::to_string(j) + " of " + std::to_string(b) +
                         " bond lines");
            }
            lastWasEnd = cur.LastWasRecordEnd();
        }
        if (!cur.AtEnd()) {
            MirrorConnections(atoms, Tab.NAtoms);
            NormaliseCoords(atoms, a, xyz);
        }
    }

    // Data part.
    for (auto& entry : props) entry.PropName.clear();
    ItemCollector collector;
    // The collector lives in this frame: the cursor must not call it once the frame is left,
    // also not when a number that is not a number ends the record early.
    struct ObserverGuard {
        Cursor<Source>& c;
        ~ObserverGuard() { c.Observe(nullptr, nullptr); }
    } guard{cur};
    if (x.Items != nullptr) {
        collector.Items = x.Items;
        cur.Observe(&ItemCollector::OnLine, &collector);
    }
    PropertyLineState propState;
    bool inProperties = accepted && x.ApplyPropertyLines;
    while (!lastWasEnd && !cur.AtEnd()) {
        cur.ReadLine(line);
        if (line == "$$$$") break;
        if (!StripBlanks(line).empty()) x.SawText = true;
        if (inProperties) {
            const PropLine kind = ApplyPropertyLine(atoms, Tab.NAtoms, line, propState);
            if (kind == PropLine::End) inProperties = false;
            if (kind != PropLine::Other) continue;
        }
        if (line.empty() || (line[0] != '>' && !IsBlank(line[0]))) continue;
        const int kind = HeaderKind(line);
        if (kind < 0) continue;
        if (kind == 0) {
            std::string_view value;
            cur.ReadLine(value);
            Tab.SetCASNr(std::string(value));
            lastWasEnd = value == "$$$$";
            continue;
        }
        double value = 0.0;
        if (cur.ReadReal(value) == TokenStatus::NotNumber) {
            NotANumber(cur.LineNumber(), "the value of a data item", cur.LastToken());
        }
        cur.SkipLine();
        bool stored = false;
        for (auto& entry : props) {
            if (entry.PropName.empty()) {
                entry.PropName = kPropTags[static_cast<std::size_t>(kind - 1)];
                entry.PropValue = value;
                stored = true;
                break;
            }
        }
        if (!stored) {
            Warn(x, cur.LineNumber(),
                 "data item " + std::string(kPropTags[static_cast<std::size_t>(kind - 1)]) +
                     " dropped: twenty numeric items are kept");
        }
    }
    Tab.Changed();
    return result;
}

}  // namespace

}  // namespace io_detail

bool TCTab::ReadFromMDLSDFile(TextFile& F, TPropRec* Props) {
    TPropRec scratch;
    io_detail::TextFileSource src(F);
    io_detail::Cursor<io_detail::TextFileSource> cur(src, F.LineNumber());
    io_detail::SDExtras extras;
    return io_detail::ReadSDRecord(*this, cur, Props != nullptr ? *Props : scratch, extras);
}

// ---- SDFileReader -------------------------------------------------------------------------

SDFileReader::SDFileReader(std::istream& In, SDReaderParams Params)
    : reader_(std::make_unique<LineReader>(In, LineReader::DefaultBufferSize,
                                           Params.MaxLineLength)),
      params_(std::move(Params)) {}

SDFileReader::SDFileReader(std::string_view Text, SDReaderParams Params)
    : reader_(std::make_unique<LineReader>(Text)), params_(std::move(Params)) {}

SDFileReader::~SDFileReader() = default;

std::int64_t SDFileReader::BytesConsumed() const noexcept { return reader_->Consumed(); }

bool SDFileReader::ReadNext(TCTab& Tab, SDRecord& Rec) {
    if (reader_->AtEnd()) return false;
    Rec.Index = records_ + 1;
    Rec.FirstLine = reader_->LineNumber() + 1;
    Rec.Result = false;
    Rec.Good = false;
    Rec.Problem.clear();
    Rec.ProblemLine = 0;
    Rec.AtomsAnnounced = 0;
    Rec.DataItems.clear();
    Rec.Text.clear();

    io_detail::LineReaderSource src(*reader_);
    io_detail::Cursor<io_detail::LineReaderSource> cur(src, reader_->LineNumber());
    if (params_.KeepRecordText) cur.KeepText(&Rec.Text);
    io_detail::SDExtras x;
    x.ApplyPropertyLines = params_.ApplyPropertyLines;
    x.Items = params_.CollectDataItems ? &Rec.DataItems : nullptr;
    x.OnWarning = &params_.OnWarning;
    x.Record = Rec.Index;
    bool threw = false;
    try {
        Rec.Result = io_detail::ReadSDRecord(Tab, cur, Rec.Props, x);
    } catch (const EInOutError& e) {
        threw = true;
        Rec.Result = false;
        // The message names its line; the record keeps the line apart.
        std::string_view msg = e.what();
        if (msg.rfind("line ", 0) == 0 && msg.find(": ") != msg.npos)
            msg.remove_prefix(msg.find(": ") + 2);
        x.Problem = std::string(msg);
        x.ProblemLine = reader_->LineNumber();  // also counts a line the reader refused
        x.SawText = true;
        // Go on after this record's "$$$$" (unless the failing read was that line). A further
        // line the reader refuses (too long) is passed over too; an error that makes no
        // progress (the stream fails) ends the reading.
        if (!cur.LastWasRecordEnd()) {
            cur.SkipLine();
            std::string_view line;
            for (bool done = false; !done;) {
                const std::int64_t before = reader_->Consumed();
                try {
                    while (cur.ReadLine(line) && line != "$$$$") {
                    }
                    done = true;
                } catch (const EInOutError&) {
                    if (reader_->Consumed() == before) throw;
                }
            }
        }
    }
    if (!x.SawText && !threw && reader_->AtEnd()) return false;  // only blank lines were left
    ++records_;
    Rec.AtomsAnnounced = x.AtomsAnnounced;
    Rec.Good = Rec.Result && x.Complete && !threw;
    if (!Rec.Good) {
        Rec.Problem = x.Problem.empty() ? std::string("record could not be read") : x.Problem;
        Rec.ProblemLine = x.ProblemLine;
    }
    return true;
}

// ---- format detection ---------------------------------------------------------------------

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
        const std::size_t nl = Head.find('\n', pos);
        if (nl == Head.npos) return StructureFormat::Unknown;
        pos = nl + 1;
    }
    std::string_view counts = Head.substr(pos, Head.find('\n', pos) - pos);
    const std::int32_t a = io_detail::FieldInt(io_detail::Columns(counts, 1, 3));
    if (a <= 0 && counts.find("V3000") == counts.npos) return StructureFormat::Unknown;
    if (Head.find("\n> ") != Head.npos || Head.find("\n>\t") != Head.npos || !Complete)
        return StructureFormat::SDFile;
    return StructureFormat::MolFile;
}

}  // namespace qel
