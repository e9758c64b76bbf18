// X-Plane flight plans (.fms, versions 1100 and 3) into the lines of one route file.
#pragma once

#include <string_view>

#include "core/linelist.h"

namespace skarvel {

// True when the plan's first line, after an optional UTF-8 byte-order mark and blanks or tabs,
// is "I" or "A" alone: the head of an X-Plane plan, which no other plan starts with.
bool IsFmsPlan(std::string_view bytes);

// Appends the route file's lines for an X-Plane plan's bytes to output (expected empty): the
// en-route lines in order, the first and last being the departure and destination airports.
// The text is UTF-8 (a byte-order mark allowed), lines end in CR LF, LF or CR, fields are
// separated by blanks or tabs. Throws EPlanError naming the line of what is wrong (a count that
// does not match its lines, a missing field, a non-number, an unknown type, a plan that starts or
// ends at no airport); output is then left as it was.
void ConvertFmsPlan(std::string_view bytes, TLineList& output);

}  // namespace skarvel
