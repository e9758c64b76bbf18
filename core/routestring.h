// Route strings, the one-line routes users copy and keep ("EDDF/25C N0460F340 TOBAK2G TOBAK
// UL607 SPESA UZ650 AMEDI AMED1A LOWW/16"), into the lines of one route file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "core/navdata.h"

namespace skarvel {

// Converts the route string text into route lines appended to output (expected empty), every
// point placed from data. Tokens are separated by blanks and line ends, in any letter case; the
// first and last are the airports (a runway after "/" is left out); DCT, speed and level groups
// (N0460F340, alone or after a point's "/"), and a SID or STAR next to an airport (TOBAK2G; of
// SID.TRANS the transition's point stays) are left out; positions (51N010E, 5130N01045E,
// 513045N0104530E, N4200W02000, N48194W123096) are user points named as written; a token between
// two points that names an airway of the data is followed from the point before it to the point
// after it (or to where it meets the next airway), each point it adds and the point after it
// carrying the airway's name. Other points are placed as ResolveRoute places them. Throws
// EPlanError (ENavDataError) naming the token or points when the route cannot be made.
void ConvertRouteString(std::string_view text, TLineList& output, TNavData& data);

// The name of the route file of a route string: its first and last tokens without runway, in
// capitals ("EDDFLOWW"); empty when the text holds fewer than two tokens.
std::string RouteStringName(std::string_view text);

// One route of a company-route file (ProSim's companyroutes.xml: <companyroutes><route
// name="EDDFLOWW1">EDDF ... LOWW</route>...</companyroutes>).
struct TNamedRoute {
  std::string Name, Text;
};

// The routes of an XML file whose root element is companyroutes, in order; false for XML of
// another root. Throws EPlanError when the bytes are no well-formed XML.
bool ReadCompanyRoutes(std::string bytes, std::vector<TNamedRoute>& routes);

// True when bytes read where a plan or a route string may come are a route string: text with
// no "=", no "<" first and no NUL, that is no X-Plane plan and holds a token.
bool IsRouteString(std::string_view bytes);

}  // namespace skarvel
