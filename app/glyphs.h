// The pictures the window draws itself.
#pragma once

#include "platform/window.h"

namespace skarvel {

// 16 x 16, 24-bit: an open yellow folder on a white background (the folder button's glyph).
TBitmap OpenFolderGlyph();

}  // namespace skarvel
