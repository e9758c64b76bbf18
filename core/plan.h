// A plan's bytes, in any of the formats read, into the lines of one route file.
#pragma once

#include <string>
#include <string_view>

#include "core/linelist.h"

namespace skarvel {

// True when the plan is XML: its first character, after an optional byte-order mark (UTF-8,
// UTF-16 LE or BE) and XML white space, is "<"; also "<" in UTF-16 without a mark. Anything else is a key=value plan.
bool IsXmlPlan(std::string_view bytes);

// Converts one plan's bytes into route lines appended to output (expected empty), telling the
// format by the content: an XML plan by its root element (LittleNavmap: a Little Navmap plan,
// flight-plan: a Garmin plan, any other: an XML .pln), an X-Plane plan by its first line
// (IsFmsPlan), anything else is a key=value plan. A key=value plan goes through ConvertPlan
// exactly as its lines would: false when it has too few waypoints. The other formats give true
// or throw EPlanError saying why the plan cannot be converted. Either format
// throws EOverflow or EInvalidOp on numbers too large for a route file. The bytes are taken over
// so that a large plan is not held twice while it is converted.
// blockRoom is handed to ConvertPlan for a key=value plan's block text.
bool ConvertPlanBytes(std::string bytes, TLineList& output, std::string blockRoom = {});

}  // namespace skarvel
