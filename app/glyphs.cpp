// The pictures the window draws itself, as character art with a small palette.
#include "app/glyphs.h"

#include <cstring>

namespace skarvel {

TBitmap OpenFolderGlyph() {
  static const char* const kRows[16] = {
      "................", "................", "..kkkkk.........", ".kwyyyyk........",
      ".kyyyyyykkkkkkk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyykkkkkkkkkkk",
      ".kyykwlllllllllk", ".kyykllllllllldk", ".kykllllllllldk.", ".kykllllllllldk.",
      ".kklllllllllldk.", ".kklddddddddddk.", ".kkkkkkkkkkkkk..", "................",
  };
  auto colour = [](char c) -> std::uint32_t {
    switch (c) {
      case 'k':
        return 0x7A5A00;  // outline
      case 'y':
        return 0xE8B828;  // back of the folder, in its shadow
      case 'l':
        return 0xFFE070;  // front flap
      case 'd':
        return 0xD8A818;  // front flap's lower edge
      case 'w':
        return 0xFFF6C8;  // highlight
      default:
        return 0xFFFFFF;  // background
    }
  };
  TBitmap glyph;
  glyph.Width = 16;
  glyph.Height = 16;
  glyph.Pixels.reserve(256);
  for (const char* row : kRows)
    for (std::size_t x = 0; x < 16; ++x) glyph.Pixels.push_back(colour(row[x]));
  return glyph;
}

}  // namespace skarvel
