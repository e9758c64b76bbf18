// Route file layout: the airport and en-route blocks of a route file.
#include "core/route.h"

#include "core/text.h"

namespace skarvel {

void TBlockList::AddLine(std::string_view line) {
  Text += line;
  Text += "\r\n";
}

namespace {

// The position line, "1 N48.354 E11.786 altitude", written straight into the block text.
void AddPositionLine(std::string& text, const TWayPoint& point, std::string_view altitude) {
  text += "1 ";
  text += point.Latitude;
  text += ' ';
  text += point.Longitude;
  text += ' ';
  text += altitude;
  text += "\r\n";
}

}  // namespace

void WriteAirportBlock(TBlockList& blocks, const TWayPoint& point, bool departure) {
  if (point.Kind != "A") return;
  // Rounded before anything is written, so an altitude that cannot be rounded leaves no half block.
  const std::string altitude = FormatWhole(point.Altitude);
  std::string& text = blocks.Text;
  text += point.Ident;
  text += departure ? "\r\n1\r\nDIRECT\r\n" : "\r\n1\r\n-\r\n";
  AddPositionLine(text, point, altitude);
  text += departure ? "-----\r\n1\r\n0\r\n\r\n1\r\n" : "-----\r\n0\r\n0\r\n\r\n1\r\n";
  text += altitude;
  text += "\r\n-\r\n-1000000\r\n-1000000\r\n\r\n";
  ++blocks.Count;
}

void WriteEnrouteBlock(TBlockList& blocks, const TWayPoint& point) {
  if (point.Kind == "A") return;
  std::string& text = blocks.Text;
  text += point.Ident;
  text += "\r\n2\r\n";
  text += point.Airway.empty() ? std::string_view("DIRECT") : std::string_view(point.Airway);
  text += "\r\n";
  // En-route points always sit at altitude 0 in a route file, whatever the plan says.
  AddPositionLine(text, point, "0");
  text += "0\r\n0\r\n0\r\n\r\n";
  ++blocks.Count;
}

}  // namespace skarvel
