// Reads a molfile and prints its name, formula and weight (the example of the README).
#include <qel/qel.h>

#include <iostream>

int main(int argc, char** argv) {
    auto file = qel::TextFile::OpenRead(argc > 1 ? argv[1] : "examples/caffeine.mol");
    qel::TCTab mol;
    if (!mol.ReadFromMDLMolFile(file)) return 1;
    qel::TFormulaRec formula;
    mol.CalcMolecularFormula(formula);
    std::cout << mol.StrucName << ": " << qel::HillFormula(formula) << ", "
              << mol.CalcChemMolWeight() << " g/mol\n";
}
