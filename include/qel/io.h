// Structure-file helpers beyond the TCTab readers: record framing, property lines, options.
#pragma once

namespace qel {}  // namespace qel
