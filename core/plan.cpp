// A plan's bytes, in any of the formats read, into the lines of one route file.
#include "core/plan.h"

#include <cstring>
#include <utility>

#include "core/convert.h"
#include "core/errors.h"
#include "core/fmsplan.h"
#include "core/fplplan.h"
#include "core/lnmplan.h"
#include "core/xmldocument.h"
#include "core/xmlplan.h"
#include "core/xmltext.h"

namespace skarvel {

namespace {

// The first character that is not XML white space, reading code units of width bytes in the
// given byte order from offset on; 0 when there is none.
unsigned FirstNonSpace(std::string_view bytes, std::size_t offset, std::size_t width,
                       bool bigEndian) {
  for (std::size_t i = offset; i + width <= bytes.size(); i += width) {
    unsigned c = static_cast<unsigned char>(bytes[i]);
    if (width == 2) {
      const unsigned other = static_cast<unsigned char>(bytes[i + 1]);
      c = bigEndian ? (c << 8 | other) : (other << 8 | c);
    }
    if (!IsXmlSpace(c)) return c;
  }
  return 0;
}

}  // namespace

bool IsXmlPlan(std::string_view bytes) {
  auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  unsigned first;
  if (startsWith("\xEF\xBB\xBF"))
    first = FirstNonSpace(bytes, 3, 1, false);
  else if (startsWith("\xFF\xFE"))
    first = FirstNonSpace(bytes, 2, 2, false);
  else if (startsWith("\xFE\xFF"))
    first = FirstNonSpace(bytes, 2, 2, true);
  else if (startsWith(std::string_view("<\0", 2)) || startsWith(std::string_view("\0<", 2)))
    first = '<';  // UTF-16 without a mark, told by its first character as XML allows
  else
    first = FirstNonSpace(bytes, 0, 1, false);
  return first == '<';
}

void ConvertPlanBytes(std::string bytes, TLineList& output, TNavData* navData) {
  if (IsXmlPlan(bytes)) {
    // The root element tells the planners' XML plans apart; anything else is read as a .pln.
    const TXmlDocument document(std::move(bytes));
    const char* root = document.Root().name();
    if (std::strcmp(root, "LittleNavmap") == 0)
      ConvertLnmPlan(document, output);
    else if (std::strcmp(root, "flight-plan") == 0)
      ConvertFplPlan(document, output);
    else
      ConvertXmlPlan(document, output, navData);
    return;
  }
  // Little Navmap can write its plans compressed; nothing else here is.
  if (bytes.compare(0, 2, "\x1F\x8B") == 0)
    throw EPlanError("the plan is compressed with gzip: unpack it first (7-Zip, or gzip -d)");
  // X-Plane plans saved as UTF-16 by an editor: the same text in other bytes.
  if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
    const std::string text = XmlPlanToUtf8(std::move(bytes));
    if (!IsFmsPlan(text))
      throw EPlanError(
          "the plan is UTF-16 text, which only XML and X-Plane plans may be: save it "
          "as ANSI or UTF-8 text");
    return ConvertFmsPlan(text, output);
  }
  // The text of the other plans ends at a NUL byte (the reader keeps the one it stopped at).
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  if (IsFmsPlan(bytes)) return ConvertFmsPlan(bytes, output);
  TLineList plan;
  plan.SetText(std::move(bytes));  // the plan's lines are views into these bytes
  ConvertPlan(plan, output);
}

}  // namespace skarvel
