/*
 * Builds substructure queries and tests structures against them. MakeQuery first treats the text
 * as a path, and when such a file exists its first record becomes the query; otherwise the text is
 * tried as SMILES, then as SMARTS. ContainsQuery takes the query's first match over the
 * structure's search target; the table overload converts the table to a Molecule first.
 */
#include "query_match.h"

#include <qel/io.h>
#include <qel/molecule_io.h>

#include <filesystem>

namespace qel::view {

bool ContainsQuery(const Molecule& Structure, const qel::Query& Query, std::vector<int>* Atoms) {
    const std::vector<std::int32_t> match = Query.FirstMatch(SearchTarget(Structure));
    // When nothing matches, Atoms is left untouched.
    if (!match.empty() && Atoms != nullptr) {
        Atoms->clear();
        // Entries of zero or less are dropped, so Atoms may be shorter than the match.
        for (const std::int32_t a : match)
            if (a > 0) Atoms->push_back(a);
    }
    return !match.empty();
}

bool ContainsQuery(const TCTab& Structure, const qel::Query& Query, std::vector<int>* Atoms) {
    Molecule mol;
    FromCTab(Structure, mol);
    return ContainsQuery(mol, Query, Atoms);
}

namespace {

// The first record of a structure file as a Molecule; false with Error set when there is none.
bool ReadFirstMolecule(const std::string& Path, Molecule& Mol, std::string& Error) {
    try {
        StructureReader reader = StructureReader::Open(Path);
        SDRecord rec;
        if (!reader.ReadNext(Mol, rec)) {
            Error = "not a structure file of a known kind";
            return false;
        }
        if (!rec.Good) {
            Error = "record 1";
            if (rec.ProblemLine > 0) Error += " (line " + std::to_string(rec.ProblemLine) + ")";
            Error += ": " + rec.Problem;
            return false;
        }
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    // A record that reads cleanly but has no atoms is still refused.
    if (Mol.AtomCount() == 0) {
        Error = "no atoms";
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const qel::Query> MakeQuery(const std::string& Text, std::string& Error) {
    Molecule mol;
    std::error_code ec;
    // The error_code keeps exists from throwing; text it cannot check falls through to SMILES.
    if (std::filesystem::exists(Text, ec)) {
        if (!ReadFirstMolecule(Text, mol, Error)) return nullptr;
        return std::make_shared<const qel::Query>(qel::Query::FromStructure(mol));
    }
    // Empty text skips SMILES and reaches the SMARTS parser, whose error becomes the message.
    if (!Text.empty() && ReadSmiles(Text, mol))
        return std::make_shared<const qel::Query>(qel::Query::FromStructure(mol));
    try {
        return std::make_shared<const qel::Query>(qel::Query::FromSmarts(Text));
    } catch (const QueryError& e) {
        Error = "no file, nor SMILES, nor SMARTS (" + std::string(e.what()) + ")";
        return nullptr;
    }
}

}  // namespace qel::view
