// The viewer's one place that reads structure files (SDFileReader for molfiles and SD files).
#include "record_source.h"

#include <fstream>

#include <qel/analysis.h>
#include <qel/formula.h>
#include <qel/io.h>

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
    TFormulaRec f;
    info.formula = tab.CalcMolecularFormula(f) ? QString::fromStdString(HillFormula(f)) : QString();
    info.weight = tab.CalcChemMolWeight();
}

}  // namespace

std::string ReadRecords(std::istream& In, std::int64_t StartOffset, const RecordVisitor& Visit,
                        const std::function<void(std::int64_t)>& Progress) {
    // Look at the head to refuse what is no molfile or SD file.
    char head[4096];
    In.read(head, sizeof head);
    const auto got = static_cast<std::size_t>(In.gcount());
    const bool complete = In.eof();
    In.clear();
    In.seekg(StartOffset == 0 ? 0 : StartOffset);
    if (!In) return "cannot read the file";
    if (got == 0) return "the file is empty";
    if (StartOffset == 0) {
        const StructureFormat fmt = DetectStructureFormat(std::string_view(head, got), complete);
        if (fmt == StructureFormat::ClearText || fmt == StructureFormat::ClearTextCTABG)
            return "clear-text tables are not shown by the viewer; convert to a molfile first";
        if (fmt == StructureFormat::Smiles)
            return "SMILES files are not shown by the viewer; convert to an SD file first";
        if (fmt == StructureFormat::Unknown) return "not a molfile or SD file";
    }
    SDFileReader reader(In);
    TCTab tab;
    SDRecord rec;
    std::int64_t next = 0;
    for (;;) {
        const std::int64_t start = StartOffset + reader.BytesConsumed();
        if (!reader.ReadNext(tab, rec)) break;
        RecordInfo info;
        Summarise(tab, rec, start, info);
        if (!Visit(tab, info)) break;
        if (Progress && reader.BytesConsumed() >= next) {
            Progress(StartOffset + reader.BytesConsumed());
            next = reader.BytesConsumed() + (1 << 20);
        }
    }
    if (Progress) Progress(StartOffset + reader.BytesConsumed());
    return {};
}

bool ReadRecordAt(const std::string& Path, std::int64_t Offset, TCTab& Tab, std::string& Error) {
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
    SDFileReader reader(in);
    SDRecord rec;
    TCTab tab;
    if (!reader.ReadNext(tab, rec)) {
        Error = "the record is gone (the file changed?)";
        return false;
    }
    Tab.CopyFrom(tab);
    Tab.StrucName = tab.StrucName;
    if (!rec.Good) Error = rec.Problem;
    return rec.Good;
}

bool ContainsQuery(const TCTab& Structure, const TCTab& Query, std::vector<int>* Atoms) {
    if (Query.AtomsInTable() == 0 || Structure.AtomsInTable() < Query.AtomsInTable()) return false;
    SubStrucMatch match;
    const bool found = SearchSubStruc(Structure, Query, nullptr, true, SubStrucOptions{.Trace = false}, &match);
    if (found && Atoms != nullptr) {
        Atoms->clear();
        for (std::int32_t t = 1; t <= match.NAtoms && t <= MaxAtoms; ++t)
            if (match.Atoms[t] > 0) Atoms->push_back(match.Atoms[t]);
    }
    return found;
}

}  // namespace qel::view
