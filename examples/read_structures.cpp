// Reads any structure file the library knows and prints each record's number and name, or the
// reason it could not be read.
#include <qel/io.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: read_structures FILE\n";
        return 2;
    }
    try {
        qel::StructureReader reader = qel::StructureReader::Open(argv[1]);
        qel::TCTab tab;
        qel::SDRecord rec;
        while (reader.ReadNext(tab, rec))
            std::cout << rec.Index << '\t' << (rec.Good ? tab.StrucName : rec.Problem) << '\n';
        return reader.Format() == qel::StructureFormat::Unknown ? 1 : 0;
    } catch (const qel::EInOutError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
