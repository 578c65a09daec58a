// The viewer's one place that reads structure files: records read as Molecules of any size
// through StructureReader, summarised from the Molecule, and handed on as the table the
// display still draws (empty where the table cannot hold the molecule).
#include "record_source.h"

#include <qel/analysis.h>
#include <qel/formula.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/smiles.h>

#include <filesystem>
#include <fstream>

namespace qel::view {

namespace {

void Summarise(const Molecule& mol, const SDRecord& rec, std::int64_t start, RecordInfo& info) {
    info.index = rec.Index;
    info.line = rec.FirstLine;
    info.offset = start;
    info.name = QString::fromStdString(rec.Name).trimmed();
    info.good = rec.Good;
    if (!rec.Good) {
        info.problem = QString::fromStdString(rec.Problem);
        if (rec.ProblemLine > 0) info.problem += QStringLiteral(" (line %1)").arg(rec.ProblemLine);
        info.message = QString::fromStdString(RecordMessage({}, rec));
        info.formula.clear();
        info.weight = 0;
        return;
    }
    const TComposition c = MoleculeComposition(mol);
    info.formula = QString::fromStdString(CompositionFormula(c));
    // Shown as an empty cell when an element has no standard atomic weight.
    info.weight = CompositionWeight(c).value_or(0.0);
}

// The table of a good record for the display; empty (with Error set) when it cannot hold it.
void ToTable(const Molecule& mol, TCTab& tab, std::string* Error) {
    tab.Clear();
    if (!ToCTab(mol, tab, Error)) tab.Clear();
    tab.StrucName = mol.Name;
}

}  // namespace

std::string ReadRecords(std::istream& In, const RecordVisitor& Visit,
                        const std::function<void(std::int64_t)>& Progress, StructureFormat* Format) {
    if (!In) return "cannot read the file";
    StructureReader reader(In);
    if (Format != nullptr) *Format = reader.Format();
    if (reader.InputBlank()) return "the file is empty or holds only blank lines";
    if (reader.Format() == StructureFormat::Unknown) return "not a structure file of a known kind";
    Molecule mol;
    TCTab tab;
    SDRecord rec;
    std::int64_t next = 0;
    for (;;) {
        const std::int64_t start = reader.BytesConsumed();
        if (!reader.ReadNext(mol, rec)) break;
        RecordInfo info;
        Summarise(mol, rec, start, info);
        if (rec.Good)
            ToTable(mol, tab, nullptr);
        else
            tab.Clear();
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
    StructureReader reader(in, params);
    SDRecord rec;
    Molecule mol;
    if (!reader.ReadNext(mol, rec)) {
        Error = reader.Format() == StructureFormat::Unknown ? "not a structure file of a known kind"
                                                            : "the record is gone (the file changed?)";
        return false;
    }
    if (!rec.Good) {
        Tab.Clear();
        Error = rec.Problem;
        return false;
    }
    std::string why;
    ToTable(mol, Tab, &why);
    if (Tab.NAtoms == 0 && mol.AtomCount() > 0) {
        Error = "the display holds 63 atoms at most: " + why;
        return false;
    }
    // SMILES and molfiles of zeros get a layout.
    if (Tab.NAtoms > 0 && !Tab.GetCoordsPresent()) Compute2DCoords(Tab);
    return true;
}

}  // namespace qel::view
