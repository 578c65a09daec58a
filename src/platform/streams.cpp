// TStream and its memory, string and file streams.
#include <fcntl.h>
#include <qel/streams.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace qel {

namespace {

// Largest size a memory or string stream may reach; keeps position arithmetic from overflowing.
constexpr std::int64_t kMaxMemorySize = std::int64_t{1} << 40;

// Absolute target of a seek: Offset is added to 0, the current position or the size. A result
// before 0 or past the int64 maximum throws, but a result past the end is allowed. With Size 100,
// (-10, soEnd) gives 90, (10, soCurrent) at Pos 5 gives 15, and (-200, soEnd) throws.
std::int64_t NewPosition(std::int64_t Offset, TSeekOrigin Origin, std::int64_t Pos,
                         std::int64_t Size) {
    std::int64_t base = 0;
    switch (Origin) {
        case soBeginning:
            base = 0;
            break;
        case soCurrent:
            base = Pos;
            break;
        case soEnd:
            base = Size;
            break;
    }
    // Tested before adding, since a signed overflow in base + Offset is undefined.
    if ((Offset > 0 && base > std::numeric_limits<std::int64_t>::max() - Offset) ||
        base + Offset < 0) {
        throw EInOutError("Seek outside the stream");
    }
    return base + Offset;
}

// Makes room for Count bytes at Pos in a byte container; EInOutError when that is too much.
template <typename Container>
void GrowFor(Container& Data, std::int64_t Pos, std::int64_t Count) {
    // Written as a subtraction so Pos + Count cannot overflow; with kMaxMemorySize this also keeps
    // the size_t cast below in range.
    if (Pos > kMaxMemorySize || Count > kMaxMemorySize - Pos) {
        throw EInOutError("Stream too large");
    }
    const auto need = static_cast<std::size_t>(Pos + Count);
    if (need > Data.size()) {
        try {
            // Bytes added by resize are zero, so a write past the end after a seek leaves a
            // zero-filled gap.
            Data.resize(need);
        } catch (const std::bad_alloc&) {
            throw EInOutError("Out of memory for stream");
        }
    }
}

// Reads up to Count bytes at Pos of a byte container into Buffer and moves Pos past them.
template <typename Container>
std::int64_t ReadAt(const Container& Data, std::int64_t& Pos, void* Buffer, std::int64_t Count) {
    const auto size = static_cast<std::int64_t>(Data.size());
    // A position at or beyond the end, reachable through Seek, reads nothing rather than failing.
    if (Count <= 0 || Pos >= size) return 0;
    const std::int64_t n = std::min(Count, size - Pos);
    std::memcpy(Buffer, Data.data() + Pos, static_cast<std::size_t>(n));
    Pos += n;
    return n;
}

// Writes Count bytes at Pos of a byte container, growing it, and moves Pos past them.
template <typename Container>
std::int64_t WriteAt(Container& Data, std::int64_t& Pos, const void* Buffer, std::int64_t Count) {
    if (Count <= 0) return 0;
    GrowFor(Data, Pos, Count);
    std::memcpy(Data.data() + Pos, Buffer, static_cast<std::size_t>(Count));
    Pos += Count;
    return Count;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

// ---- TStream --------------------------------------------------------------------------------

std::int64_t TStream::Size() {
    // Found by seeking to the end and then back to the saved position, so callers see no movement.
    const std::int64_t pos = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
    if (Count <= 0) return;
    // A short read, including reaching the end early, is an error here, unlike Read, which returns
    // the count it got.
    if (Read(Buffer, Count) != Count) throw EInOutError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
    if (Count <= 0) return;
    if (Write(Buffer, Count) != Count) throw EInOutError("Stream write error");
}

// Count 0 means the whole source from its start; any other Count copies from the source's current
// position. A source that ends early makes ReadBuffer throw after earlier chunks were already
// written.
std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    char buf[64 * 1024];
    std::int64_t done = 0;
    while (done < Count) {
        // Copies in chunks of at most 64 KiB, so the stack buffer bounds memory use whatever Count
        // is.
        const std::int64_t n = std::min<std::int64_t>(Count - done, sizeof buf);
        Source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        done += n;
    }
    return done;
}

// ---- TMemoryStream ----------------------------------------------------------------------------

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
    return ReadAt(FData, FPos, Buffer, Count);
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
    return WriteAt(FData, FPos, Buffer, Count);
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    // Any position from 0 up may be set, even past the end; reads there return 0 and writes extend
    // the data.
    FPos = NewPosition(Offset, Origin, FPos, Size());
    return FPos;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
    if (NewSize < 0) NewSize = 0;
    GrowFor(FData, 0, NewSize);
    FData.resize(static_cast<std::size_t>(NewSize));
    // Keeps the position inside the data after shrinking.
    if (FPos > NewSize) FPos = NewSize;
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPos = 0;
}

