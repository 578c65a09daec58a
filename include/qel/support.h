// Support routines: string and array helpers, sorting, TMatrix and principal components.
#pragma once

namespace qel {}  // namespace qel
