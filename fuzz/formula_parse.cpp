// Fuzz target: formula text through both parsers, the printed forms, the weights, the
// comparison, and the single-part scanner at every position.
#include <cstddef>
#include <cstdint>
#include <string>

#include <qel/formula.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::TMolForm a, b;
    a.OnWarning = [](const std::string&) {};
    a.SetMolFormula(text);
    b.ReadFromString(text);
    // Mode 1 text reads back without trouble.
    qel::TMolForm c;
    c.SetMolFormula(a.AsString(1));
    (void)a.AsString(0);
    (void)qel::HillFormula(a.GetFormula());
    (void)a.ChemMolWgt();
    (void)a.ExactMolWgt();
    (void)a.NominalMolWgt();
    (void)a.CompareTo(b);
    (void)b.CompareTo(c);
    if (size <= 256) {
        for (std::int32_t pos = -1; pos <= static_cast<std::int32_t>(size) + 1; ++pos) {
            std::int32_t p = pos, z = 0, m = 0, n = 0;
            (void)qel::TMolForm::ScanNextFormPart(text, p, z, m, n);
        }
    }
    return 0;
}
