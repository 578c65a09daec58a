// Fuzz target: formula text in standard notation; a formula that is read prints in Hill form
// and reads back to the same formula.
#include <qel/formula.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::TFormulaRec f;
    std::int32_t charge = 0;
    qel::FormulaParseError err;
    if (!qel::ParseFormula(text, f, charge, &err)) {
        if (err.Position > size || err.Message.empty()) std::abort();
        return 0;
    }
    (void)qel::MonoisotopicMass(f);
    const std::string hill = qel::HillFormula(f);
    qel::TFormulaRec back;
    std::int32_t backCharge = 0;
    if (!qel::ParseFormula(hill, back, backCharge) || qel::HillFormula(back) != hill) std::abort();
    return 0;
}
