// The pictures the window draws itself, as character art with a small palette.
#include "app/glyphs.h"

namespace skarvel {

TBitmap OpenFolderGlyph() {
  static const char* const kRows[16] = {
      "................", "................", "..kkkkk.........", ".kwyyyyk........",
      ".kyyyyyykkkkkkk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyykkkkkkkkkkk",
      ".kyykwlllllllllk", ".kyykllllllllldk", ".kykllllllllldk.", ".kykllllllllldk.",
      ".kklllllllllldk.", ".kklddddddddddk.", ".kkkkkkkkkkkkk..", "................",
  };
  static const struct {
    char Key;
    std::uint32_t Colour;
  } kPalette[] = {
      {'k', 0x7A5A00},  // outline
      {'y', 0xE8B828},  // back of the folder, in its shadow
      {'l', 0xFFE070},  // front flap
      {'d', 0xD8A818},  // front flap's lower edge
      {'w', 0xFFF6C8},  // highlight
  };
  TBitmap glyph{16, 16, {}};
  for (const char* row : kRows)
    for (int x = 0; x < 16; ++x) {
      std::uint32_t colour = 0xFFFFFF;  // background
      for (const auto& entry : kPalette)
        if (entry.Key == row[x]) colour = entry.Colour;
      glyph.Pixels.push_back(colour);
    }
  return glyph;
}

}  // namespace skarvel
