// Fuzz target: the SMARTS reader, and every pattern it accepts matched against a few
// structures (rings, charges, metals, explicit hydrogens) and against its own text read as SMILES.
#include <qel/search.h>
#include <qel/smiles.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace {

const std::vector<std::unique_ptr<qel::SearchTarget>>& Targets() {
    static const auto targets = [] {
        std::vector<std::unique_ptr<qel::SearchTarget>> out;
        for (const char* smiles :
             {"OC(=O)c1ccc2[nH]ccc2c1", "C[N+](C)(C)CC([O-])=O.[Na+]", "C12CC3CC(C1)CC(C2)C3",
              "[2H]C([H])([H])C#N", "c1ccccc1-c1ccncc1"}) {
            qel::TCTab tab;
            if (qel::ReadSmiles(smiles, tab))
                out.push_back(std::make_unique<qel::SearchTarget>(tab));
        }
        return out;
    }();
    return targets;
}

void Check(const qel::Query& q, const qel::SearchTarget& t) {
    const bool hit = q.Matches(t);
    const std::vector<std::int32_t> atoms = q.FirstMatch(t);
    if (hit != !atoms.empty()) __builtin_trap();
    std::set<std::int32_t> seen;
    for (const std::int32_t a : atoms)
        if (a != 0 && !seen.insert(a).second)
            __builtin_trap();  // one structure atom per query atom
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::Query q;
    try {
        q = qel::Query::FromSmarts(text);
    } catch (const qel::QueryError& e) {
        if (e.Column() < 1 || static_cast<std::size_t>(e.Column()) > text.size() + 1)
            __builtin_trap();
        return 0;
    }
    if (q.AtomCount() < 1) __builtin_trap();
    for (const auto& t : Targets()) Check(q, *t);
    qel::TCTab own;
    if (qel::ReadSmiles(text, own)) {
        const qel::SearchTarget t(own);
        Check(q, t);
        Check(qel::Query::FromStructure(own), t);
        if (!qel::Query::FromStructure(own).Matches(t))
            __builtin_trap();  // a structure holds itself
    }
    return 0;
}
