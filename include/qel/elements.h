// Element data, CAS registry numbers, X-ray emission lines and chemical-name compression.
#pragma once

namespace qel {}  // namespace qel
