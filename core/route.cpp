// Route file layout: the airport and en-route blocks of a route file.
#include "core/route.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "core/text.h"

namespace skarvel {

namespace {

// Piece sizes and copies: a string literal's size is known when compiling, so copying it needs
// no library call; a block is mostly such literals.
std::size_t SizeOf(std::string_view piece) { return piece.size(); }
template <std::size_t N>
constexpr std::size_t SizeOf(const char (&)[N]) {
  return N - 1;
}
char* Put(char* out, std::string_view piece) {
  std::memcpy(out, piece.data(), piece.size());
  return out + piece.size();
}
template <std::size_t N>
char* Put(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);
  return out + N - 1;
}

// Appends all pieces with one growth of the text: a block is a dozen short pieces, and each
// append on its own would check and grow the text again.
template <class... Pieces>
void AppendAll(std::string& text, const Pieces&... pieces) {
  const std::size_t at = text.size();
  text.resize(at + (SizeOf(pieces) + ...));
  char* out = &text[at];
  ((out = Put(out, pieces)), ...);
}

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; });
}

}  // namespace

void WriteAirportBlock(TBlockList& blocks, const TWayPoint& point, bool departure) {
  if (point.Kind != kAirport) return;
  // Rounded before anything is written, so an altitude that cannot be rounded leaves no half block.
  const std::string altitude = FormatWhole(point.Altitude);
  AppendAll(blocks.Text, point.Ident, departure ? "\r\n1\r\nDIRECT\r\n1 " : "\r\n1\r\n-\r\n1 ",
            point.Latitude, " ", point.Longitude, " ", altitude,
            departure ? "\r\n-----\r\n1\r\n0\r\n\r\n1\r\n" : "\r\n-----\r\n0\r\n0\r\n\r\n1\r\n",
            altitude, "\r\n-\r\n-1000000\r\n-1000000\r\n\r\n");
  ++blocks.Count;
}

void WriteEnrouteBlock(TBlockList& blocks, const TWayPoint& point) {
  if (point.Kind == kAirport) return;
  // En-route points always sit at altitude 0 in a route file, whatever the plan says.
  AppendAll(blocks.Text, point.Ident, "\r\n2\r\n",
            point.Airway.empty() ? std::string_view("DIRECT") : std::string_view(point.Airway),
            "\r\n1 ", point.Latitude, " ", point.Longitude, " 0\r\n0\r\n0\r\n0\r\n\r\n");
  ++blocks.Count;
}

void WriteRoute(TLineList& output, TBlockList blocks) {
  output.Add("Converted by Skarvel");
  output.Add("");
  output.Add(std::to_string(blocks.Count));
  output.Add("");
  output.Add(std::move(blocks.Text));
}

void CheckWaypointCount(std::int64_t count) {
  if (count < 2) throw EPlanError("fewer than two waypoints");
}

void CheckWrittenTexts(const TWayPoint& point, const char* what) {
  if (HasControlCharacter(point.Ident))
    throw EPlanError(std::string(what) + " \"" + Shown(point.Ident) +
                     "\" has a control character in its ident");
  if (point.Kind != kAirport && HasControlCharacter(point.Airway))
    throw EPlanError("airway \"" + Shown(point.Airway) + "\" of waypoint " + point.Ident +
                     " has a control character");
}

}  // namespace skarvel
