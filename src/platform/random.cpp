/*
 * Draws from one shared 32-bit linear congruential seed, advanced by multiply-and-add with
 * wraparound; RandSeed and GetRandSeed set and read it, and Randomize seeds it from the steady
 * clock.
 */
#include <qel/platform.h>

#include <chrono>

namespace qel {

namespace {
std::uint32_t g_seed = 0;

std::uint32_t NextRandom() noexcept {
    g_seed = g_seed * 0x08088405u + 1u;
    return g_seed;
}
}  // namespace

std::int32_t Random(std::int32_t n) noexcept {
    const std::uint32_t r = NextRandom();
    if (n <= 0) return 0;
    // The high 32 bits of r times n lie in 0..n-1: r = 2^31 with n = 10 gives 5.
    return static_cast<std::int32_t>(
        (static_cast<std::uint64_t>(r) * static_cast<std::uint32_t>(n)) >> 32);
}

double Random() noexcept { return static_cast<double>(NextRandom()) / 4294967296.0; }

void RandSeed(std::uint32_t seed) noexcept { g_seed = seed; }

std::uint32_t GetRandSeed() noexcept { return g_seed; }

void Randomize() noexcept {
    RandSeed(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace qel
