// The SMARTS reader: chains, branches, ring closures and dot-separated pieces; bracket atoms
// with ! & , ; over primitives; bond expressions; recursive $(...). Everything else is refused
// with the column where it starts.
#include <qel/elements.h>
#include <qel/search.h>

#include <cctype>
#include <string>
#include <string_view>

#include "search/pattern.h"

namespace qel {

// The message puts the one-based column before the reason, and FReason and FColumn keep both parts
// apart, so Reason "empty branch" at column 5 gives the text "column 5: empty branch".
QueryError::QueryError(const std::string& Reason, std::int32_t Column)
    : std::invalid_argument("column " + std::to_string(Column) + ": " + Reason),
      FReason(Reason),
      FColumn(Column) {}

namespace detail {
namespace {

// The element of a one-letter aromatic symbol (b c n o p s), 0 for any other character.
std::int32_t AromaticElement(char C) noexcept {
    // The return of 0 is what callers test to decide that a character is not an aromatic atom at
    // all, so a new aromatic symbol needs only a new case here.
    switch (C) {
        case 'b':
            return 5;
        case 'c':
            return 6;
        case 'n':
            return 7;
        case 'o':
            return 8;
        case 'p':
            return 15;
        case 's':
            return 16;
        default:
            return 0;
    }
}

// Each $( adds one to Depth before ParseGraph is entered again, so nesting deeper than this fails
// with an error instead of recursing without bound.
constexpr std::int32_t MaxRecursion = 16;   // $( nesting
// Number() checks after every digit, so the int32 accumulator can never overflow: "100001" fails
// on its sixth digit.
constexpr std::int32_t MaxNumber = 100000;  // largest number a primitive takes

// Plain ASCII range tests, which do not depend on the C locale the way <cctype> functions do.
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) noexcept { return c >= 'a' && c <= 'z'; }

// A recursive-descent parser writing straight into one QueryPattern: atom and bond expressions
// become nodes in FOut.Nodes referred to by index, the top graph and each $(...) body become a
// PatternGraph, and FPos is one cursor shared by every method. Any error throws QueryError and
// leaves FOut partly filled.
class Parser {
  public:
    // Only a view and a reference are held, so Text and Out must outlive the parser.
    Parser(std::string_view Text, QueryPattern& Out) : FText(Text), FOut(Out) {}

    // FPos is never reset, so each parser serves one call.
    void ParseTop() {
        // ParseGraph returns before the end of the text only when it meets a ')' with no branch
        // open, and that stray ')' is reported here.
        FOut.Top = ParseGraph(0);
        if (FPos < FText.size())
            Fail(FText[FPos] == ')' ? "')' without '('" : "unexpected character");
    }

  private:
    // Fail reports the current cursor and FailAt a remembered start, such as the first digit of a
    // number; both add 1 to give a one-based column.
    [[noreturn]] void Fail(const std::string& Reason) const {
        throw QueryError(Reason, static_cast<std::int32_t>(FPos) + 1);
    }
    [[noreturn]] void FailAt(std::size_t Pos, const std::string& Reason) const {
        throw QueryError(Reason, static_cast<std::int32_t>(Pos) + 1);
    }
    bool AtEnd() const noexcept { return FPos >= FText.size(); }
    // Returning '\0' past the end lets every look-ahead test skip its own bounds check.
    char Peek(std::size_t Ahead = 0) const noexcept {
        return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0';
    }

    // Nodes are linked by index rather than by pointer, because push_back may move the vector
    // while the tree is still being built.
    std::int32_t Node(Prim Kind, std::int32_t Value = 0) {
        FOut.Nodes.push_back({Kind, Value, {}});
        return static_cast<std::int32_t>(FOut.Nodes.size()) - 1;
    }
    std::int32_t Combine(Prim Kind, std::vector<std::int32_t> Children) {
        // A single operand is returned unchanged, so "[C]" gives no extra And or Or node around
        // the C, while "[C,N]" gives one Or with two children.
        if (Children.size() == 1) return Children[0];
        const std::int32_t n = Node(Kind);
        FOut.Nodes[static_cast<std::size_t>(n)].Children = std::move(Children);
        return n;
    }

