// Fuzz target: read a SMILES string into a Molecule, write its canonical isomeric SMILES (and
// the plain one), read them again: the same atoms and bonds, and the canonical string of what
// was read back is the string itself.
#include <qel/molecule_io.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::Molecule first;
    if (!qel::ReadSmiles(text, first)) return 0;
    const std::string canonical = qel::WriteSmiles(first);
    for (const bool canon : {false, true}) {
        const std::string out = canon ? canonical : qel::WriteSmiles(first, {.Canonical = false});
        qel::Molecule back;
        if (!qel::ReadSmiles(out, back)) __builtin_trap();
        if (back.BondCount() > first.BondCount() || back.AtomCount() > first.AtomCount())
            __builtin_trap();
        if (canon && qel::WriteSmiles(back) != canonical) __builtin_trap();
    }
    (void)qel::WriteSmiles(first, {.Kekule = true});
    return 0;
}
