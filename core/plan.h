// A plan's bytes, in any of the formats read, into the lines of one route file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/linelist.h"

namespace skarvel {

// True when the plan is XML: its first character, after an optional byte-order mark (UTF-8,
// UTF-16 LE or BE) and XML white space, is "<"; also "<" in UTF-16 without a mark. Anything
// else is a key=value plan.
bool IsXmlPlan(std::string_view bytes);

// A plan's text ends at its first NUL byte, unless its first bytes say it is UTF-16 text (a
// byte-order mark, or "<" beside a NUL), which holds NUL bytes by nature. Called as bytes arrive,
// after bytes[from...] arrived: where the text ended, or npos when it has not ended yet; atEnd
// when no more will come.
inline std::size_t PlanTextEnd(std::string_view bytes, std::size_t from, bool atEnd) {
  if (bytes.size() < 2 && !atEnd) return std::string_view::npos;  // too few yet to tell UTF-16
  const std::string_view start = bytes.substr(0, 2);
  if (start == "\xFF\xFE" || start == "\xFE\xFF" || start == std::string_view("<\0", 2) ||
      start == std::string_view("\0<", 2))
    return std::string_view::npos;
  return bytes.find('\0', from < 2 ? 0 : from);
}

// The same for bytes read into a string: true when the text has ended, with bytes cut there, so
// that nothing more need be read. The NUL that ended the text stays as the last byte: an XML
// plan holds none, and its reader says so rather than find the document cut short.
inline bool CutPlanText(std::string& bytes, std::size_t from, bool atEnd) {
  const std::size_t end = PlanTextEnd(bytes, from, atEnd);
  if (end == std::string_view::npos) return false;
  bytes.resize(end + 1);
  return true;
}

// Converts one plan's bytes into route lines appended to output (expected empty), telling the
// format by the content: an XML plan by its root element (LittleNavmap: a Little Navmap plan,
// flight-plan: a Garmin plan, any other: an XML .pln), an X-Plane plan by its first line
// (IsFmsPlan), anything else is a key=value plan, which goes through ConvertPlan exactly as its
// lines would. Throws EPlanError saying why the plan cannot be converted ("fewer than two
// waypoints", a number too large for a route file, ...). The bytes are taken over so that a
// large plan is not held twice while it is converted.
// navData gives positions to the points of an XML plan that has none (see ConvertXmlPlan).
class TNavData;
void ConvertPlanBytes(std::string bytes, TLineList& output, TNavData* navData = nullptr);

}  // namespace skarvel