    // BondUnary and AtomUnary fold a run of '!' into one flag first, so at most one Not ever wraps
    // a primitive.
    std::int32_t Negate(std::int32_t Child) {
        const std::int32_t n = Node(Prim::Not);
        FOut.Nodes[static_cast<std::size_t>(n)].Children = {Child};
        return n;
    }

    // A number at the cursor, or -1 when no digit follows.
    std::int32_t Number() {
        // -1 can mark "no number" because every accepted number is non-negative.
        if (!IsDigit(Peek())) return -1;
        std::int32_t v = 0;
        const std::size_t start = FPos;
        while (IsDigit(Peek())) {
            v = v * 10 + (Peek() - '0');
            // The error column points at the number's first digit, not at the digit that went over
            // the limit.
            if (v > MaxNumber) FailAt(start, "number too large");
            ++FPos;
        }
        return v;
    }

    // ---- the graph ------------------------------------------------------------------------

    struct OpenRing {
        // Atom -1 marks a free slot; Pos is kept so an unclosed ring can be reported at the column
        // where it was opened.
        std::int32_t Atom = -1;
        std::int32_t Bond = -1;  // expression written at the opening, -1 none
        std::size_t Pos = 0;
    };

    // prev is the atom the next bond attaches to (-1 at the start of a piece), bond is a bond
    // expression read but not yet used, and pieceStart is true at the start and after '.'. Each
    // atom records its parent atom and parent bond, which gives a spanning tree. Ring-closure
    // bonds are listed on the atom that closes them.
    PatternGraph ParseGraph(std::int32_t Depth) {
        PatternGraph g;
        std::vector<std::int32_t> branches;
        // One slot for each ring number 0 to 99, covering both single digits and %nn.
        std::vector<OpenRing> rings(100);
        std::int32_t prev = -1;
        std::int32_t bond = -1;
        std::size_t bondPos = 0;
        bool pieceStart = true;
        while (!AtEnd()) {
            const char c = Peek();
            // Any letter starts an atom here; ParseAtom then decides whether that letter is valid.
            if (c == '[' || IsUpper(c) || IsLower(c) || c == '*') {
                const std::int32_t atom = static_cast<std::int32_t>(g.AtomExpr.size());
                g.AtomExpr.push_back(ParseAtom(Depth));
                g.Parent.push_back(prev);
                g.Closures.emplace_back();
                // The first atom of a piece keeps -1 because it has no bond to a parent.
                g.ParentBond.push_back(-1);
                if (prev >= 0) {
                    g.ParentBond.back() = static_cast<std::int32_t>(g.Bonds.size());
                    // An unwritten bond defaults to single-or-aromatic, so "CC" gives one bond
                    // whose expression is a SingleOrAromatic node.
                    g.Bonds.push_back(
                        {prev, atom, bond >= 0 ? bond : Node(Prim::SingleOrAromatic)});
                }
                prev = atom;
                bond = -1;
                pieceStart = false;
            } else if (c == '-' || c == '=' || c == '#' || c == ':' || c == '~' || c == '@' ||
                       c == '!' || c == '/' || c == '\\') {
                if (prev < 0) Fail("bond without an atom before it");
                if (bond >= 0) Fail("two bonds in a row");
                // Kept so that a bond left dangling at the end of the text, as in "CC=", is
                // reported at its own column.
                bondPos = FPos;
                bond = ParseBond();
            } else if (IsDigit(c) || c == '%') {
                if (prev < 0) Fail("ring closure without an atom before it");
                const std::size_t pos = FPos;
                std::int32_t digit = 0;
                if (c == '%') {
                    ++FPos;
                    if (!IsDigit(Peek()) || !IsDigit(Peek(1))) Fail("'%' needs two digits");
                    // "%12" gives 1*10+2 = 12, which is in the same range as the slots above.
                    digit = (Peek() - '0') * 10 + (Peek(1) - '0');
                    FPos += 2;
                } else {
                    digit = c - '0';
                    ++FPos;
                }
                OpenRing& open = rings[static_cast<std::size_t>(digit)];
                if (open.Atom < 0) {
                    // The first use of a number opens the ring at prev and keeps any bond written
                    // just before the digit, as the '=' in "C=1".
                    open = {prev, bond, pos};
                } else {
                    if (open.Atom == prev) FailAt(pos, "ring closure on the atom that opened it");
                    // Catches closures between atoms that are already bonded, as in "C1C1", where
                    // the two carbons are joined by the chain and again by the ring.
                    for (const PatternBond& b : g.Bonds)
                        if ((b.A == open.Atom && b.B == prev) || (b.A == prev && b.B == open.Atom))
                            FailAt(pos, "ring closure doubles a bond");
                    // A written bond may stand at either end, as in "C=1CCC1" or "C1CCC=1", but
                    // not at both ends, even when the two are the same.
                    if (open.Bond >= 0 && bond >= 0)
                        FailAt(pos, "ring closure with a bond on both ends");
                    const std::int32_t expr = open.Bond >= 0 ? open.Bond
                                              : bond >= 0    ? bond
                                                             : Node(Prim::SingleOrAromatic);
                    // The closure is listed on the closing atom prev, after its tree bond.
                    g.Closures[static_cast<std::size_t>(prev)].push_back(
                        static_cast<std::int32_t>(g.Bonds.size()));
                    g.Bonds.push_back({open.Atom, prev, expr});
                    // Clearing the slot lets the same ring number be used again later in the
                    // pattern.
                    open = {};
                }
                // The pending bond was used by the opening or by the closure, so the next atom
                // falls back to the default bond.
                bond = -1;
            } else if (c == '(') {
                // Rejects "(C)" at the very start and "C.(C)" after a dot.
                if (pieceStart) Fail("grouping of pieces in parentheses is not supported");
                if (bond >= 0) Fail("bond before '('");
                // The stack remembers the atom the chain returns to when this branch closes.
                branches.push_back(prev);
                ++FPos;
            } else if (c == ')') {
                if (bond >= 0) Fail("bond without an atom after it");
                // Inside $(...) this ')' ends the sub-pattern and AtomPrimitive consumes it; at
                // depth 0 ParseTop reports it.
                if (branches.empty()) break;  // the end of a $(...), or an error above
                // In "C()" no atom moved prev away from the branch point, and the character before
                // the ')' is the '('.
                if (prev == branches.back() && FPos > 0 && FText[FPos - 1] == '(')
                    Fail("empty branch");
                prev = branches.back();
                branches.pop_back();
                ++FPos;
            } else if (c == '.') {
                if (prev < 0 || bond >= 0) Fail("'.' without an atom before it");
                if (!branches.empty()) Fail("'.' inside a branch");
                // The next atom starts a new disconnected piece, which still belongs to this same
                // graph.
                prev = -1;
                pieceStart = true;
                ++FPos;
            } else if (c == '>') {
                Fail("reaction SMARTS is not supported");
            } else if (c == ' ' || c == '\t') {
                Fail("space inside the pattern");
            } else {
                Fail(std::string("unexpected character '") + c + "'");
            }
        }
        if (bond >= 0) FailAt(bondPos, "bond without an atom after it");
        // Catches a trailing dot as in "C."; an empty graph falls through to the final check
        // instead.
        if (pieceStart && !g.AtomExpr.empty()) Fail("'.' without an atom after it");
        if (!branches.empty()) Fail("'(' not closed");
        // "C1CC" is reported at the column of its '1'.
        for (const OpenRing& r : rings)
            if (r.Atom >= 0) FailAt(r.Pos, "ring closure not closed");
        // Only an empty text at depth 0 counts as "empty pattern"; "$()" and a pattern that starts
        // with ')' give "no atom".
        if (g.AtomExpr.empty()) Fail(AtEnd() && Depth == 0 ? "empty pattern" : "no atom");
        return g;
    }

