// Pascal-style text files over std::istream/std::ostream and files, with a buffered line reader.
#pragma once

namespace qel {}  // namespace qel
