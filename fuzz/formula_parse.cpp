// Fuzz target: formula text through the parse with and without groups, the printed forms, the
// weights, the comparison, and the single-part scanner at every position.
#include <qel/formula.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qel::TFormulaRec a = qel::ScanFormulaText(text, true, [](const std::string&) {});
    const qel::TFormulaRec b = qel::ScanFormulaText(text, false);
    // Mode 1 text reads back without trouble.
    const qel::TFormulaRec c = qel::ScanFormulaText(qel::FormulaToString(a, 1));
    (void)qel::FormulaToString(a, 0);
    (void)qel::HillFormula(a);
    (void)qel::ChemFormulaWeight(a);
    (void)qel::ExactFormulaWeight(a);
    (void)qel::NominalFormulaWeight(a);
    (void)qel::CompareFormulas(a, b);
    (void)qel::CompareFormulas(b, c);
    if (size <= 256) {
        for (std::int32_t pos = -1; pos <= static_cast<std::int32_t>(size) + 1; ++pos) {
            std::int32_t p = pos, z = 0, m = 0, n = 0;
            (void)qel::ScanNextFormPart(text, p, z, m, n);
        }
    }
    return 0;
}
