// Builds ethanol's skeleton through the installed headers and library.
#include <qel/qel.h>

#include <iostream>
#include <sstream>

int main() {
    qel::TCTab tab;
    int changes = 0;
    tab.OnChange = [&](qel::TObject*) { ++changes; };
    for (std::uint8_t z : {6, 6, 8}) {
        qel::CTElem atom;
        atom.AtNum = z;
        if (!tab.AddAtom(atom)) return 1;
    }
    tab.MakeConnection(1, 2, 1);
    tab.MakeConnection(2, 3, 1);
    tab.SetCASNr("64-17-5");
    std::istringstream in("2 -1.5\n");
    qel::TextFile f(in);
    std::int32_t n = 0;
    double x = 0;
    f.Read(n);
    f.Read(x);
    std::cout << tab.NAtoms << " atoms, CAS " << tab.GetCASNr() << ", " << tab.GetNBonds(2)
              << " bonds at atom 2, read " << n << " " << x << "\n";
    return tab.NAtoms == 3 && tab.GetNBonds(2) == 2 && changes == 1 && n == 2 && x == -1.5 ? 0 : 1;
}
