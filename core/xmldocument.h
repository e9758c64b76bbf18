// An XML plan's document, read and checked once (pugixml's types: included only in core).
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "core/xmltext.h"

namespace skarvel {

// The plan's bytes as UTF-8 (XmlPlanToUtf8), parsed in place and checked: well-formed, one root
// element, no attribute twice, every reference known, in every value of the plan, used or not.
// Throws EPlanError ("not a well-formed XML plan (line N: ...)") otherwise. The document's names
// and values point into the document's own text, so it is neither copied nor moved.
class TXmlDocument {
 public:
  explicit TXmlDocument(std::string bytes);
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  pugi::xml_node Root() const { return Document.document_element(); }
  // The 1-based line of a name or value of the document.
  std::size_t LineOf(const char* inText) const {
    return Breaks.LineOf(static_cast<std::size_t>(inText - Text.data()));
  }
  std::size_t LineOf(pugi::xml_node node) const { return LineOf(node.name()); }

  // The element's text (its own, its text children and CDATA sections), references resolved,
  // trimmed; "" for a missing element.
  static std::string Value(pugi::xml_node element);
  // The attribute's value, references resolved, trimmed; "" for a missing attribute.
  static std::string Attribute(pugi::xml_node element, const char* name);

 private:
  void CheckWellFormed() const;

  std::size_t NulLine = 0;  // the line of a NUL byte the plan's bytes were cut at, or 0
  std::string Text;         // the plan as UTF-8, parsed in place: the document's names and values
  TLineBreaks Breaks;
  pugi::xml_document Document;
};

}  // namespace skarvel
