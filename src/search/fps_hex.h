// The FPS reading shared by the streaming reader and the whole-text reader.
#pragma once

#include <qel/search.h>

#include <cstdint>
#include <string_view>

namespace qel::detail {

// Decodes the hex digits of a fingerprint of Bits bits into (Bits + 63) / 64 words; false for
// text that is no such fingerprint (wrong length, a character that is no hex digit, a bit beyond
// the size). Words may then hold anything.
bool DecodeFpsHex(std::string_view Hex, std::int32_t Bits, std::uint64_t* Words) noexcept;

// One "#..." header line: num_bits into Bits, the type line into Result. False (Result.Error
// set) for a num_bits that is no number in 1..65536.
bool ReadFpsHeaderLine(std::string_view Line, std::int32_t& Bits, FpsReadResult& Result);

}  // namespace qel::detail