void TMemoryStream::LoadFromStream(TStream& Source) {
    // Always loads the whole source from its start, replaces any current data and leaves this
    // stream at position 0.
    Source.SetPosition(0);
    const std::int64_t size = Source.Size();
    SetSize(size);
    FPos = 0;
    if (size > 0) Source.ReadBuffer(FData.data(), size);
}

void TMemoryStream::SaveToStream(TStream& Dest) {
    // Writes all the data regardless of the current position, which stays unchanged.
    if (!FData.empty()) Dest.WriteBuffer(FData.data(), Size());
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead);
    LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
    // fmCreate truncates an existing file when it is opened, so its old contents are gone even if
    // saving then fails.
    TFileStream f(FileName, fmCreate);
    SaveToStream(f);
}

// ---- TStringStream ----------------------------------------------------------------------------

std::int64_t TStringStream::Read(void* Buffer, std::int64_t Count) {
    return ReadAt(FData, FPos, Buffer, Count);
}

std::int64_t TStringStream::Write(const void* Buffer, std::int64_t Count) {
    return WriteAt(FData, FPos, Buffer, Count);
}

std::int64_t TStringStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    FPos = NewPosition(Offset, Origin, FPos, Size());
    return FPos;
}

// Like Read but returns the bytes as a string; at or past the end the result is empty.
std::string TStringStream::ReadString(std::int64_t Count) {
    const auto size = static_cast<std::int64_t>(FData.size());
    if (Count <= 0 || FPos >= size) return {};
    const std::int64_t n = std::min(Count, size - FPos);
    std::string s = FData.substr(static_cast<std::size_t>(FPos), static_cast<std::size_t>(n));
    FPos += n;
    return s;
}

void TStringStream::WriteString(const std::string& AString) {
    Write(AString.data(), static_cast<std::int64_t>(AString.size()));
}

// ---- TFileStream ------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& FileName, std::uint16_t Mode) : FName(FileName) {
    // O_CLOEXEC keeps the descriptor from passing into programs started by exec.
    int flags = O_CLOEXEC;
    // fmCreate is matched as a whole value; every other mode is chosen by its low two bits, and
    // any pattern other than write or read-write opens read-only.
    if (Mode == fmCreate) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (Mode & 0x0003) {
            case fmOpenWrite:
                flags |= O_WRONLY;
                break;
            case fmOpenReadWrite:
                flags |= O_RDWR;
                break;
            default:
                flags |= O_RDONLY;
                break;
        }
    }
    // open is retried when a signal interrupts it.
    do {
        FFd = ::open(FileName.c_str(), flags, 0666);
    } while (FFd < 0 && errno == EINTR);
    if (FFd < 0) {
        throw EInOutError("Cannot open file \"" + FileName + "\": " + ErrnoText());
    }
    struct stat st {};
    // A directory can be opened read-only on POSIX, so it is rejected here and the descriptor
    // closed before throwing.
    if (::fstat(FFd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(FFd);
        FFd = -1;
        throw EInOutError("Cannot open file \"" + FileName + "\": it is a directory");
    }
}

TFileStream::~TFileStream() {
    if (FFd >= 0) ::close(FFd);
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
    std::int64_t done = 0;
    auto* p = static_cast<char*>(Buffer);
    while (done < Count) {
        // Each call asks for at most 2^30 bytes, well inside ssize_t. The loop keeps reading until
        // it has Count bytes or hits end of file (a 0 return), so a short count means the end was
        // reached.
        const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(Count - done, 1 << 30));
        const ssize_t n = ::read(FFd, p + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EInOutError("Cannot read \"" + FName + "\": " + ErrnoText());
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
    std::int64_t done = 0;
    const auto* p = static_cast<const char*>(Buffer);
    while (done < Count) {
        const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(Count - done, 1 << 30));
        const ssize_t n = ::write(FFd, p + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EInOutError("Cannot write \"" + FName + "\": " + ErrnoText());
        }
        // A write of 0 bytes ends the loop with a short count, which WriteBuffer turns into an
        // error.
        if (n == 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    int whence = SEEK_SET;
    if (Origin == soCurrent) whence = SEEK_CUR;
    if (Origin == soEnd) whence = SEEK_END;
    const off_t r = ::lseek(FFd, static_cast<off_t>(Offset), whence);
    if (r < 0) throw EInOutError("Seek outside the file \"" + FName + "\"");
    return static_cast<std::int64_t>(r);
}

}  // namespace qel
