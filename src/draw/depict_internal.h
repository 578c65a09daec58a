// Helpers of the Molecule pictures shared by their sources.
#pragma once

#include <string>
#include <string_view>

namespace qel {
class Molecule;
}

namespace qel::detail {

// Lays Mol out in 2D (z = 0). False with the reason when it cannot be laid out.
bool LayOut2D(Molecule& Mol, std::string& Reason);

}  // namespace qel::detail