    // ---- bonds ------------------------------------------------------------------------------

    bool AtBondPrimitive() const noexcept {
        // Keep this set in step with the characters that make ParseGraph call ParseBond.
        const char c = Peek();
        return c == '-' || c == '=' || c == '#' || c == ':' || c == '~' || c == '@' || c == '!' ||
               c == '/' || c == '\\';
    }

    // '&' and plain adjacency bind tightest, then ',', then ';', so "-,=;@" becomes And(Or(Single,
    // Double), RingBond).
    std::int32_t ParseBond() {
        std::vector<std::int32_t> low;
        for (;;) {
            std::vector<std::int32_t> ors;
            for (;;) {
                std::vector<std::int32_t> ands;
                for (;;) {
                    ands.push_back(BondUnary());
                    // Any bond primitive that follows directly also joins the And, so "=@" means
                    // double and in a ring; after '&' a primitive is required.
                    if (Peek() == '&') {
                        ++FPos;
                        if (!AtBondPrimitive()) Fail("bond primitive expected after '&'");
                    } else if (!AtBondPrimitive()) {
                        break;
                    }
                }
                ors.push_back(Combine(Prim::And, std::move(ands)));
                if (Peek() != ',') break;
                ++FPos;
                if (!AtBondPrimitive()) Fail("bond primitive expected after ','");
            }
            low.push_back(Combine(Prim::Or, std::move(ors)));
            if (Peek() != ';') break;
            ++FPos;
            if (!AtBondPrimitive()) Fail("bond primitive expected after ';'");
        }
        return Combine(Prim::And, std::move(low));
    }

