// Drawing platform, all of it: colours (colors.h), pens, brushes, fonts and the canvases
// (canvas.h), the off-screen bitmap (bitmap.h) and the graphic control with the display
// enumerations (graphic_control.h).
#pragma once

#include <qel/bitmap.h>
#include <qel/canvas.h>
#include <qel/colors.h>
#include <qel/graphic_control.h>
