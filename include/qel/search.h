// Substructure queries as chemists write them: SMARTS patterns, and structures searched with
// bond orders compared and aromatic rings matched whatever Kekule form they were drawn in.
#pragma once

#include <qel/ctab.h>

#include <array>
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

// A substructure screen: 1024 bits of features (element counts, atoms' elements with their
// numbers of neighbours, paths of up to seven atoms with their elements and bond kinds) such that
// every bit of a query's screen is set in the screen of every structure that contains the query.
// A structure whose screen lacks a bit of the query's cannot match and need not be searched.
struct ScreenFingerprint {
    static constexpr std::int32_t Bits = 1024;
    std::array<std::uint64_t, Bits / 64> Words{};
    // True when every bit of Query is set here (the structure may contain the query).
    bool Covers(const ScreenFingerprint& Query) const noexcept {
        for (std::size_t w = 0; w < Words.size(); ++w)
            if ((Query.Words[w] & ~Words[w]) != 0) return false;
        return true;
    }
    std::int32_t Count() const noexcept;  // bits set
};

// How much a screen holds: the atom features alone (element counts and (element, neighbours)
// pairs, made in one pass over the atoms), or the paths as well (more selective, slower to make).
// A structure's screen covers a query's screen of the same depth only.
enum class ScreenDepth { Atoms, Paths };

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

// What a SearchTarget holds beyond what every query asks.
struct SearchTargetParams {
    // The configuration of the structure's stereocentres and double bonds (PerceiveStereo), for
    // chiral matching (MatchParams::Chiral). A Molecule only: the table keeps no configuration.
    bool Stereo = false;
};

// A structure prepared for matching: its aromatic atoms and bonds, ring facts, hydrogen counts
// and degrees, computed once and shared by every query matched against it. Hydrogen atoms
// bonded to one heavy atom (no charge, no isotope) count as that atom's hydrogens, not as atoms.
class SearchTarget {
  public:
    explicit SearchTarget(const TCTab& Tab);
    // A Molecule of any size, with the aromaticity of PerceiveAromaticity(const Molecule&). Atoms
    // are numbered from 1 in the matches (Molecule atom a is a + 1).
    explicit SearchTarget(const Molecule& Mol, const SearchTargetParams& Params = {});
    // The structure's screen (computed on each call).
    ScreenFingerprint Screen(ScreenDepth Depth = ScreenDepth::Paths) const;
    ~SearchTarget();
    SearchTarget(SearchTarget&&) noexcept;
    SearchTarget& operator=(SearchTarget&&) noexcept;
    const detail::SearchTargetData& Data() const noexcept { return *FData; }

  private:
    std::unique_ptr<detail::SearchTargetData> FData;
};

// The atom features of a structure's screen made from the table alone, before (and instead
// of) preparing it: the same bits as SearchTarget(Tab).Screen(ScreenDepth::Atoms), at a fraction
// of the cost, so that a search can skip a structure without perceiving its rings.
ScreenFingerprint AtomScreen(const TCTab& Tab);
// The same for a Molecule of any size (the bits of SearchTarget(Mol).Screen(ScreenDepth::Atoms)).
ScreenFingerprint AtomScreen(const Molecule& Mol);

// How a query is matched.
struct MatchParams {
    // Stereocentres and double bonds whose configuration a structure query states match only
    // structure atoms and bonds of the same configuration, compared through the match (the
    // structure's stated and perceived configuration: unspecified ones match no stated one).
    // The target must be made with SearchTargetParams::Stereo.
    bool Chiral = false;
    // AllMatches: one match for each set of structure atoms (false: every mapping).
    bool Unique = true;
    std::int64_t MaxMatches = 1000;  // AllMatches: at most this many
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
    // The same for a Molecule of any size. Its stated tetrahedral centres and double-bond
    // geometries (PerceiveStereo, specified ones) are kept for chiral matching.
    static Query FromStructure(const Molecule& Mol);

    // Atoms of the query (for FromStructure: the table's atoms, left-out hydrogens included).
    std::int32_t AtomCount() const noexcept;
    const std::string& Text() const noexcept;  // the SMARTS text (FromStructure: empty)

    // True when the query states a tetrahedral or double-bond configuration.
    bool HasStereo() const noexcept;
    // True for a SMARTS pattern with atom chirality ('@', '@@'): it is read, and not compared
    // (a chiral match of such a pattern compares nothing).
    bool HasUncomparedChirality() const noexcept;

