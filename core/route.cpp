// Route file layout: the airport and en-route blocks of a route file.
#include "core/route.h"

#include <algorithm>

#include "core/text.h"

namespace skarvel {

void TBlockList::AddLine(std::string_view line) {
  Text += line;
  Text += "\r\n";
}

namespace {

// Appends all pieces with one growth of the text: a block is a dozen short pieces, and each
// append on its own would check and grow the text again.
template <class... Pieces>
void AppendAll(std::string& text, const Pieces&... pieces) {
  const std::string_view views[] = {std::string_view(pieces)...};
  std::size_t size = 0;
  for (const std::string_view piece : views) size += piece.size();
  const std::size_t at = text.size();
  text.resize(at + size);
  char* out = &text[at];
  for (const std::string_view piece : views) out = std::copy(piece.begin(), piece.end(), out);
}

}  // namespace

void WriteAirportBlock(TBlockList& blocks, const TWayPoint& point, bool departure) {
  if (point.Kind != "A") return;
  // Rounded before anything is written, so an altitude that cannot be rounded leaves no half block.
  const std::string altitude = FormatWhole(point.Altitude);
  AppendAll(blocks.Text, point.Ident, departure ? "\r\n1\r\nDIRECT\r\n1 " : "\r\n1\r\n-\r\n1 ",
            point.Latitude, " ", point.Longitude, " ", altitude,
            departure ? "\r\n-----\r\n1\r\n0\r\n\r\n1\r\n" : "\r\n-----\r\n0\r\n0\r\n\r\n1\r\n",
            altitude, "\r\n-\r\n-1000000\r\n-1000000\r\n\r\n");
  ++blocks.Count;
}

void WriteEnrouteBlock(TBlockList& blocks, const TWayPoint& point) {
  if (point.Kind == "A") return;
  // En-route points always sit at altitude 0 in a route file, whatever the plan says.
  AppendAll(blocks.Text, point.Ident, "\r\n2\r\n",
            point.Airway.empty() ? std::string_view("DIRECT") : std::string_view(point.Airway),
            "\r\n1 ", point.Latitude, " ", point.Longitude, " 0\r\n0\r\n0\r\n0\r\n\r\n");
  ++blocks.Count;
}

}  // namespace skarvel
