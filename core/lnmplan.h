// Little Navmap plans (.lnmpln) into the lines of one route file.
#pragma once

#include "core/linelist.h"

namespace skarvel {

class TXmlDocument;

// Appends the route file's lines for a Little Navmap plan, a document whose root element is
// LittleNavmap, to output (expected empty): the Flightplan's Waypoints in order, the first and
// last being the departure and destination airports. Procedures and alternates are not part of
// the route. Throws EPlanError naming the line of what is wrong; output is then left as it was.
void ConvertLnmPlan(const TXmlDocument& document, TLineList& output);

}  // namespace skarvel
