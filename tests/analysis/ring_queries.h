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
struct SDRecord {
    std::int32_t index = 0;
    std::unique_ptr<TCTab> mol;
};

// Reads every record, each framed at its "$$$$" line and read on its own.
inline std::vector<SDRecord> LoadSD(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<SDRecord> records;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\n$$$$", pos);
        end = end == std::string::npos ? text.size() : text.find('\n', end + 1);
        if (end == std::string::npos) end = text.size();
        const std::string_view block(text.data() + pos, end - pos);
        pos = end + 1;
        if (block.find_first_not_of(" \r\n\t") == std::string_view::npos) continue;
        SDRecord r;
        r.index = static_cast<std::int32_t>(records.size()) + 1;
        auto mol = std::make_unique<TCTab>();
        TPropRec props;
        try {
            auto f = TextFile::FromText(block);
            if (mol->ReadFromMDLSDFile(f, &props)) r.mol = std::move(mol);
        } catch (const Exception&) {
        }
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace qel::test
