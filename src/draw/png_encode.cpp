// PNG encoding through libpng with settings chosen for drawings.
#include "draw/png_encode.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>

namespace qel::detail {

namespace {

// At most 256 distinct colours in a small open-addressing table, found in one pass.
class Palette {
public:
    // The colour's index, or -1 when the table is full.
    int Find(std::uint32_t Rgb) noexcept {
        // Multiplicative hashing keeps the top kBits bits of the 32-bit product, giving a slot
        // from 0 to 1023. With at most 256 keys in 1024 slots, linear probing always reaches
        // either the key or a free slot, so the loop ends.
        std::uint32_t h = (Rgb * 2654435761u) >> (32 - kBits);
        for (;;) {
            if (FUsed[h] == 0) {
                // The full check comes only for a new colour. Nothing is ever removed, so a stored
                // colour is met on its probe path before any free slot and is still found when all
                // 256 indices are taken.
                if (FCount == 256) return -1;
                FUsed[h] = 1;
                FKeys[h] = Rgb;
                FIndex[h] = static_cast<std::uint8_t>(FCount);
                FColors[static_cast<std::size_t>(FCount)] = Rgb;
                return FCount++;
            }
            if (FKeys[h] == Rgb) return FIndex[h];
            // kSize is a power of two, so the mask wraps the probe from slot 1023 back to 0.
            h = (h + 1) & (kSize - 1);
        }
    }
    int Count() const noexcept { return FCount; }
    std::uint32_t Color(int I) const noexcept { return FColors[static_cast<std::size_t>(I)]; }

private:
    static constexpr int kBits = 10;
    static constexpr std::uint32_t kSize = 1u << kBits;
    std::array<std::uint32_t, kSize> FKeys{};
    std::array<std::uint8_t, kSize> FIndex{};
    std::array<std::uint8_t, kSize> FUsed{};
    // Colours in index order, so Color(i) gives the palette entry that index i in the pixel data
    // refers to.
    std::array<std::uint32_t, 256> FColors{};
    int FCount = 0;
};

// One object serves as both libpng's output pointer and its error pointer, so the write and error
// callbacks share it.
struct WriteState {
    std::vector<std::uint8_t>* out;
    std::string error;
};

// Appends each block libpng produces. Out is never cleared, so the PNG lands after whatever Out
// already held, and bytes written before a failure stay there.
void WriteData(png_structp Png, png_bytep Data, png_size_t Length) {
    auto* st = static_cast<WriteState*>(png_get_io_ptr(Png));
    st->out->insert(st->out->end(), Data, Data + Length);
}

void Flush(png_structp) {}

// Keeps the message for Write, then jumps back to the setjmp in Guarded, because a libpng error
// handler must not return.
void OnError(png_structp Png, png_const_charp Message) {
    auto* st = static_cast<WriteState*>(png_get_error_ptr(Png));
    if (st != nullptr) st->error = Message != nullptr ? Message : "libpng error";
    png_longjmp(Png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

enum class Kind { grey, palette, rgb };

// Declared here because EncodePng is defined between the two unnamed namespaces and calls it.
bool Write(const unsigned char* Data, std::ptrdiff_t Stride, std::int32_t W, std::int32_t H,
           Kind kind, const Palette& palette, const std::vector<std::uint8_t>& indices,
           std::vector<std::uint8_t>& Out, std::string& Error);

}  // namespace

bool EncodePng(const unsigned char* Data, std::ptrdiff_t Stride, std::int32_t W, std::int32_t H,
               std::vector<std::uint8_t>& Out, std::string& Error) {
    // Stride is signed and in bytes, so rows may be padded or run bottom-up; each row is read as
    // 32-bit pixels.
    auto row = [&](std::int32_t y) {
        return reinterpret_cast<const std::uint32_t*>(Data + static_cast<std::ptrdiff_t>(y) * Stride);
    };
    // The cheapest form that holds every pixel exactly.
    Kind kind = Kind::grey;
    Palette palette;
    std::vector<std::uint8_t> indices;
    // Only the low 24 bits count. A pixel is grey when red and green both equal blue: 0x7F7F7F
    // passes, while 0x7F7F80 switches to the palette test, and the outer condition ends the scan.
    for (std::int32_t y = 0; y < H && kind == Kind::grey; ++y) {
        const std::uint32_t* r = row(y);
        for (std::int32_t x = 0; x < W; ++x) {
            const std::uint32_t p = r[x] & 0xFFFFFF;
            if ((p >> 16) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) {
                kind = Kind::palette;
                break;
            }
        }
    }
    if (kind == Kind::palette) {
        indices.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
        // No masked pixel can equal 0xFFFFFFFF, so the first pixel always goes to Find; after
        // that, a run of one colour costs one comparison per pixel.
        std::uint32_t last = 0xFFFFFFFFu;
        int lastIndex = 0;
        for (std::int32_t y = 0; y < H && kind == Kind::palette; ++y) {
            const std::uint32_t* r = row(y);
            std::uint8_t* dst = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
            for (std::int32_t x = 0; x < W; ++x) {
                const std::uint32_t p = r[x] & 0xFFFFFF;
                if (p != last) {
                    lastIndex = palette.Find(p);
                    // A 257th distinct colour makes the image red-green-blue. The partly filled
                    // indices are then ignored, because Body reads the raw pixels for that kind.
                    if (lastIndex < 0) {
                        kind = Kind::rgb;
                        break;
                    }
                    last = p;
                }
                dst[x] = static_cast<std::uint8_t>(lastIndex);
            }
        }
    }

    return Write(Data, Stride, W, H, kind, palette, indices, Out, Error);
}

namespace {

// What the libpng calls need; kept outside the guarded frames so that a failure (libpng jumps
// back to the guard) leaves no object with a destructor behind.
struct Job {
    const unsigned char* Data;
    std::ptrdiff_t Stride;
    std::int32_t W;
    std::int32_t H;
    Kind kind;
    const Palette* palette;
    const std::vector<std::uint8_t>* indices;
    int bitDepth;
    std::vector<std::uint8_t> line;
    png_structp png;
    png_infop info;
};

void Body(Job& J) {
    png_structp png = J.png;
    png_infop info = J.info;
    const std::int32_t W = J.W;
    const int bitDepth = J.bitDepth;
    auto& line = J.line;
    png_set_compression_level(png, 6);
    // Z_RLE limits zlib to matches against the preceding byte, which covers long runs of one value
    // cheaply. Only red-green-blue rows get the SUB filter, which stores each byte as a difference
    // from the pixel to its left.
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, J.kind == Kind::rgb ? PNG_FILTER_SUB : PNG_FILTER_NONE);
    const int colorType = J.kind == Kind::grey      ? PNG_COLOR_TYPE_GRAY
                          : J.kind == Kind::palette ? PNG_COLOR_TYPE_PALETTE
                                                    : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(W), static_cast<png_uint_32>(J.H), bitDepth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (J.kind == Kind::palette) {
        std::array<png_color, 256> colors{};
        for (int i = 0; i < J.palette->Count(); ++i) {
            const std::uint32_t c = J.palette->Color(i);
            colors[static_cast<std::size_t>(i)] = {static_cast<png_byte>(c >> 16),
                                                   static_cast<png_byte>((c >> 8) & 0xFF),
                                                   static_cast<png_byte>(c & 0xFF)};
        }
        // Only the first Count entries are passed; the rest of the zeroed array is unused.
        png_set_PLTE(png, info, colors.data(), J.palette->Count());
    }
    png_write_info(png, info);
    for (std::int32_t y = 0; y < J.H; ++y) {
        const auto* r = reinterpret_cast<const std::uint32_t*>(J.Data + static_cast<std::ptrdiff_t>(y) * J.Stride);
        switch (J.kind) {
            case Kind::grey:
                // The pixel is known to be grey, so its blue byte equals the other two.
                for (std::int32_t x = 0; x < W; ++x) line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(r[x] & 0xFF);
                break;
            case Kind::palette: {
                const std::uint8_t* src = J.indices->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
                if (bitDepth == 8) {
                    std::copy(src, src + W, line.begin());
                } else {
                    // Pack 8 / bitDepth indices per byte, first pixel in the high bits.
                    const int perByte = 8 / bitDepth;
                    // Clears the bytes this row fills, since the loop below ORs into them. With
                    // bitDepth 2, perByte is 4: for W 5, two bytes are cleared, pixel 0 lands at
                    // shift 6, pixel 3 at shift 0 and pixel 4 at shift 6 of the second byte.
                    std::fill(line.begin(), line.begin() + (W + perByte - 1) / perByte, 0);
                    for (std::int32_t x = 0; x < W; ++x) {
                        const int shift = 8 - bitDepth * (x % perByte + 1);
                        line[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(src[x] << shift);
                    }
                }
                break;
            }
            case Kind::rgb:
                for (std::int32_t x = 0; x < W; ++x) {
                    const std::uint32_t p = r[x];
                    // Splits 0x00RRGGBB into red, green and blue bytes in that order; the top byte
                    // is dropped.
                    line[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(p >> 16);
                    line[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
                    line[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(p);
                }
                break;
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
}

// Runs Body with libpng's error jump set; false when libpng reported a failure.
bool Guarded(Job& J) {
    // setjmp returns 0 now and nonzero when OnError jumps back; Body then stops wherever libpng
    // failed.
    if (setjmp(png_jmpbuf(J.png))) return false;
    Body(J);
    return true;
}

bool Write(const unsigned char* Data, std::ptrdiff_t Stride, std::int32_t W, std::int32_t H,
           Kind kind, const Palette& palette, const std::vector<std::uint8_t>& indices,
           std::vector<std::uint8_t>& Out, std::string& Error) {
    // 8 bits for grey, red-green-blue and palettes of 17 to 256 colours. Otherwise the smallest
    // depth that holds every index is used: 2 colours take 1 bit, 3 or 4 take 2 bits, 5 to 16 take
    // 4 bits.
    const int bitDepth = kind != Kind::palette || palette.Count() > 16 ? 8
                         : palette.Count() <= 2                    ? 1
                         : palette.Count() <= 4                    ? 2
                                                                   : 4;
    WriteState state{&Out, {}};
    Job job{Data, Stride, W, H, kind, &palette, &indices, bitDepth,
            std::vector<std::uint8_t>(static_cast<std::size_t>(W) * 3), nullptr, nullptr};
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (job.png == nullptr) {
        Error = "cannot start the PNG encoder";
        return false;
    }
    job.info = png_create_info_struct(job.png);
    bool ok = false;
    if (job.info != nullptr) {
        png_set_write_fn(job.png, &state, WriteData, Flush);
        ok = Guarded(job);
    }
    png_destroy_write_struct(&job.png, &job.info);
    // Error is set only on failure. When no message was recorded, for example when the info struct
    // cannot be created, a general text is used.
    if (!ok) Error = state.error.empty() ? "PNG encoding failed" : state.error;
    return ok;
}

}  // namespace

}  // namespace qel::detail
