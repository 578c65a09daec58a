// Byte streams: TStream, TMemoryStream, TStringStream, TFileStream.
#pragma once

namespace qel {}  // namespace qel
