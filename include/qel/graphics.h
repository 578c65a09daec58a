// Drawing platform: TCanvas, TBitmap, vector canvases on Cairo and TGraphicControl.
#pragma once

namespace qel {}  // namespace qel
