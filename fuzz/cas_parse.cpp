// Fuzzes CAS number parsing: any text must parse without fault, and whatever parses must
// format back to the same number.
#include <qel/elements.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::int32_t number = -1;
    const bool ok = qel::ConvertStrToCASNr(text, number);
    if (ok) {
        if (number < 0 || !qel::CheckCASNr(number)) std::abort();
        std::int32_t back = -1;
        if (!qel::ConvertStrToCASNr(qel::FormatCASNr(number), back) || back != number) {
            std::abort();
        }
    }
    if (number >= 0) (void)qel::FormatCASNr(number);
    return 0;
}
