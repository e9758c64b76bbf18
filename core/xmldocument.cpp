// An XML plan's document, read and checked once, whichever planner wrote it.
#include "core/xmldocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/plan.h"
#include "core/text.h"
#include "core/xmltext.h"

namespace skarvel {

namespace {

using pugi::xml_node;

// pugixml leaves references and line ends alone (we resolve them ourselves, so that an unknown
// entity fails the plan) and keeps the text of an element in the element, which halves the
// nodes of a plan.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_embed_pcdata;

const char* ParseProblem(pugi::xml_parse_status status) {
  static const std::pair<pugi::xml_parse_status, const char*> kProblems[] = {
      {pugi::status_unrecognized_tag, "a tag that is not understood"},
      {pugi::status_bad_pi, "bad processing instruction or declaration"},
      {pugi::status_bad_comment, "bad comment"},
      {pugi::status_bad_cdata, "bad CDATA section"},
      {pugi::status_bad_doctype, "bad document type declaration"},
      {pugi::status_bad_pcdata, "bad text"},
      {pugi::status_bad_start_element, "bad start tag"},
      {pugi::status_bad_attribute, "bad attribute"},
      {pugi::status_bad_end_element, "bad end tag"},
      {pugi::status_end_element_mismatch, "end tag does not match"},
      {pugi::status_no_document_element, "no root element"}};
  for (const auto& [known, problem] : kProblems)
    if (status == known) return problem;
  return "not understood";
}

// ---- The document's memory ----------------------------------------------------------------

// pugixml's memory, counted, so that a document may take only a share of its plan's size: a node
// costs pugixml some 64 bytes, and a file of nothing but empty elements ("<a/>", 4 bytes) would
// otherwise cost sixteen times its size. Real plans need less than three times theirs.
constexpr std::size_t kDocumentShare = 4, kDocumentAllowance = std::size_t{1} << 20;
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);  // the block's size, aligned
thread_local std::size_t DocumentUsed = 0;
thread_local std::size_t DocumentLimit = SIZE_MAX;
thread_local bool DocumentRefused = false;

void* AllocateDocument(std::size_t size) {
  if (size > DocumentLimit - std::min(DocumentLimit, DocumentUsed)) {
    DocumentRefused = true;
    return nullptr;
  }
  void* block = std::malloc(size + kBlockHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  DocumentUsed += size;
  return static_cast<char*>(block) + kBlockHeader;
}

void FreeDocument(void* memory) {
  if (memory == nullptr) return;
  char* const block = static_cast<char*>(memory) - kBlockHeader;
  DocumentUsed -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

// Before the first document exists, pugixml's memory is put through the two functions above.
// Then the text is cut where a plan's text ends (PlanTextEnd: at its first NUL byte, unless it is
// UTF-16, which holds NUL bytes by nature); nulLine gets the NUL's line, or 0.
std::string CutAtNul(std::string bytes, std::size_t& nulLine) {
  [[maybe_unused]] static const bool counted =
      (pugi::set_memory_management_functions(AllocateDocument, FreeDocument), true);
  const std::size_t nul = PlanTextEnd(bytes, 0, true);
  if (nul != std::string_view::npos) {
    nulLine = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
    bytes.resize(nul);
  }
  return bytes;
}

}  // namespace

TXmlDocument::TXmlDocument(std::string bytes)
    : Text(XmlPlanToUtf8(CutAtNul(std::move(bytes), NulLine))), Breaks(Text) {
  // In place: pugixml only ends names and values with NULs in Text, and Breaks keeps its lines.
  // Parsing may take no more than the document's share more than documents hold already; pugixml
  // reports a refused block as out of memory and never throws.
  DocumentLimit = DocumentUsed + kDocumentShare * Text.size() + kDocumentAllowance;
  DocumentRefused = false;
  const pugi::xml_parse_result parsed =
      Document.load_buffer_inplace(Text.data(), Text.size(), kParseOptions, pugi::encoding_utf8);
  DocumentLimit = SIZE_MAX;
  if (parsed.status == pugi::status_out_of_memory && DocumentRefused)
    throw EPlanError(
        "not a flight plan: more XML elements and attributes than any plan of its "
        "size holds");
  if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
  // A document cut short by a NUL byte is named by it; one complete before it (a file padded
  // with zeros) is read as before.
  if (!parsed && NulLine != 0) NotWellFormed(NulLine, "a NUL byte, which XML does not allow");
  if (!parsed)
    NotWellFormed(Breaks.LineOf(static_cast<std::size_t>(parsed.offset)),
                  ParseProblem(parsed.status));
  CheckWellFormed();
}

// References are checked in every value of the plan, used or not: a plan that refers to an
// entity XML does not define is no XML plan, and its text would be guessed at.
void TXmlDocument::CheckWellFormed() const {
  const xml_node root = Root();
  std::string resolved, why;
  std::size_t bad = 0;
  std::vector<std::pair<const char*, const char*>> names;  // an element's attributes
  auto check = [&](const char* value, bool attribute) {
    if (*value && !ResolveReferences(value, attribute, resolved, bad, why))
      NotWellFormed(LineOf(value + bad), why);
  };

  for (xml_node node = root.next_sibling(); node; node = node.next_sibling())
    if (node.type() == pugi::node_element)
      NotWellFormed(LineOf(node.name()), "a second root element");

  // Every node once, in document order, without recursion: plans may nest deeply.
  xml_node node = root;
  while (node) {
    if (node.type() == pugi::node_element) {
      check(node.value(), false);  // the element's own text
      names.clear();
      for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        check(a.value(), true);
        names.emplace_back(a.name(), a.value());
      }
      if (names.size() > 1) {
        std::sort(names.begin(), names.end(),
                  [](const auto& x, const auto& y) { return std::strcmp(x.first, y.first) < 0; });
        for (std::size_t i = 1; i < names.size(); ++i)
          if (std::strcmp(names[i - 1].first, names[i].first) == 0)
            NotWellFormed(LineOf(names[i].second),
                          "attribute " + Shown(names[i].first) + " given twice");
      }
    } else if (node.type() == pugi::node_pcdata) {
      check(node.value(), false);
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    if (!node || node == root) break;
    node = node.next_sibling();
  }
}

std::string TXmlDocument::Value(xml_node element) {
  if (!element) return {};
  std::string text, part, why;
  std::size_t bad;
  ResolveReferences(element.value(), false, text, bad, why);  // checked when the plan was read
  for (xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata) {
      ResolveReferences(child.value(), false, part, bad, why);
      text += part;
    } else if (child.type() == pugi::node_cdata) {
      text += child.value();
    }
  }
  return std::string(TrimXml(text));
}

std::string TXmlDocument::Attribute(xml_node element, const char* name) {
  std::string text, why;
  std::size_t bad;
  ResolveReferences(element.attribute(name).value(), true, text, bad, why);
  return std::string(TrimXml(text));
}

}  // namespace skarvel
