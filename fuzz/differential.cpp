// Fuzz target: one text through every reader of MDL records must give one verdict. The SD
// reader from memory and from a stream and the structure reader (format given and detected,
// memory and stream) agree record for record on the verdict, reason, lines, name, data and table.
// The lenient TCTab methods are held to what they promise: ReadFromMDLSDFile returns the
// record's Result and, for a good record, loads the same table; ReadFromMDLMolFile with
// ReadMDLPropertyLines loads the first record's table when that record is good and its lines
// stand in their columns.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <deque>

#include <qel/qel.h>

#include "table_compare.h"

namespace {

using qel_fuzz::Check;

struct Outcome {
    qel::SDRecord Rec;
    qel::TCTab Tab;
};

template <typename Reader>
std::deque<Outcome> ReadAll(Reader& reader) {
    std::deque<Outcome> all;
    for (;;) {
        Outcome& o = all.emplace_back();
        if (!reader.ReadNext(o.Tab, o.Rec)) {
            all.pop_back();
            break;
        }
    }
    return all;
}

void CompareRecords(const std::deque<Outcome>& a, const std::deque<Outcome>& b,
                    const std::string& path) {
    Check(a.size() == b.size(), path + ": record count " + std::to_string(a.size()) + " vs " +
                                    std::to_string(b.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
        const qel::SDRecord& x = a[i].Rec;
        const qel::SDRecord& y = b[i].Rec;
        const std::string where = path + " record " + std::to_string(i + 1);
        Check(x.Index == y.Index && x.FirstLine == y.FirstLine, where + ": number or line");
        Check(x.Result == y.Result && x.Good == y.Good, where + ": verdict");
        Check(x.Problem == y.Problem && x.ProblemLine == y.ProblemLine,
              where + ": reason '" + x.Problem + "' vs '" + y.Problem + "'");
        Check(x.AtomsAnnounced == y.AtomsAnnounced, where + ": atoms announced");
        Check(x.Name == y.Name, where + ": name");
        Check(!x.Good || x.Name == a[i].Tab.StrucName, where + ": name of a good record");
        Check(x.DataItems.size() == y.DataItems.size(), where + ": data items");
        for (std::size_t k = 0; k < x.DataItems.size(); ++k) {
            Check(x.DataItems[k].Name == y.DataItems[k].Name &&
                      x.DataItems[k].Value == y.DataItems[k].Value,
                  where + ": data item " + std::to_string(k + 1));
        }
        if (!x.Good) continue;
        for (int k = 1; k <= qel::MaxPropEntries; ++k) {
            Check(x.Props[k].PropName == y.Props[k].PropName &&
                      (x.Props[k].PropName.empty() ||
                       x.Props[k].PropValue == y.Props[k].PropValue ||
                       (x.Props[k].PropValue != x.Props[k].PropValue &&
                        y.Props[k].PropValue != y.Props[k].PropValue)),
                  where + ": numeric item " + std::to_string(k));
        }
        qel_fuzz::CompareTables(a[i].Tab, b[i].Tab, {}, where);
    }
}

// Three right-aligned numbers in columns 1-3, 4-6 and 7-9, then a blank or the line end: the
// line reads the same by columns (the molfile reader) and by numbers (the SD reader).
bool ThreeColumnFields(std::string_view line, int (&v)[3]) {
    if (line.size() < 9 || (line.size() > 9 && line[9] != ' ' && line[9] != '\t')) return false;
    for (int f = 0; f < 3; ++f) {
        int value = 0;
        bool digits = false;
        for (int i = 0; i < 3; ++i) {
            const char c = line[static_cast<std::size_t>(3 * f + i)];
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                digits = true;
            } else if (c != ' ' || digits) {
                return false;
            }
        }
        if (!digits) return false;
        v[f] = value;
    }
    return true;
}

// True when the first record's counts line and bond lines are laid out in their columns, so
// that the molfile reader (by columns) and the SD reader (by numbers) must read the same.
bool FirstRecordInColumns(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < 4 + 63 + 999) {
        const std::size_t e = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, e));
        if (e == text.npos) break;
        const bool crlf = text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n';
        text.remove_prefix(e + (crlf ? 2 : 1));
    }
    int counts[3] = {0, 0, 0};
    if (lines.size() < 4 || !ThreeColumnFields(lines[3], counts)) return false;
    const std::size_t first = 4 + static_cast<std::size_t>(counts[0]);
    for (std::size_t i = first; i < first + static_cast<std::size_t>(counts[1]); ++i) {
        int v[3];
        if (i >= lines.size() || !ThreeColumnFields(lines[i], v)) return false;
    }
    return true;
}

