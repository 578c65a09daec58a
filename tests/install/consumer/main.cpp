// A program outside qel that includes <qel/qel.h> alone and uses every public class through
// it: the umbrella header must keep bringing in the whole API. Builds ethanol's skeleton,
// reads and writes it in each format, weighs its formula and draws it.
#include <qel/qel.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

// Every failed Expect adds one, and main exits with 1 when this is not zero.
int failures = 0;

// Expect reports a failure without stopping, so every later class is still exercised and all
// failures are printed.
void Expect(bool ok, const char* what) {
    if (!ok) {
        std::cerr << "failed: " << what << "\n";
        ++failures;
    }
}

// The record is a V2000 molfile with three heavy atoms and two single bonds, closed by $$$$ so
// SDFileReader sees one complete record.
const char* const Ethanol =
    "ethanol\n  consumer\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.5981    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n  2  3  1  0\nM  END\n$$$$\n";

}  // namespace

int main() {
    // Tables, the platform's objects and sets.
    qel::TCTab tab;
    int changes = 0;
    // The check below requires that the three adds, two connections and the CAS number together
    // raise OnChange exactly once.
    tab.OnChange = [&](qel::TObject*) { ++changes; };
    for (std::uint8_t z : {6, 6, 8}) {
        qel::CTElem atom;
        atom.AtNum = z;
        Expect(tab.AddAtom(atom), "TCTab::AddAtom");
    }
    // Atoms are numbered from 1; the middle carbon gets two bonds, which GetNBonds(2) checks.
    tab.MakeConnection(1, 2, 1);
    tab.MakeConnection(2, 3, 1);
    tab.SetCASNr("64-17-5");
    Expect(tab.NAtoms == 3 && tab.GetNBonds(2) == 2 && changes == 1, "TCTab");
    qel::Array1<int, 3> numbers{};
    // Index 3 is used on a three-element Array1, so this check relies on its indexing starting at
    // 1.
    numbers[3] = 7;
    Expect(numbers[3] == 7, "Array1");
    qel::TShiftState shift{qel::ssShift};
    Expect(shift.Contains(qel::ssShift) && !shift.Contains(qel::ssAlt), "TSet");
    qel::TComponent owner;
    auto* matrix = new qel::TMatrix(&owner);  // owned and freed by owner
    matrix->Resize(2, 3);
    // In each of the three rows the second value is twice the first, so the points lie on one
    // line.
    for (int row = 1; row <= 3; ++row) {
        matrix->SetVal(1, row, row);
        matrix->SetVal(2, row, 2.0 * row);
    }
    Expect(qel::CalcPrincComp(*matrix, 1, 2, 1, 3, 1), "TMatrix, CalcPrincComp");
    try {
        // The throw is caught through the base class, which checks that EConvertError derives from
        // qel::Exception.
        throw qel::EConvertError("not a number");
    } catch (const qel::Exception& e) {
        Expect(std::string(e.what()) == "not a number", "EConvertError is an Exception");
    }
    try {
        (void)qel::TextFile::OpenRead("/nonexistent/qel-consumer/file");
        Expect(false, "TextFile::OpenRead of a missing file");
    } catch (const qel::EInOutError&) {
    }

    // Streams, text files and line readers.
    qel::TStringStream text("2 -1.5\n");
    qel::TMemoryStream memory;
    // The seven bytes of "2 -1.5\n" are expected, so a count of 0 copies the whole source here.
    memory.CopyFrom(text, 0);
    Expect(memory.Size() == 7, "TMemoryStream, TStringStream");
    // /dev/null discards the bytes; only that the write goes through is exercised.
    qel::TFileStream sink("/dev/null", qel::fmOpenWrite);
    sink.WriteBuffer(memory.Memory(), memory.Size());
    std::istringstream in("2 -1.5\n");
    qel::TextFile f(in);
    std::int32_t n = 0;
    double x = 0;
    f.Read(n);
    f.Read(x);
    Expect(n == 2 && x == -1.5, "TextFile");
    qel::LineReader lines(std::string_view("first\nsecond\n"));
    std::string_view line;
    Expect(lines.NextLine(line) && line == "first", "LineReader");

    // Reading: SD files, any structure file, SMILES.
    qel::SDFileReader sd{std::string_view(Ethanol)};
    qel::SDRecord rec;
    qel::TCTab read;
    Expect(sd.ReadNext(read, rec) && rec.Good && read.NAtoms == 3, "SDFileReader");
    // A line that is not an SD record is read as SMILES, and the word after the space becomes
    // StrucName.
    qel::StructureReader any{std::string_view("CCO ethanol\n")};
    Expect(any.ReadNext(read, rec) && rec.Good && read.StrucName == "ethanol", "StructureReader");
    qel::SmilesLineReader smiles;
    const qel::SmilesLineResult r = smiles.ReadLine("OCC ethanol", 1, read);
    // The canonical SMILES of the parsed "OCC" must equal that of the hand-built table, whatever
    // the atom order.
    Expect(r.Good && qel::WriteSmiles(read, {.Canonical = true}) ==
                         qel::WriteSmiles(tab, {.Canonical = true}),
           "SmilesLineReader, WriteSmiles");

    // Formulas: the record functions, the search and the control.
    qel::TMolForm form;
    form.SetMolFormula("C2H6O");
    // 2 × 12 + 6 × 1 + 16 = 46.
    Expect(form.NominalMolWgt() == 46 && qel::HillFormula(form.GetFormula()) == "C2H6O",
           "TMolForm");
    qel::TMolForm copy;
    qel::TPersistent* source = &form;
    // Assign is called through a TPersistent pointer, as code holding only the base type would
    // call it.
    copy.Assign(source);
    Expect(copy.CompareTo(form) == 0, "TPersistent, TMolForm::Assign");
    // The upper bounds allow up to C4H12O2, with elements in slots 1 to NumAtoms; the zeroed lower
    // record sets no minimum.
    qel::TFormulaRec upper{};
    upper.NumAtoms = 3;
    upper.AtNum[1] = 6, upper.AtCnt[1] = 4;
    upper.AtNum[2] = 1, upper.AtCnt[2] = 12;
    upper.AtNum[3] = 8, upper.AtCnt[3] = 2;
    qel::TFormulaRec lower{};
    qel::TFormulaSearch search;
    // Ethanol's monoisotopic mass is 2 × 12 + 6 × 1.007825 + 15.994915 ≈ 46.0419, so C2H6O falls
    // within the window.
    search.Init(46.0419, 0.001, lower, upper);
    bool foundEthanol = false;
    for (const qel::TFormulaRec& found : qel::FindAllFormulas(search, false, true))
        foundEthanol = foundEthanol || qel::HillFormula(found) == "C2H6O";
    Expect(foundEthanol, "TFormulaSearch");

    // Drawing: the structure control on a bitmap, SVG and PDF.
    qel::TChemGraph graph;
    graph.SetWidth(200);
    graph.SetHeight(150);
    graph.Structure().CopyFrom(tab);
    // Coordinates are laid out on the control's copy, while tab keeps its unlaid atoms.
    qel::Compute2DCoords(graph.Structure());
    qel::TBitmap bitmap(200, 150);
    // The bitmap is filled white before the structure is painted over it.
    bitmap.Canvas().Brush().Color = qel::clWhite;
    bitmap.Canvas().FillRect(qel::TRect{0, 0, 200, 150});
    qel::TCanvas& canvas = bitmap.Canvas();
    graph.PaintTo(canvas, 200, 150);
    std::ostringstream svg, pdf;
    {
        qel::TSvgCanvas out(svg, 200, 150);
        graph.PaintTo(out, 200, 150);
        out.Finish();
        qel::TVectorCanvas vector(pdf, 200, 150, qel::vfPdf);
        graph.PaintTo(vector, 200, 150);
        vector.Finish();
    }
    Expect(svg.str().find("<svg") != std::string::npos && pdf.str().starts_with("%PDF"),
           "TSvgCanvas, TVectorCanvas");
    // The width set on TChemGraph must be visible through its base class.
    qel::TGraphicControl& control = graph;
    Expect(control.Width() == 200, "TGraphicControl");

    std::cout << tab.NAtoms << " atoms, CAS " << tab.GetCASNr() << ", "
              << qel::HillFormula(form.GetFormula()) << ", " << svg.str().size()
              << " bytes of SVG\n";
    return failures == 0 ? 0 : 1;
}
