// Reads SD files (or molfiles, or SMILES files: one SMILES per line, named *.smi) and prints
// one line per record: its number, a tab and its canonical isomeric SMILES (empty for a bad
// record, with the reason on standard error).
//     example_sd_to_smiles FILE.sdf|FILE.smi...
#include <qel/molecule_io.h>

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << argv[i] << ": cannot open\n";
            status = 1;
            continue;
        }
        qel::Molecule mol;
        const std::string name = argv[i];
        if (name.size() > 4 && name.substr(name.size() - 4) == ".smi") {
            std::string line;
            for (long index = 1; std::getline(in, line); ++index) {
                line = line.substr(0, line.find_first_of(" \t"));  // the name after a blank
                qel::SmilesError err;
                std::cout << index << '\t';
                if (qel::ReadSmiles(line, mol, &err)) {
                    std::cout << qel::WriteSmiles(mol);
                } else {
                    std::cerr << name << ": line " << index << ": " << err.Message << '\n';
                    status = 1;
                }
                std::cout << '\n';
            }
            continue;
        }
        qel::MoleculeReader reader(in);
        qel::SDRecord rec;
        while (reader.ReadNext(mol, rec)) {
            std::cout << rec.Index << '\t';
            if (rec.Good) {
                std::cout << qel::WriteSmiles(mol);
            } else {
                std::cerr << argv[i] << ": record " << rec.Index << ": " << rec.Problem << '\n';
                status = 1;
            }
            std::cout << '\n';
        }
    }
    return status;
}
