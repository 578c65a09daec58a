// Substructure queries as chemists write them: SMARTS patterns, and structures searched with
// bond orders compared and aromatic rings matched whatever Kekule form they were drawn in.
#pragma once

#include <qel/ctab.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

namespace detail {
struct QueryPattern;
struct SearchTargetData;
}  // namespace detail

// A SMARTS text that cannot be read: the reason, and the 1-based column of the character where
// reading stopped (what() reads "column 5: ...").
class QueryError : public std::invalid_argument {
  public:
    QueryError(const std::string& Reason, std::int32_t Column);
    std::int32_t Column() const noexcept { return FColumn; }
    const std::string& Reason() const noexcept { return FReason; }

  private:
    std::string FReason;
    std::int32_t FColumn;
};

// A structure prepared for matching: its aromatic atoms and bonds, ring facts, hydrogen counts
// and degrees, computed once and shared by every query matched against it. Hydrogen atoms
// bonded to one heavy atom (no charge, no isotope) count as that atom's hydrogens, not as atoms.
class SearchTarget {
  public:
    explicit SearchTarget(const TCTab& Tab);
    ~SearchTarget();
    SearchTarget(SearchTarget&&) noexcept;
    SearchTarget& operator=(SearchTarget&&) noexcept;
    const detail::SearchTargetData& Data() const noexcept { return *FData; }

  private:
    std::unique_ptr<detail::SearchTargetData> FData;
};

// A substructure query. Matches are one-to-one (no structure atom serves two query atoms); a
// query of several dot-separated pieces needs every piece, each on its own atoms.
class Query {
  public:
    // A SMARTS pattern. Throws QueryError for syntax that is wrong or not supported.
    static Query FromSmarts(std::string_view Text);
    // The structure as a query: each atom matches its element (and its charge and isotope when
    // set), each bond its order, aromatic bonds (perceived) any aromatic bond. Hydrogen atoms
    // bonded to one heavy atom are left out (they constrain nothing).
    static Query FromStructure(const TCTab& Tab);

    // Atoms of the query (for FromStructure: the table's atoms, left-out hydrogens included).
    std::int32_t AtomCount() const noexcept;
    const std::string& Text() const noexcept;  // the SMARTS text (FromStructure: empty)

    bool Matches(const SearchTarget& Target) const;
    bool Matches(const TCTab& Tab) const { return Matches(SearchTarget(Tab)); }
    // The first match: Atoms[q] is the table atom (1-based) of query atom q (0-based), or 0 for
    // a left-out hydrogen. Empty when the query does not occur.
    std::vector<std::int32_t> FirstMatch(const SearchTarget& Target) const;

  private:
    std::shared_ptr<const detail::QueryPattern> FPattern;
};

}  // namespace qel
