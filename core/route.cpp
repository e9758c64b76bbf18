// Route file layout: the airport and en-route blocks of a route file.
#include "core/route.h"

#include "core/text.h"

namespace skarvel {

void TBlockList::AddLine(std::string_view line) {
  Text += line;
  Text += "\r\n";
}

void WriteAirportBlock(TBlockList& blocks, const TWayPoint& point, bool departure) {
  if (point.Kind != "A") return;
  // Rounded before anything is written, so an altitude that cannot be rounded leaves no half block.
  const std::string altitude = FormatWhole(point.Altitude);
  blocks.AddLine(point.Ident);
  blocks.AddLine("1");
  blocks.AddLine(departure ? "DIRECT" : "-");
  blocks.AddLine("1 " + point.Latitude + " " + point.Longitude + " " + altitude);
  blocks.AddLine("-----");
  blocks.AddLine(departure ? "1" : "0");
  blocks.AddLine("0");
  blocks.AddLine("");
  blocks.AddLine("1");
  blocks.AddLine(altitude);
  blocks.AddLine("-");
  blocks.AddLine("-1000000");
  blocks.AddLine("-1000000");
  blocks.AddLine("");
  ++blocks.Count;
}

void WriteEnrouteBlock(TBlockList& blocks, const TWayPoint& point) {
  if (point.Kind == "A") return;
  blocks.AddLine(point.Ident);
  blocks.AddLine("2");
  blocks.AddLine(point.Airway.empty() ? "DIRECT" : point.Airway);
  // En-route points always sit at altitude 0 in a route file, whatever the plan says.
  blocks.AddLine("1 " + point.Latitude + " " + point.Longitude + " 0");
  blocks.AddLine("0");
  blocks.AddLine("0");
  blocks.AddLine("0");
  blocks.AddLine("");
  ++blocks.Count;
}

}  // namespace skarvel