// Whether the lenient ReadFromMDLSDFile finished the table it read: it completes the
// connections and puts the coordinates on the grid only when the input goes on after the
// bond block (a record cut off there keeps its table as read so far). At the end of the input
// that is so when the last line is an end line of its own: "M  END" or "$$$$" at the end of
// the last bond line ("  1  2  1  0  M  END") is read with the bond, and nothing follows.
bool LenientReadFinished(qel::TextFile& f, std::string_view text) {
    if (!f.Eof()) return true;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const std::size_t nl = text.find_last_of("\r\n");
    const std::string_view last = nl == text.npos ? text : text.substr(nl + 1);
    return last == "$$$$" || last == "M  END";
}

qel::SDReaderParams Params() {
    qel::SDReaderParams p;
    p.CollectDataItems = true;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    qel::SDFileReader memory(std::string_view(text), Params());
    const std::deque<Outcome> base = ReadAll(memory);

    std::istringstream in(text);
    qel::SDFileReader stream(in, Params());
    CompareRecords(base, ReadAll(stream), "SD reader from a stream");

    qel::StructureReaderParams given;
    given.SD = Params();
    given.Format = qel::StructureFormat::SDFile;
    qel::StructureReader asSd(std::string_view(text), given);
    CompareRecords(base, ReadAll(asSd), "structure reader, SD file");
    given.Format = qel::StructureFormat::MolFile;
    std::istringstream in2(text);
    qel::StructureReader asMol(in2, given);
    CompareRecords(base, ReadAll(asMol), "structure reader, molfile, from a stream");

    qel::StructureReaderParams detect;
    detect.SD = Params();
    qel::StructureReader detected(std::string_view(text), detect);
    if (detected.Format() == qel::StructureFormat::SDFile ||
        detected.Format() == qel::StructureFormat::MolFile) {
        CompareRecords(base, ReadAll(detected), "structure reader, format detected");
        std::istringstream in3(text);
        qel::StructureReader detectedStream(in3, detect);
        Check(detectedStream.Format() == detected.Format(), "format detected from a stream");
        CompareRecords(base, ReadAll(detectedStream), "structure reader, detected, stream");
    }

    // ReadFromMDLSDFile: the same Result for every record up to the first one it throws on.
    {
        qel::TextFile f = qel::TextFile::FromText(text);
        qel::TCTab tab;
        for (const Outcome& o : base) {
            const std::string where = "ReadFromMDLSDFile record " + std::to_string(o.Rec.Index);
            qel::TPropRec props;
            bool result = false;
            try {
                result = tab.ReadFromMDLSDFile(f, &props);
            } catch (const qel::EInOutError&) {
                Check(!o.Rec.Good, where + ": threw on a good record");
                break;
            }
            Check(result == o.Rec.Result, where + ": result");
            if (o.Rec.Good && LenientReadFinished(f, text))
                qel_fuzz::CompareTables(o.Tab, tab, {}, where);
        }
    }

    // ReadFromMDLMolFile and the property lines: a good first record reads the same.
    if (!base.empty() && base.front().Rec.Good && FirstRecordInColumns(text)) {
        qel::TextFile f = qel::TextFile::FromText(text);
        qel::TCTab tab;
        Check(tab.ReadFromMDLMolFile(f), "ReadFromMDLMolFile refused a good record");
        qel::ReadMDLPropertyLines(tab, f);
        qel_fuzz::Keep keep;
        keep.Cas = false;
        qel_fuzz::CompareTables(base.front().Tab, tab, keep, "ReadFromMDLMolFile");

        qel::TStringStream s(text);
        qel::TCTab fromStream;
        Check(fromStream.ReadFromMDLMolStream(s), "ReadFromMDLMolStream refused a good record");
        qel::TextFile g = qel::TextFile::FromText(text);
        qel::TCTab fromFile;
        fromFile.ReadFromMDLMolFile(g);
        qel_fuzz::CompareTables(fromFile, fromStream, keep, "ReadFromMDLMolStream");
    }
    return 0;
}
