// Conventions shared by the subcommands of the qel tool: input from a file or "-" (stdin),
// results on stdout, messages on stderr prefixed with "qel: ".
#pragma once

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace qel::tool {

// Prints "qel: <message>" on stderr.
void Error(const std::string& message);
void Warning(const std::string& message);

// An input named on the command line: a file path, or "-" for standard input.
class Input {
public:
    // Opens the input; on failure Ok() is false and an error has been printed.
    explicit Input(const std::string& name, bool binary = true);
    bool Ok() const noexcept { return FStream != nullptr; }
    std::istream& Stream() { return *FStream; }
    const std::string& Name() const noexcept { return FName; }
    bool IsStdin() const noexcept { return FName == "-"; }
    // Size in bytes of a regular file, or -1 (stdin, pipes).
    long long Size() const noexcept { return FSize; }

private:
    std::string FName;
    std::unique_ptr<std::ifstream> FFile;
    std::istream* FStream = nullptr;
    long long FSize = -1;
};

// A check for a whole-number option of at least Min: "--record: must be a whole number of at
// least 1, not '0'" (exit 2 through the parser).
CLI::Validator AtLeast(long long Min);

// True when file descriptor 2 (stderr) or 1 (stdout) is a terminal.
bool StderrIsTerminal() noexcept;
bool StdoutIsTerminal() noexcept;

}  // namespace qel::tool