    std::int32_t BondUnary() {
        bool negate = false;
        // An even number of '!' cancels out, so "!!=" is a plain Double.
        while (Peek() == '!') {
            negate = !negate;
            ++FPos;
        }
        Prim kind;
        switch (Peek()) {
            case '-':
            // Directional '/' and '\\' parse as plain single bonds, and their direction is not
            // kept.
            case '/':
            case '\\':
                kind = Prim::Single;
                break;
            case '=':
                kind = Prim::Double;
                break;
            case '#':
                kind = Prim::Triple;
                break;
            case ':':
                kind = Prim::AromaticBond;
                break;
            case '~':
                kind = Prim::True;
                break;
            case '@':
                kind = Prim::RingBond;
                break;
            // Fail never returns, so kind is always set before it is used below.
            default:
                Fail("bond primitive expected");
        }
        ++FPos;
        const std::int32_t n = Node(kind);
        return negate ? Negate(n) : n;
    }

    // ---- atoms ------------------------------------------------------------------------------

    std::int32_t Element(std::int32_t Z, bool Aromatic) {
        // An organic-subset symbol fixes both the element and the aromaticity: "C" gives
        // And(Element 6, Aliphatic) and "c" gives And(Element 6, Aromatic).
        return Combine(Prim::And,
                       {Node(Prim::Element, Z), Node(Aromatic ? Prim::Aromatic : Prim::Aliphatic)});
    }

    std::int32_t ParseAtom(std::int32_t Depth) {
        const char c = Peek();
        if (c == '[') {
            ++FPos;
            // Saved and restored because a $(...) inside these brackets parses bracket atoms of
            // its own that overwrite FBracketStart; the H rule in AtomPrimitive needs the start of
            // the current bracket.
            const std::size_t outer = FBracketStart;
            FBracketStart = FPos;
            const std::int32_t e = AtomExpression(Depth);
            if (Peek() != ']')
                Fail(AtEnd() ? "']' missing" : "unexpected character in bracket atom");
            ++FPos;
            FBracketStart = outer;
            return e;
        }
        const std::size_t pos = FPos;
        ++FPos;
        switch (c) {
            case '*':
                return Node(Prim::True);
            case 'a':
                return Node(Prim::Aromatic);
            case 'A':
                return Node(Prim::Aliphatic);
            case 'B':
                // Br and Cl are tried before B and C. Otherwise "Br" would give boron and then
                // fail on a lone 'r'.
                if (Peek() == 'r') {
                    ++FPos;
                    return Element(35, false);
                }
                return Element(5, false);
            case 'C':
                if (Peek() == 'l') {
                    ++FPos;
                    return Element(17, false);
                }
                return Element(6, false);
            case 'N':
                return Element(7, false);
            case 'O':
                return Element(8, false);
            case 'P':
                return Element(15, false);
            case 'S':
                return Element(16, false);
            case 'F':
                return Element(9, false);
            case 'I':
                return Element(53, false);
            default:
                break;
        }
        // Covers the aromatic b c n o p s; any other letter fails at the column of this atom.
        if (const std::int32_t z = AromaticElement(c)) return Element(z, true);
        FailAt(pos, std::string("'") + c + "' is not an atom outside brackets");
    }

    bool AtAtomPrimitive() const noexcept {
        const char c = Peek();
        // Any character except the end, ']' or an operator starts another primitive, so "[C+]"
        // joins C and charge +1 by the implicit And.
        return c != '\0' && c != ']' && c != ',' && c != ';' && c != '&';
    }

