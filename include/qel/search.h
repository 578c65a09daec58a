// Substructure queries as chemists write them: SMARTS patterns, and structures searched with
// bond orders compared and aromatic rings matched whatever Kekule form they were drawn in.
#pragma once

#include <qel/ctab.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel {

class Molecule;  // <qel/molecule.h>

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
    // A Molecule of any size, with the aromaticity of PerceiveAromaticity(const Molecule&). Atoms
    // are numbered from 1 in the matches (Molecule atom a is a + 1).
    explicit SearchTarget(const Molecule& Mol);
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

namespace qel {

// Circular fingerprints (ECFP, Rogers and Hahn): each heavy atom starts from a hash of its
// invariants (heavy neighbours, heavy-atom valence, atomic number, mass number, charge,
// hydrogens, ring membership), then takes in its neighbours' identifiers with the bond orders
// (aromatic bonds as their own order) once per radius step; every identifier met is folded
// into Bits bits.
struct FingerprintParams {
    std::int32_t Radius = 2;   // ECFP4
    std::int32_t Bits = 2048;  // 1..65536
};

struct Fingerprint {
    std::int32_t Bits = 0;
    std::vector<std::uint64_t> Words;                             // bit i: Words[i / 64] bit i % 64
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Counts;  // folded bit, times met (sorted)
    std::int32_t Count() const noexcept;                          // bits set
};

Fingerprint CircularFingerprint(const SearchTarget& Target, const FingerprintParams& Params = {});
// Tanimoto similarity of two fingerprints of the same size: shared bits over bits in either;
// 0 for two empty ones. Throws std::invalid_argument for sizes that differ.
double Tanimoto(const Fingerprint& A, const Fingerprint& B);

}  // namespace qel

namespace qel {

// The FPS text format of fingerprint files: "#FPS1", header lines "#num_bits=N",
// "#type=...", then one line per fingerprint: hex digits (bit i is bit i % 8 of byte i / 8,
// bytes in order), a tab and the record's id.
std::string FingerprintHex(const Fingerprint& Fp);
// False for text that is not a fingerprint of Bits bits.
bool ParseFingerprintHex(std::string_view Hex, std::int32_t Bits, Fingerprint& Fp);

class FpsReader {
  public:
    explicit FpsReader(std::istream& In);
    // The next fingerprint and its id; false at the end or at a bad line (Error() then tells).
    bool Next(Fingerprint& Fp, std::string& Id);
    std::int32_t Bits() const noexcept { return FBits; }
    // The radius a qel-ECFP type line names (-1: no such line).
    std::int32_t Radius() const noexcept { return FRadius; }
    const std::string& Type() const noexcept { return FType; }
    const std::string& Error() const noexcept { return FError; }  // empty unless a line was bad
    std::int64_t Line() const noexcept { return FLine; }

  private:
    std::istream& FIn;
    std::int32_t FBits = 2048;
    std::int32_t FRadius = -1;
    std::string FType, FError;
    std::int64_t FLine = 0;
    bool FHeader = true;
};

}  // namespace qel
