// Reads an SD file, analyses every record and writes the good ones back, through the core
// library alone: qel::core, no drawing.
//   core_consumer IN.sdf OUT.sdf
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/formula.h>
#include <qel/io.h>
#include <qel/textfile.h>

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    auto out = qel::TextFile::OpenWrite(argv[2]);
    qel::SDFileReader reader(in);
    qel::TCTab tab;
    qel::SDRecord rec;
    int good = 0;
    int rings = 0;
    while (reader.ReadNext(tab, rec)) {
        if (!rec.Good) continue;
        qel::TFormulaRec f;
        tab.CalcMolecularFormula(f);
        qel::RingListType list;
        tab.FindSSSR(list);
        rings += list.NRings;
        std::cout << tab.StrucName << ' ' << qel::HillFormula(f) << ' ' << list.NRings << '\n';
        qel::WriteSDRecord(tab, out, &rec.Props);
        ++good;
    }
    out.Close();
    // The file written reads back with the same number of records.
    std::ifstream again(argv[2], std::ios::binary);
    qel::SDFileReader check(again);
    int back = 0;
    while (check.ReadNext(tab, rec)) back += rec.Good ? 1 : 0;
    std::cout << good << " records, " << rings << " rings, " << back << " read back\n";
    return good > 0 && rings > 0 && back == good ? 0 : 1;
}
