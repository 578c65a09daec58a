// TChemGraph: the structure display control, its rendering, hit-testing and layout.
#pragma once

namespace qel {}  // namespace qel