    // Uses the same three levels as bonds. A missing operand after '&', ',' or ';' is caught by
    // the check at the head of the inner loop.
    std::int32_t AtomExpression(std::int32_t Depth) {
        std::vector<std::int32_t> low;
        for (;;) {
            std::vector<std::int32_t> ors;
            for (;;) {
                std::vector<std::int32_t> ands;
                for (;;) {
                    if (!AtAtomPrimitive())
                        Fail(AtEnd() ? "']' missing" : "atom primitive expected");
                    ands.push_back(AtomUnary(Depth));
                    if (Peek() == '&') {
                        ++FPos;
                        // Returning to the loop head makes "[C&]" fail with "atom primitive
                        // expected".
                        continue;
                    }
                    if (!AtAtomPrimitive()) break;
                }
                ors.push_back(Combine(Prim::And, std::move(ands)));
                if (Peek() != ',') break;
                ++FPos;
            }
            low.push_back(Combine(Prim::Or, std::move(ors)));
            if (Peek() != ';') break;
            ++FPos;
        }
        return Combine(Prim::And, std::move(low));
    }

    std::int32_t AtomUnary(std::int32_t Depth) {
        bool negate = false;
        while (Peek() == '!') {
            negate = !negate;
            ++FPos;
        }
        const std::int32_t n = AtomPrimitive(Depth);
        return negate ? Negate(n) : n;
    }

    // A count primitive: the letter, then an optional number; without one, Absent.
    std::int32_t Count(Prim Kind, std::int32_t Absent) {
        // "D3" gives Degree 3, a bare "D" gives Degree 1, and a bare "R" gives RingCount with
        // value -1.
        ++FPos;
        const std::int32_t v = Number();
        return Node(Kind, v < 0 ? Absent : v);
    }

