// Fuzz target: the SMILES reader into the table and into the Molecule (a string the table
// takes, the Molecule takes with the same atoms), the SMILES file line reader and content
// recognition, and both writers and the 2D layout on whatever was read.
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/qel.h>
#include <qel/smiles.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::TCTab tab;
    qel::SmilesError err;
    qel::SmilesReadParams params;
    params.OnWarning = [](std::string_view) {};
    qel::Molecule mol;
    qel::SmilesError molErr;
    const bool molRead = qel::ReadSmiles(text, mol, &molErr, params);
    if (!molRead && (molErr.Position > text.size() || molErr.Message.empty())) __builtin_trap();
    if (qel::ReadSmiles(text, tab, &err, params)) {
        if (!molRead || mol.AtomCount() > tab.NAtoms) __builtin_trap();
        for (std::int32_t a = 0; a < mol.AtomCount(); ++a)
            if (mol.Atom(a).Element != tab.GetAtNum(a + 1)) __builtin_trap();
        if (err.Position > text.size()) __builtin_trap();
        (void)qel::WriteSmiles(tab);
        (void)qel::WriteSmiles(tab, {.Canonical = true});
        qel::Compute2DCoords(tab);
    } else if (err.Position > text.size() || err.Message.empty()) {
        __builtin_trap();
    }
    qel::SmilesLineReader lines;
    (void)lines.ReadLine(text, 1, tab);
    (void)qel::LooksLikeSmilesFile(text);
    return 0;
}
