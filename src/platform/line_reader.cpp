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
    : kind_(Source::IStream),
      in_(&In),
      buf_(std::max<std::size_t>(BufferSize, 16)),
      maxLine_(MaxLineLength) {
    data_ = buf_.data();
    // A stream that failed to open (or broke) is an error; one already read to its end is
    // simply empty.
    if (In.bad() || (In.fail() && !In.eof())) throw EInOutError("Stream not readable");
}

LineReader::LineReader(TStream& In, std::size_t BufferSize, std::size_t MaxLineLength)
    : kind_(Source::Stream),
      stream_(&In),
      buf_(std::max<std::size_t>(BufferSize, 16)),
      maxLine_(MaxLineLength) {
    data_ = buf_.data();
    streamStart_ = In.Position();
}

LineReader::LineReader(std::string_view Text) noexcept
    : kind_(Source::Memory),
      maxLine_(static_cast<std::size_t>(-1)),
      data_(Text.data()),
      end_(Text.size()),
      eof_(true) {}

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
    kind_ = Other.kind_;
    in_ = Other.in_;
    stream_ = Other.stream_;
    streamStart_ = Other.streamStart_;
    const bool buffered = Other.kind_ != Source::Memory;
    buf_ = std::move(Other.buf_);
    maxLine_ = Other.maxLine_;
    skipRefused_ = Other.skipRefused_;
    data_ = buffered ? buf_.data() : Other.data_;
    begin_ = Other.begin_;
    end_ = Other.end_;
    eof_ = Other.eof_;
    lastEnded_ = Other.lastEnded_;
    lineNo_ = Other.lineNo_;
    consumed_ = Other.consumed_;
    Other.kind_ = Source::None;
    Other.in_ = nullptr;
    Other.stream_ = nullptr;
    Other.data_ = nullptr;
    Other.begin_ = Other.end_ = 0;
    Other.eof_ = true;
    return *this;
}

void LineReader::SyncStream() {
    if (kind_ == Source::Stream && stream_ != nullptr) {
        stream_->Seek(streamStart_ + consumed_, soBeginning);
    }
}

std::size_t LineReader::Fill() {
    if (eof_ || kind_ == Source::Memory || kind_ == Source::None) {
        eof_ = true;
        return 0;
    }
    // Move the unconsumed rest to the front; grow when a single line fills the buffer.
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size()) {
        // The buffer holds one unfinished line only (FindLine found no break in it, or a CR
        // at its end that may start a CR LF).
        const std::size_t partial = end_ - (buf_[end_ - 1] == '\r' ? 1 : 0);
        if (partial > maxLine_) {
            // Refused; what is read of it is dropped and the rest is passed over as it comes.
            consumed_ += static_cast<std::int64_t>(end_);
            end_ = 0;
            ++lineNo_;
            lastEnded_ = true;
            skipRefused_ = true;
            throw EInOutError("Line too long to read");
        }
        try {
            buf_.resize(buf_.size() * 2);
        } catch (const std::bad_alloc&) {
            throw EInOutError("Line too long to read");
        }
    }
    data_ = buf_.data();
    const std::size_t room = buf_.size() - end_;
    std::size_t got = 0;
    if (kind_ == Source::IStream) {
        try {
            in_->read(buf_.data() + end_, static_cast<std::streamsize>(room));
        } catch (const std::ios_base::failure&) {
            // A stream with exceptions switched on throws at its end too.
            if (in_->bad() || !in_->eof()) throw EInOutError("Read error");
        }
        got = static_cast<std::size_t>(in_->gcount());
        if (in_->bad()) throw EInOutError("Read error");
        if (got < room) eof_ = true;
    } else {
        const std::int64_t n = stream_->Read(buf_.data() + end_, static_cast<std::int64_t>(room));
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (got == 0) eof_ = true;
    }
    end_ += got;
    return got;
}

// The line at begin_ (which must hold input): its length and the length of its break, 0 for a
// last line without one. False when the buffer does not hold the whole line yet.
[[gnu::always_inline]] inline bool LineReader::LineAt(std::size_t& Len,
                                                      std::size_t& Brk) const noexcept {
    const char* start = data_ + begin_;
    const std::size_t avail = end_ - begin_;
    Len = FindLineBreak(start, avail);
    if (Len < avail && start[Len] == '\n') {
        Brk = 1;
    } else if (Len < avail) {  // CR, alone or before LF
        if (Len + 1 < avail) {
            Brk = start[Len + 1] == '\n' ? 2 : 1;
        } else if (eof_) {
            Brk = 1;
        } else {
            return false;  // a CR at the end of the buffer: LF may follow
        }
    } else if (eof_) {
        Brk = 0;
    } else {
        return false;
    }
    return true;
}

// Finds a complete line in [begin_, end_); at the end of the input the rest is a line too.
[[gnu::always_inline]] inline bool LineReader::FindLine(std::string_view& Line) {
    std::size_t len = 0, brk = 0;
    if (begin_ == end_ || !LineAt(len, brk)) return false;
    const char* start = data_ + begin_;
    if (len > maxLine_) [[unlikely]] {
        // Refused, but passed over: the next call goes on with the line after it.
        begin_ += len + brk;
        consumed_ += static_cast<std::int64_t>(len + brk);
        ++lineNo_;
        lastEnded_ = brk != 0;
        throw EInOutError("Line too long to read");
    }
    Line = std::string_view(start, len);
    lastEnded_ = brk != 0;
    begin_ += len + brk;
    consumed_ += static_cast<std::int64_t>(len + brk);
    ++lineNo_;
    return true;
}

bool LineReader::SkipRefusedLine() {
    std::size_t len = 0, brk = 0;
    if (begin_ == end_ || !LineAt(len, brk)) {
        // All that is buffered still belongs to the refused line.
        consumed_ += static_cast<std::int64_t>(end_ - begin_);
        begin_ = end_;
        if (eof_) skipRefused_ = false;
        return false;
    }
    begin_ += len + brk;
    consumed_ += static_cast<std::int64_t>(len + brk);
    skipRefused_ = false;
    return true;
}

bool LineReader::NextLine(std::string_view& Line) {
    for (;;) {
        if (skipRefused_ && !SkipRefusedLine()) [[unlikely]] {
            if (eof_) break;
            Fill();
            continue;
        }
        if (FindLine(Line)) return true;
        if (eof_) break;
        Fill();
    }
    Line = {};
    lastEnded_ = false;
    return false;
}

bool LineReader::AtEndAfterFill() {
    while (begin_ == end_ && !eof_) Fill();
    return begin_ == end_;
}

}  // namespace qel
