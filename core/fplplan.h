// Garmin flight plans (.fpl) into the lines of one route file.
#pragma once

#include <string>
#include <string_view>

#include "core/linelist.h"

namespace skarvel {

class TXmlDocument;

// An elevation in metres, a plain decimal number, in whole feet: rounded exactly from the text
// to the nearest foot, halves away from zero ("0.1524" gives "1", "-3" gives "-10"). False when
// the text is no such number.
bool MetresToFeet(std::string_view metres, std::string& feet);

// Appends the route file's lines for a Garmin plan, a document whose root element is
// flight-plan, to output (expected empty): the route's route-points in order, each matched to
// its waypoint in the waypoint table by identifier, type and country code, the first and last
// being the departure and destination airports. Throws EPlanError naming the line of what is
// wrong; output is then left as it was.
void ConvertFplPlan(const TXmlDocument& document, TLineList& output);

}  // namespace skarvel
