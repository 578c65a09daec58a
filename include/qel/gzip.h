// gzip-compressed text as standard streams: a reader that inflates while it is read (memory
// independent of the input's length) and a writer that deflates while it is written. The
// readers of structure files take them like any other std::istream.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace qel {

// True when Head begins with the two gzip magic bytes (1f 8b).
bool IsGzipHead(std::string_view Head) noexcept;
// True when a file name ends in ".gz" (any case).
bool IsGzipName(std::string_view Path) noexcept;
// The name without a final ".gz" (the name itself when it has none): "x.smi.gz" -> "x.smi".
std::string_view WithoutGzipName(std::string_view Path) noexcept;

// Inflates the gzip data of a source stream; several members one after another (what `cat
// a.gz b.gz` gives) read as one text. Corrupt or truncated data ends the text early: Error()
// then says why, and the bytes before the fault have been handed out.
class GzipInputBuf : public std::streambuf {
  public:
    explicit GzipInputBuf(std::streambuf& Source);
    ~GzipInputBuf() override;
    GzipInputBuf(const GzipInputBuf&) = delete;
    GzipInputBuf& operator=(const GzipInputBuf&) = delete;

    // Why the text ended before the data did ("" while it is sound).
    const std::string& Error() const noexcept { return FError; }
    // Compressed bytes taken from the source so far.
    std::int64_t CompressedRead() const noexcept { return FCompressedRead; }

  protected:
    int_type underflow() override;

  private:
    struct State;
    std::unique_ptr<State> FState;
    std::streambuf& FSource;
    std::string FError;
    std::int64_t FCompressedRead = 0;
};

// A std::istream over GzipInputBuf.
class GzipIStream : public std::istream {
  public:
    explicit GzipIStream(std::streambuf& Source) : std::istream(nullptr), FBuf(Source) {
        rdbuf(&FBuf);
    }
    const std::string& Error() const noexcept { return FBuf.Error(); }
    std::int64_t CompressedRead() const noexcept { return FBuf.CompressedRead(); }

  private:
    GzipInputBuf FBuf;
};

// Deflates what is written into one gzip member on a destination stream. Finish() writes the
// member's end; a writer destroyed without Finish() finishes quietly.
class GzipOutputBuf : public std::streambuf {
  public:
    explicit GzipOutputBuf(std::streambuf& Destination, int Level = 6);
    ~GzipOutputBuf() override;
    GzipOutputBuf(const GzipOutputBuf&) = delete;
    GzipOutputBuf& operator=(const GzipOutputBuf&) = delete;

    // Compresses the rest and writes the gzip trailer; false when the destination refused a
    // byte (now or before).
    bool Finish();

  protected:
    int_type overflow(int_type Ch) override;
    int sync() override;

  private:
    bool Deflate(int Flush);
    struct State;
    std::unique_ptr<State> FState;
    std::streambuf& FDest;
    bool FFailed = false;
    bool FFinished = false;
};

// A std::ostream over GzipOutputBuf.
class GzipOStream : public std::ostream {
  public:
    explicit GzipOStream(std::streambuf& Destination) : std::ostream(nullptr), FBuf(Destination) {
        rdbuf(&FBuf);
    }
    bool Finish() { return FBuf.Finish(); }

  private:
    GzipOutputBuf FBuf;
};

}  // namespace qel
