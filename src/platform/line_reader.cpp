// The buffered line reader: lines as views over a large buffer, from a stream, a TStream or
// memory, with LF, CR LF and CR line ends.
#include <qel/streams.h>
#include <qel/textfile.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <utility>

#include "support/fastpath.h"

namespace qel {

using detail::FindLineBreak;

// ---- LineReader -----------------------------------------------------------------------------

LineReader::LineReader(std::istream& In, std::size_t BufferSize, std::size_t MaxLineLength)
    : FKind(Source::IStream),
      FIn(&In),
      FBuf(std::max<std::size_t>(BufferSize, 16)),
      FMaxLine(MaxLineLength) {
    FData = FBuf.data();
    // A stream that failed to open (or broke) is an error; one already read to its end is
    // simply empty.
    if (In.bad() || (In.fail() && !In.eof())) throw EInOutError("Stream not readable");
}

LineReader::LineReader(TStream& In, std::size_t BufferSize, std::size_t MaxLineLength)
    : FKind(Source::Stream),
      FStream(&In),
      FBuf(std::max<std::size_t>(BufferSize, 16)),
      FMaxLine(MaxLineLength) {
    FData = FBuf.data();
    FStreamStart = In.Position();
}

LineReader::LineReader(std::string_view Text) noexcept
    : FKind(Source::Memory),
      FMaxLine(static_cast<std::size_t>(-1)),
      FData(Text.data()),
      FEnd(Text.size()),
      FEof(true) {}

LineReader::~LineReader() {
    try {
        SyncStream();
    } catch (...) {
        // A stream that cannot seek back keeps the position it has.
    }
}

LineReader::LineReader(LineReader&& Other) noexcept { *this = std::move(Other); }

LineReader& LineReader::operator=(LineReader&& Other) noexcept {
    if (this == &Other) return *this;
    FKind = Other.FKind;
    FIn = Other.FIn;
    FStream = Other.FStream;
    FStreamStart = Other.FStreamStart;
    const bool buffered = Other.FKind != Source::Memory;
    FBuf = std::move(Other.FBuf);
    FMaxLine = Other.FMaxLine;
    FSkipRefused = Other.FSkipRefused;
    FData = buffered ? FBuf.data() : Other.FData;
    FBegin = Other.FBegin;
    FEnd = Other.FEnd;
    FEof = Other.FEof;
    FLastEnded = Other.FLastEnded;
    FLineNo = Other.FLineNo;
    FConsumed = Other.FConsumed;
    Other.FKind = Source::None;
    Other.FIn = nullptr;
    Other.FStream = nullptr;
    Other.FData = nullptr;
    Other.FBegin = Other.FEnd = 0;
    Other.FEof = true;
    return *this;
}

void LineReader::SyncStream() {
    if (FKind == Source::Stream && FStream != nullptr) {
        FStream->Seek(FStreamStart + FConsumed, soBeginning);
    }
}

std::size_t LineReader::Fill() {
    if (FEof || FKind == Source::Memory || FKind == Source::None) {
        FEof = true;
        return 0;
    }
    // Move the unconsumed rest to the front; grow when a single line fills the buffer.
    if (FBegin > 0) {
        std::memmove(FBuf.data(), FBuf.data() + FBegin, FEnd - FBegin);
        FEnd -= FBegin;
        FBegin = 0;
    }
    if (FEnd == FBuf.size()) {
        // The buffer holds one unfinished line only (FindLine found no break in it, or a CR
        // at its end that may start a CR LF).
        const std::size_t partial = FEnd - (FBuf[FEnd - 1] == '\r' ? 1 : 0);
        if (partial > FMaxLine) {
            // Refused; what is read of it is dropped and the rest is passed over as it comes.
            FConsumed += static_cast<std::int64_t>(FEnd);
            FEnd = 0;
            ++FLineNo;
            FLastEnded = true;
            FSkipRefused = true;
            throw EInOutError("Line too long to read");
        }
        try {
            FBuf.resize(FBuf.size() * 2);
        } catch (const std::bad_alloc&) {
            throw EInOutError("Line too long to read");
        }
    }
    FData = FBuf.data();
    const std::size_t room = FBuf.size() - FEnd;
    std::size_t got = 0;
    if (FKind == Source::IStream) {
        try {
            FIn->read(FBuf.data() + FEnd, static_cast<std::streamsize>(room));
        } catch (const std::ios_base::failure&) {
            // A stream with exceptions switched on throws at its end too.
            if (FIn->bad() || !FIn->eof()) throw EInOutError("Read error");
        }
        got = static_cast<std::size_t>(FIn->gcount());
        if (FIn->bad()) throw EInOutError("Read error");
        if (got < room) FEof = true;
    } else {
        const std::int64_t n = FStream->Read(FBuf.data() + FEnd, static_cast<std::int64_t>(room));
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (got == 0) FEof = true;
    }
    FEnd += got;
    return got;
}

// The line at FBegin (which must hold input): its length and the length of its break, 0 for a
// last line without one. False when the buffer does not hold the whole line yet.
[[gnu::always_inline]] inline bool LineReader::LineAt(std::size_t& Len,
                                                      std::size_t& Brk) const noexcept {
    const char* start = FData + FBegin;
    const std::size_t avail = FEnd - FBegin;
    Len = FindLineBreak(start, avail);
    if (Len < avail && start[Len] == '\n') {
        Brk = 1;
    } else if (Len < avail) {  // CR, alone or before LF
        if (Len + 1 < avail) {
            Brk = start[Len + 1] == '\n' ? 2 : 1;
        } else if (FEof) {
            Brk = 1;
        } else {
            return false;  // a CR at the end of the buffer: LF may follow
        }
    } else if (FEof) {
        Brk = 0;
    } else {
        return false;
    }
    return true;
}

// Finds a complete line in [FBegin, FEnd); at the end of the input the rest is a line too.
[[gnu::always_inline]] inline bool LineReader::FindLine(std::string_view& Line) {
    std::size_t len = 0, brk = 0;
    if (FBegin == FEnd || !LineAt(len, brk)) return false;
    const char* start = FData + FBegin;
    if (len > FMaxLine) [[unlikely]] {
        // Refused, but passed over: the next call goes on with the line after it.
        FBegin += len + brk;
        FConsumed += static_cast<std::int64_t>(len + brk);
        ++FLineNo;
        FLastEnded = brk != 0;
        throw EInOutError("Line too long to read");
    }
    Line = std::string_view(start, len);
    FLastEnded = brk != 0;
    FBegin += len + brk;
    FConsumed += static_cast<std::int64_t>(len + brk);
    ++FLineNo;
    return true;
}

bool LineReader::SkipRefusedLine() {
    std::size_t len = 0, brk = 0;
    if (FBegin == FEnd || !LineAt(len, brk)) {
        // All that is buffered still belongs to the refused line.
        FConsumed += static_cast<std::int64_t>(FEnd - FBegin);
        FBegin = FEnd;
        if (FEof) FSkipRefused = false;
        return false;
    }
    FBegin += len + brk;
    FConsumed += static_cast<std::int64_t>(len + brk);
    FSkipRefused = false;
    return true;
}

bool LineReader::NextLine(std::string_view& Line) {
    for (;;) {
        if (FSkipRefused && !SkipRefusedLine()) [[unlikely]] {
            if (FEof) break;
            Fill();
            continue;
        }
        if (FindLine(Line)) return true;
        if (FEof) break;
        Fill();
    }
    Line = {};
    FLastEnded = false;
    return false;
}

bool LineReader::AtEndAfterFill() {
    while (FBegin == FEnd && !FEof) Fill();
    return FBegin == FEnd;
}

}  // namespace qel
