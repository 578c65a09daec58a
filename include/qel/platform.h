// The component platform the library builds on: objects, persistence, components with
// owners, change-notification events, sets, mouse state, rectangles and the run-time's
// pseudo-random generator. Text files and streams are in textfile.h and streams.h.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

// ---- errors -------------------------------------------------------------------------------

// Base of the platform's exceptions. The library's own operations report failures by result;
// only text files, streams and Assign throw.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text file or stream that cannot be opened, read or written, or a token that is not a
// number where one was asked for.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Assign from an object of a class the destination does not know.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// ---- object model -------------------------------------------------------------------------

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object whose state can be copied from another through Assign.
class TPersistent : public TObject {
public:
    // Copies Source into this object. The default asks Source to AssignTo this object;
    // a class that knows Source overrides it. Throws EConvertError when neither side knows
    // the other (and for a null Source).
    virtual void Assign(TPersistent* Source);

protected:
    // Copies this object into Dest. The default throws EConvertError.
    virtual void AssignTo(TPersistent* Dest);
};

// A component with an owner. The owner deletes the components it owns when it is destroyed;
// a component deleted first leaves its owner's list.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const noexcept { return FOwner; }
    std::int32_t ComponentCount() const noexcept {
        return static_cast<std::int32_t>(FComponents.size());
    }
    // The owned component with the 0-based index i, nullptr when i is out of range.
    TComponent* Components(std::int32_t i) const noexcept;

    std::string Name;

private:
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c) noexcept;

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    bool FDestroying = false;
};

// ---- sets ---------------------------------------------------------------------------------

// A small set of the values of an enumeration with at most 32 members.
template <typename E>
class TSet {
public:
    constexpr TSet() noexcept = default;
    constexpr TSet(std::initializer_list<E> values) noexcept {
        for (E v : values) Include(v);
    }
    constexpr bool Contains(E v) const noexcept { return (FBits & Bit(v)) != 0; }
    constexpr TSet& Include(E v) noexcept {
        FBits |= Bit(v);
        return *this;
    }
    constexpr TSet& Exclude(E v) noexcept {
        FBits &= ~Bit(v);
        return *this;
    }
    constexpr bool Empty() const noexcept { return FBits == 0; }
    constexpr std::uint32_t Bits() const noexcept { return FBits; }
    friend constexpr bool operator==(TSet a, TSet b) noexcept { return a.FBits == b.FBits; }

private:
    static constexpr std::uint32_t Bit(E v) noexcept {
        const auto n = static_cast<std::uint32_t>(v);
        return n < 32 ? (std::uint32_t{1} << n) : 0;
    }
    std::uint32_t FBits = 0;
};

// ---- mouse and keyboard state -------------------------------------------------------------

enum class TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using enum TShiftStateItem;
using TShiftState = TSet<TShiftStateItem>;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// Key-state bits of a mouse message.
inline constexpr std::uint16_t MK_LBUTTON = 0x0001;
inline constexpr std::uint16_t MK_RBUTTON = 0x0002;
inline constexpr std::uint16_t MK_SHIFT = 0x0004;
inline constexpr std::uint16_t MK_CONTROL = 0x0008;
inline constexpr std::uint16_t MK_MBUTTON = 0x0010;

// The shift state that the key-state bits of a mouse message describe (ssAlt is never set:
// the message does not carry it).
TShiftState KeysToShiftState(std::uint16_t Keys) noexcept;

// The mouse-move message: key state and the cursor position in the control's pixels.
struct TWMMouseMove {
    std::uint16_t Keys = 0;
    std::int16_t XPos = 0;
    std::int16_t YPos = 0;
};

// ---- geometry and layout ------------------------------------------------------------------

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    constexpr std::int32_t Width() const noexcept { return Right - Left; }
    constexpr std::int32_t Height() const noexcept { return Bottom - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

// ---- pseudo-random numbers ----------------------------------------------------------------

// The run-time's generator: a 32-bit linear congruential sequence with one global seed.
// Random(n) is uniform in 0..n-1 (0 when n <= 0); RandSeed sets the seed so that a run can
// be repeated; Randomize seeds from the clock.
std::int32_t Random(std::int32_t n) noexcept;
double Random() noexcept;  // uniform in [0, 1)
void RandSeed(std::uint32_t seed) noexcept;
std::uint32_t GetRandSeed() noexcept;
void Randomize() noexcept;

}  // namespace qel
