// The viewer's one place that reads structure files, through StructureReader.
#include "record_source.h"

#include <filesystem>
#include <fstream>

#include <qel/analysis.h>
#include <qel/formula.h>
#include <qel/io.h>
#include <qel/smiles.h>

namespace qel::view {

namespace {

void Summarise(const TCTab& tab, const SDRecord& rec, std::int64_t start, RecordInfo& info) {
    info.index = rec.Index;
    info.line = rec.FirstLine;
    info.offset = start;
    info.name = QString::fromStdString(tab.StrucName).trimmed();
    info.good = rec.Good;
    if (!rec.Good) {
        info.problem = QString::fromStdString(rec.Problem);
        if (rec.ProblemLine > 0) info.problem += QStringLiteral(" (line %1)").arg(rec.ProblemLine);
        info.formula.clear();
        info.weight = 0;
        return;
    }
    const TComposition c = TableComposition(tab);
    info.formula = QString::fromStdString(CompositionFormula(c));
    // Shown as an empty cell when an element has no standard atomic weight.
    info.weight = CompositionWeight(c).value_or(0.0);
}

}  // namespace

std::string ReadRecords(std::istream& In, const RecordVisitor& Visit,
                        const std::function<void(std::int64_t)>& Progress, StructureFormat* Format) {
    if (!In) return "cannot read the file";
    StructureReader reader(In);
    if (Format != nullptr) *Format = reader.Format();
    if (reader.InputBlank()) return "the file is empty or holds only blank lines";
    if (reader.Format() == StructureFormat::Unknown) return "not a structure file of a known kind";
    TCTab tab;
    SDRecord rec;
    std::int64_t next = 0;
    for (;;) {
        const std::int64_t start = reader.BytesConsumed();
        if (!reader.ReadNext(tab, rec)) break;
        RecordInfo info;
        Summarise(tab, rec, start, info);
        if (!Visit(tab, info)) break;
        if (Progress && reader.BytesConsumed() >= next) {
            Progress(reader.BytesConsumed());
            next = reader.BytesConsumed() + (1 << 20);
        }
    }
    if (In.bad()) return "the file could not be read to its end";
    if (Progress) Progress(reader.BytesConsumed());
    return {};
}

bool ReadRecordAt(const std::string& Path, std::int64_t Offset, StructureFormat Format, TCTab& Tab,
                  std::string& Error) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) {
        Error = "cannot open " + Path;
        return false;
    }
    in.seekg(Offset);
    if (!in) {
        Error = "cannot seek in " + Path;
        return false;
    }
    // The rest of the file from the record on, read as the whole file was.
    StructureReaderParams params;
    params.Format = Format;
    params.Layout = CoordinateLayout::IfMissing;  // SMILES and molfiles of zeros get a layout
    StructureReader reader(in, params);
    SDRecord rec;
    TCTab tab;
    if (!reader.ReadNext(tab, rec)) {
        Error = reader.Format() == StructureFormat::Unknown ? "not a structure file of a known kind"
                                                            : "the record is gone (the file changed?)";
        return false;
    }
    Tab.CopyFrom(tab);
    Tab.StrucName = tab.StrucName;
    if (!rec.Good) Error = rec.Problem;
    return rec.Good;
}

}  // namespace qel::view
