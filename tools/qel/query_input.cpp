/*
 * Turns a query argument into a structure. An existing path, or "-", is read as a structure file,
 * and only its first record is used. Any other text is parsed as SMILES. A SMILES error is
 * reported with its 1-based column and gives ExitUsage.
 */
#include "query_input.h"

#include <qel/molecule_io.h>
#include <qel/smiles.h>

#include <filesystem>

#include "command.h"
#include "common.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

bool IsFile(const std::string& Text) {
    std::error_code ec;
    // Uses the error_code overload, so a path that cannot be checked counts as absent instead of
    // throwing.
    return Text == "-" || std::filesystem::exists(Text, ec);
}

void NoQuery(const std::string& Text, const SmilesError& Err, int& Code) {
    Error("the query '" + Text + "' is no file, nor SMILES (column " +
          std::to_string(Err.Position + 1) + ": " + Err.Message + ")");
    Code = ExitUsage;
}

}  // namespace

bool ReadQueryMolecule(const std::string& Text, Molecule& Query, int& Code) {
    if (IsFile(Text)) {
        // Set before reading, so any failure from here on reports ExitBadInput.
        Code = ExitBadInput;
        bool got = false, stop = false;
        StructureReadOptions read;
        read.Model = RecordModel::Molecule;
        read.Quiet = true;
        read.Stop = &stop;
        // A bad first record stops reading, and got stays false.
        read.OnBadRecord = [&](std::int64_t, const std::string&) { stop = true; };
        const StructureReadResult result =
            ForEachStructure(Text, read, [&](const StructureRecord& r) {
                Query = *r.Mol;
                // Setting stop ends reading after the first good record.
                got = stop = true;
            });
        if (result.Opened && result.Records == 0)
            Error(Text +
                  ": not a structure file (molfile, SD file, clear-text table or SMILES "
                  "file)");
        return got;
    }
    SmilesError err;
    if (ReadSmiles(Text, Query, &err)) return true;
    NoQuery(Text, err, Code);
    return false;
}

bool ReadQueryStructure(const std::string& Text, TCTab& Query, int& Code) {
    if (IsFile(Text)) {
        Code = ExitBadInput;
        return ReadFirstStructure(Text, Query);
    }
    SmilesError err;
    if (ReadSmiles(Text, Query, &err)) return true;
    NoQuery(Text, err, Code);
    return false;
}

}  // namespace qel::tool
