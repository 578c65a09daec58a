// Byte streams: TStream, TMemoryStream, TStringStream, TFileStream.
//
// Positions and sizes are byte counts (std::int64_t). Read and Write move the position by the
// number of bytes they transfer and return that number; a short Read means the end of the
// stream. A seek to a position before the start, an I/O failure of the operating system and a
// file that cannot be opened throw EInOutError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qel/platform.h>

namespace qel {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
using enum TSeekOrigin;

class TStream : public TObject {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to Count bytes into Buffer; returns the number read (0 at the end or Count <= 0).
    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
    // Writes Count bytes from Buffer; returns the number written (0 for Count <= 0).
    virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
    // Moves the position and returns the new one. A position past the end is allowed (a later
    // Write fills the gap with zeros); one before the start throws EInOutError.
    virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t Pos) { Seek(Pos, soBeginning); }
    // The size in bytes. The default seeks to the end and back.
    virtual std::int64_t Size();

    // Read/Write exactly Count bytes or throw EInOutError.
    void ReadBuffer(void* Buffer, std::int64_t Count);
    void WriteBuffer(const void* Buffer, std::int64_t Count);
    // Copies Count bytes from Source's position (Count 0: the whole of Source, from its start).
    // Returns the number of bytes copied.
    std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

// A stream held in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

    // Grows (with zeros) or shrinks the stream; the position stays unless past the new end.
    void SetSize(std::int64_t NewSize);
    void Clear();
    const std::uint8_t* Memory() const noexcept { return FData.data(); }

    void LoadFromStream(TStream& Source);
    void SaveToStream(TStream& Dest);
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);

protected:
    std::vector<std::uint8_t> FData;
    std::int64_t FPos = 0;
};

// A stream over a string; DataString() is the whole content.
class TStringStream : public TStream {
public:
    explicit TStringStream(std::string AString = {}) : FData(std::move(AString)) {}

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

    const std::string& DataString() const noexcept { return FData; }
    // Up to Count bytes from the position.
    std::string ReadString(std::int64_t Count);
    void WriteString(const std::string& AString);

private:
    std::string FData;
    std::int64_t FPos = 0;
};

// File open modes of TFileStream. The share flags are accepted and ignored.
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareCompat = 0x0000;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;
inline constexpr std::uint16_t fmCreate = 0xFF00;  // create or truncate, then read and write

// A stream over a file. fmCreate creates (or empties) the file; fmOpenRead, fmOpenWrite and
// fmOpenReadWrite open an existing file without truncating it. Throws EInOutError when the
// file cannot be opened.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& FileName, std::uint16_t Mode);
    ~TFileStream() override;

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

    const std::string& FileName() const noexcept { return FName; }

private:
    std::string FName;
    int FFd = -1;
};

}  // namespace qel
