// Analysis options beyond the TCTab operations (substructure trace output).
#pragma once

namespace qel {}  // namespace qel
