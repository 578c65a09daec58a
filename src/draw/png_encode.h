// PNG encoding of a raster image, tuned for line art: a grey image when every pixel is grey,
// a palette image when the picture has at most 256 colours, red-green-blue otherwise; fast
// zlib settings that suit large areas of one colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::detail {

// Encodes W x H pixels of Cairo's 0x00RRGGBB layout, row Y starting at Data + Y * Stride
// bytes. Returns false (with Error set) when libpng reports a failure.
bool EncodePng(const unsigned char* Data, std::ptrdiff_t Stride, std::int32_t W, std::int32_t H,
               std::vector<std::uint8_t>& Out, std::string& Error);

}  // namespace qel::detail
