// Molecular formulas: TFormulaRec, the TMolForm control's formula handling and search by mass.
#pragma once

namespace qel {}  // namespace qel