    // Throw std::invalid_argument for a chiral match of a query that HasStereo on a target made
    // without SearchTargetParams::Stereo.
    bool Matches(const SearchTarget& Target, const MatchParams& Params = {}) const;
    bool Matches(const TCTab& Tab) const { return Matches(SearchTarget(Tab)); }
    // The first match: Atoms[q] is the table atom (1-based) of query atom q (0-based), or 0 for
    // a left-out hydrogen. Empty when the query does not occur.
    std::vector<std::int32_t> FirstMatch(const SearchTarget& Target,
                                         const MatchParams& Params = {}) const;
    // Every match (as FirstMatch numbers it), in the order the search meets them, at most
    // Params.MaxMatches; with Params.Unique one for each set of structure atoms.
    std::vector<std::vector<std::int32_t>> AllMatches(const SearchTarget& Target,
                                                      const MatchParams& Params = {}) const;

    // The query's screen: the features every structure containing it has (only atoms of one
    // element and bonds of one kind take part; atoms and bonds left open are skipped).
    ScreenFingerprint Screen(ScreenDepth Depth = ScreenDepth::Paths) const;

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
// Tanimoto similarity of the count forms: the sum over bits of the smaller count over the sum
// of the larger; 0 for two empty ones. Throws std::invalid_argument for sizes that differ.
double CountTanimoto(const Fingerprint& A, const Fingerprint& B);

// Many fingerprints of one size in one flat array of 64-bit words (WordsPer() words each), with
// their bit counts and ids, for searching.
class FingerprintSet {
  public:
    explicit FingerprintSet(std::int32_t Bits = 2048);  // Bits in 1..65536
    std::int32_t Bits() const noexcept { return FBits; }
    std::int32_t WordsPer() const noexcept { return FWordsPer; }
    std::int64_t Size() const noexcept { return static_cast<std::int64_t>(FPopcounts.size()); }
    // Throws std::invalid_argument for a fingerprint of another size.
    void Add(const Fingerprint& Fp, std::string_view Id);
    const std::uint64_t* Words(std::int64_t I) const noexcept {
        return FWords.data() + I * FWordsPer;
    }
    std::int32_t Popcount(std::int64_t I) const noexcept { return FPopcounts[I]; }
    std::string_view Id(std::int64_t I) const noexcept {
        return std::string_view(FIds).substr(FIdStart[I], FIdStart[I + 1] - FIdStart[I]);
    }
    const std::vector<std::uint64_t>& AllWords() const noexcept { return FWords; }
    void Reserve(std::int64_t N);
    // Appends a fingerprint of Bits bits from its FPS hex digits; false (nothing added) for text
    // that is not one.
    bool AddHex(std::string_view Hex, std::string_view Id);

  private:
    std::int32_t FBits, FWordsPer;
    std::vector<std::uint64_t> FWords;
    std::vector<std::int32_t> FPopcounts;
    std::string FIds;
    std::vector<std::size_t> FIdStart{0};
};

struct SimilarityParams {
    std::int64_t Top = 10;     // at most this many hits
    double Min = 0.0;          // lowest similarity kept
    std::int32_t Threads = 1;  // 0: every core
};

struct SimilarityHit {
    std::int64_t Index = 0;  // in the set, from 0
    double Similarity = 0;
};

// The fingerprints of Set most similar to Query (Tanimoto), best first, ties in set order.
// Fingerprints whose bit count alone rules out reaching Min or the current Top are not read.
// Throws std::invalid_argument for a query of another size.
std::vector<SimilarityHit> SimilaritySearch(const Fingerprint& Query, const FingerprintSet& Set,
                                            const SimilarityParams& Params = {});

}  // namespace qel

namespace qel {

// The FPS text format of fingerprint files: "#FPS1", header lines "#num_bits=N",
// "#type=...", then one line per fingerprint: hex digits (bit i is bit i % 8 of byte i / 8,
// bytes in order), a tab and the record's id.
std::string FingerprintHex(const Fingerprint& Fp);
// False for text that is not a fingerprint of Bits bits.
bool ParseFingerprintHex(std::string_view Hex, std::int32_t Bits, Fingerprint& Fp);

// What an FPS text says about itself, and where reading it stopped.
struct FpsReadResult {
    std::int32_t Radius = -1;  // the radius a qel-ECFP type line names (-1: no such line)
    std::string Type;          // the type line's text
    std::string Error;         // empty unless a line was bad
    std::int64_t Line = 0;     // the bad line
};

// Reads a whole FPS text into a new set (of the size its num_bits line gives, else 2048 bits);
// the good fingerprints before a bad line are kept.
FingerprintSet ReadFps(std::string_view Text, FpsReadResult& Result);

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
