// Array1: a fixed array numbered from 1, as the records of the library number their slots.
//
// a[1]..a[N] are the slots. Any other index is safe: reading it gives a zero value, writing
// through it lands in a spare slot that no one reads. Hot loops iterate over span().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qel {

template <typename T, std::size_t N>
class Array1 {
public:
    using value_type = T;
    static constexpr std::int32_t Low = 1;
    static constexpr std::int32_t High = static_cast<std::int32_t>(N);

    static constexpr bool InRange(std::int64_t i) noexcept {
        return i >= 1 && i <= static_cast<std::int64_t>(N);
    }

    constexpr T& operator[](std::int64_t i) noexcept {
        if (InRange(i)) return FSlots[static_cast<std::size_t>(i)];
        FSlots[0] = T{};
        return FSlots[0];
    }
    constexpr const T& operator[](std::int64_t i) const noexcept {
        if (InRange(i)) return FSlots[static_cast<std::size_t>(i)];
        return Zero();
    }

    static constexpr std::size_t size() noexcept { return N; }
    constexpr std::span<T, N> span() noexcept { return std::span<T, N>(FSlots.data() + 1, N); }
    constexpr std::span<const T, N> span() const noexcept {
        return std::span<const T, N>(FSlots.data() + 1, N);
    }
    constexpr T* begin() noexcept { return FSlots.data() + 1; }
    constexpr T* end() noexcept { return FSlots.data() + 1 + N; }
    constexpr const T* begin() const noexcept { return FSlots.data() + 1; }
    constexpr const T* end() const noexcept { return FSlots.data() + 1 + N; }

    constexpr void fill(const T& value) noexcept {
        for (auto& slot : span()) slot = value;
    }

    friend constexpr bool operator==(const Array1& a, const Array1& b) {
        for (std::size_t i = 1; i <= N; ++i) {
            if (!(a.FSlots[i] == b.FSlots[i])) return false;
        }
        return true;
    }

private:
    static const T& Zero() noexcept {
        static const T zero{};
        return zero;
    }
    // FSlots[0] is the spare slot for out-of-range writes.
    std::array<T, N + 1> FSlots{};
};

}  // namespace qel
