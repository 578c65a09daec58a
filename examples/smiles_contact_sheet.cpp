// Draws structures given as SMILES, laid out by Compute2DCoords, as a contact sheet (PNG).
// Usage: example_smiles_contact_sheet SMILES_FILE OUT.png [FIRST] [COUNT]
// SMILES_FILE holds one SMILES per line, optionally followed by a name.
#include <qel/qel.h>
#include <qel/smiles.h>

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " SMILES_FILE OUT.png [FIRST] [COUNT]\n";
        return 2;
    }
    // std::stoi throws on text that is not a number. FIRST counts file lines, not records.
    const int first = argc > 3 ? std::stoi(argv[3]) : 1;
    const int count = argc > 4 ? std::stoi(argv[4]) : 50;
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot open " << argv[1] << '\n';
        return 1;
    }
    constexpr int cols = 5, cell = 300;
    // The row count rounds up. With COUNT 50 there are 10 rows, so the sheet is 1500 by 3000; with
    // COUNT 7 there are 2 rows.
    const int rows = (count + cols - 1) / cols;
    qel::TBitmap sheet;
    sheet.SetSize(cols * cell, rows * cell);
    qel::TChemGraph graph;
    qel::SmilesLineReader reader;
    std::string line;
    int lineNo = 0, drawn = 0, bad = 0;
    while (drawn < count && std::getline(in, line)) {
        ++lineNo;
        qel::TCTab tab;
        const qel::SmilesLineResult r = reader.ReadLine(line, lineNo, tab);
        // Lines that hold no record are skipped before FIRST is checked. lineNo still advances for
        // them.
        if (!r.Record) continue;
        if (lineNo < first) continue;
        if (!r.Good) {
            std::cerr << "line " << lineNo << ": " << r.Problem << '\n';
            ++bad;
            continue;
        }
        qel::Compute2DCoords(tab);
        graph.Structure().CopyFrom(tab);
        // The cell comes from how many structures have been drawn so far. With drawn 7, the cell
        // is column 2 and row 1, at x 600 and y 300, and the box is inset by 10 pixels on each
        // side.
        const int x = (drawn % cols) * cell, y = (drawn / cols) * cell;
        graph.ShowMoleculeInABox(sheet.Canvas(), qel::dmHeteroOnly, x + 10, y + 10, x + cell - 10,
                                 y + cell - 10, 40);
        ++drawn;
    }
    sheet.SaveToFile(argv[2]);
    std::cout << drawn << " structures drawn to " << argv[2] << '\n';
    // The sheet is saved even when some lines fail, but the exit status is then 1.
    return bad == 0 ? 0 : 1;
}