    std::int32_t AtomPrimitive(std::int32_t Depth) {
        const std::size_t pos = FPos;
        const char c = Peek();
        // Leading digits are an isotope: "[13C]" gives And(Isotope 13, C).
        if (IsDigit(c)) return Node(Prim::Isotope, Number());
        if (c == '#') {
            ++FPos;
            const std::int32_t z = Number();
            if (z < 0) Fail("atomic number expected after '#'");
            // Number() lets values up to MaxNumber through, so the element range is checked here.
            if (z > 118) FailAt(pos, "no element has atomic number " + std::to_string(z));
            return Node(Prim::Element, z);
        }
        if (c == '+' || c == '-') {
            const std::int32_t sign = c == '+' ? 1 : -1;
            ++FPos;
            std::int32_t v = Number();
            // Without a number the sign is counted by repetition: "+++" gives +3 and "-" gives -1,
            // while "+2" gives +2.
            if (v < 0) {
                v = 1;
                while (Peek() == c) {
                    ++v;
                    ++FPos;
                }
            }
            // Limits both forms, so "+16" and sixteen '+' signs are both refused.
            if (v > 15) FailAt(pos, "charge out of range");
            return Node(Prim::Charge, sign * v);
        }
        if (c == '$') {
            if (Peek(1) != '(') Fail("'(' expected after '$'");
            // The top graph is depth 0, so at most MaxRecursion nested $( are accepted.
            if (Depth + 1 > MaxRecursion) Fail("recursive SMARTS nested too deeply");
            FPos += 2;
            // ParseGraph stops at the ')' that closes this sub-pattern, because that ')' has no
            // open branch inside the sub-pattern.
            PatternGraph sub = ParseGraph(Depth + 1);
            if (Peek() != ')') Fail("')' missing after recursive SMARTS");
            ++FPos;
            FOut.Recursive.push_back(std::move(sub));
            // The node's value is the index of the sub-graph in FOut.Recursive.
            return Node(Prim::Recursive, static_cast<std::int32_t>(FOut.Recursive.size()) - 1);
        }
        if (c == '@') {  // chirality: not compared (as in a search that ignores stereo)
            // Written chirality only sets this flag, and the primitive then matches any atom.
            FOut.UncomparedChirality = true;
            ++FPos;
            if (Peek() == '@') ++FPos;
            // '@' and '@@' are taken, with an optional '?', but a following class name such as
            // "TH" is refused.
            for (std::string_view cls : {"TH", "AL", "SP", "TB", "OH"})
                if (FText.substr(FPos, 2) == cls) Fail("chirality classes are not supported");
            if (Peek() == '?') ++FPos;
            return Node(Prim::True);
        }
        if (c == ':') {  // atom map number: takes no part in matching
            ++FPos;
            if (Number() < 0) Fail("number expected after ':'");
            return Node(Prim::True);
        }
        if (c == '*') {
            ++FPos;
            return Node(Prim::True);
        }
        // A two-letter element wins over a one-letter one when AtomicNumber gives a positive
        // number, so "[Cl]" is chlorine rather than C followed by l.
        if (IsUpper(c) && IsLower(Peek(1))) {  // two-letter symbols first: [Hg], [Cl], [Rh]
            const std::int32_t z2 = AtomicNumber(FText.substr(FPos, 2));
            if (z2 > 0) {
                FPos += 2;
                return Element(z2, false);
            }
        }
        if (c == 'H') {
            // H first in the brackets and alone (but for isotope, charge, map) is a hydrogen atom.
            bool atom = true;
            // Only digits, meaning an isotope, may come before the H within the current bracket.
            // In "[CH]" the C fails this test, so that H is a hydrogen count.
            for (std::size_t k = FBracketStart; k < FPos; ++k) atom = atom && IsDigit(FText[k]);
            const char next = Peek(1);
            // "[H+]" and "[2H]" are hydrogen atoms, but in "[H2]" the next character is '2', so it
            // becomes TotalH 2.
            atom = atom && (next == ']' || next == '+' || next == '-' || next == ':');
            if (atom) {
                ++FPos;
                return Node(Prim::Element, 1);
            }
            return Count(Prim::TotalH, 1);
        }
        if (c == 'D') return Count(Prim::Degree, 1);
        if (c == 'X') return Count(Prim::Connect, 1);
        if (c == 'v') return Count(Prim::Valence, 1);
        // A bare h, R, r or x gives -1 as the node value.
        if (c == 'h') return Count(Prim::ImplicitH, -1);
        if (c == 'R') return Count(Prim::RingCount, -1);
        if (c == 'r') return Count(Prim::RingSize, -1);
        if (c == 'x') return Count(Prim::RingBonds, -1);
        if (IsUpper(c)) {
            // 'A' is handled after the lookup, so it means aliphatic only when AtomicNumber does
            // not accept it as an element.
            const std::int32_t z = AtomicNumber(FText.substr(FPos, 1));
            if (z > 0) {
                ++FPos;
                return Element(z, false);
            }
            if (c == 'A') {
                ++FPos;
                return Node(Prim::Aliphatic);
            }
            Fail(std::string("unknown element or primitive '") + c + "'");
        }
        if (IsLower(c)) {
            // These symbols are tried before single letters, so "se" is not read as s followed by
            // e.
            for (const auto& [sym, z] :
                 {std::pair<std::string_view, std::int32_t>{"se", 34}, {"as", 33}, {"te", 52}}) {
                if (FText.substr(FPos, 2) == sym) {
                    FPos += 2;
                    return Element(z, true);
                }
            }
            // A single lowercase 'a' means any aromatic atom; otherwise the letter must be one of
            // the aromatic element symbols.
            ++FPos;
            switch (c) {
                case 'a':
                    return Node(Prim::Aromatic);
                default:
                    break;
            }
            if (const std::int32_t z = AromaticElement(c)) return Element(z, true);
            FailAt(pos, std::string("unknown primitive '") + c + "'");
        }
        // Reached by punctuation and other characters that no rule above accepts.
        Fail(std::string("unexpected character '") + c + "' in bracket atom");
    }

    std::string_view FText;
    QueryPattern& FOut;
    // The one cursor that every method reads and moves.
    std::size_t FPos = 0;
    // Index of the first character after the current '['.
    std::size_t FBracketStart = 0;
};

}  // namespace

QueryPattern ParseSmarts(std::string_view Text) {
    QueryPattern p;
    // The text is copied into the pattern, so the result does not depend on the caller's view. The
    // temporary Parser is destroyed before p is returned.
    p.Text = std::string(Text);
    Parser(Text, p).ParseTop();
    return p;
}

}  // namespace detail
}  // namespace qel
