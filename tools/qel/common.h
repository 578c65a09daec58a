// Conventions shared by the subcommands of the qel tool: input from a file or "-" (stdin),
// results on stdout, messages on stderr prefixed with "qel: ".
#pragma once

#include <qel/gzip.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace qel::tool {

// Prints "qel: <message>" on stderr.
void Error(const std::string& message);
void Warning(const std::string& message);

// An input named on the command line: a file path, or "-" for standard input. gzip-compressed
// input (a name ending in ".gz", or content that begins with the gzip magic bytes) is inflated
// while it is read.
class Input {
  public:
    // Opens the input; on failure Ok() is false and an error has been printed.
    explicit Input(const std::string& name, bool binary = true);
    ~Input();
    bool Ok() const noexcept { return FStream != nullptr; }
    std::istream& Stream() { return *FStream; }
    const std::string& Name() const noexcept { return FName; }
    bool IsStdin() const noexcept { return FName == "-"; }
    // Size in bytes of a regular file (compressed, for gzip input), or -1 (stdin, pipes).
    long long Size() const noexcept { return FSize; }
    // Bytes of the file consumed when Read bytes of its text have been read (the compressed
    // bytes taken so far, for gzip input).
    long long Consumed(long long Read) const noexcept;
    // True (the reason printed as "NAME: reason") when gzip input turned out corrupt or
    // truncated: the text read ended early.
    bool ReportFault() const;

  private:
    std::string FName;
    std::unique_ptr<std::ifstream> FFile;
    std::unique_ptr<GzipIStream> FGzip;
    std::istream* FStream = nullptr;
    long long FSize = -1;
};

// The file a subcommand writes its results into, in standard output's place while it is open
// (PrintOut and std::cout write into it, from any thread through the ordered output): gzip-
// compressed when its name ends in ".gz"; "-" is standard output itself.
class OutputFile {
  public:
    // Opens the file; on failure Ok() is false and an error has been printed.
    explicit OutputFile(const std::string& Name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    bool Ok() const noexcept { return FOk; }
    // Writes the rest (the gzip trailer), closes the file and gives standard output back; false
    // (the reason printed) when a byte could not be written.
    bool Close();

  private:
    std::string FName;
    std::unique_ptr<std::ofstream> FFile;
    std::unique_ptr<GzipOStream> FGzip;
    std::streambuf* FSaved = nullptr;
    bool FOk = false;
    bool FClosed = false;
};

// A check for a whole-number option of at least Min: "--record: must be a whole number of at
// least 1, not '0'" (exit 2 through the parser).
CLI::Validator AtLeast(long long Min);

// True when file descriptor 2 (stderr) or 1 (stdout) is a terminal.
bool StderrIsTerminal() noexcept;
bool StdoutIsTerminal() noexcept;

}  // namespace qel::tool
