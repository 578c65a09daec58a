// The five group queries of the ring/search cross-check and an SD loader, shared by the
// reference test and the benchmark.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/platform.h>
#include <qel/textfile.h>

namespace qel::test {

// A query: its molfile in tests/data/rings, whether bond types are compared, and the template
// atoms that must sit at a chain end (Attrib abTerminal + abChain; structures then need
// CalcAttributes). Other template atoms carry no attribute constraint.
struct GroupQuery {
    const char* name;
    const char* file;
    bool bonds;
    std::vector<std::int32_t> chainEnds;
};

inline const std::vector<GroupQuery>& GroupQueries() {
    static const std::vector<GroupQuery> queries = {
        {"benzene", "benzene.mol", true, {}},
        {"carbonyl", "carbonyl.mol", true, {}},
        {"hydroxyl", "hydroxyl.mol", true, {2}},
        {"carboxylic_acid", "carboxylic_acid.mol", true, {3}},
        {"pyridine", "pyridine.mol", true, {}},
    };
    return queries;
}

inline std::unique_ptr<TCTab> LoadGroupQuery(const GroupQuery& q, const std::string& dir) {
    auto t = std::make_unique<TCTab>();
    auto f = TextFile::OpenRead(dir + "/" + q.file);
    if (!t->ReadFromMDLMolFile(f)) return nullptr;
    t->ClearAttributes();
    for (std::int32_t a : q.chainEnds) t->SetAttrib(a, abTerminal | abChain);
    return t;
}

// One record of an SD file: its 1-based number and its table (null when the reader refused
// it, e.g. more than 63 atoms).
struct LoadedRecord {
    std::int32_t index = 0;
    std::unique_ptr<TCTab> mol;
};

// Reads every record of an SD file.
inline std::vector<LoadedRecord> LoadSD(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SDFileReader reader(in);
    std::vector<LoadedRecord> records;
    for (;;) {
        LoadedRecord r;
        auto mol = std::make_unique<TCTab>();
        qel::SDRecord rec;
        if (!reader.ReadNext(*mol, rec)) break;
        r.index = static_cast<std::int32_t>(rec.Index);
        if (rec.Good) r.mol = std::move(mol);
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace qel::test
