// The XML reader: parses an answer held in memory, any bytes, without ever stopping the
// program; a fault ends the reading quietly and keeps what was read before it. Besides
// malformed markup these are faults: text other than blanks outside the root element, a
// second root or anything else after the root's end, a duplicate attribute, a control
// byte (below 0x20 but TAB, CR and LF), "]]>" in character data, "<" in an attribute value,
// and a tree that would take more memory than one parse may use (8 MiB).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace xml {

class Document {
 public:
  static Document Parse(std::string_view bytes);
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // Whether an element of exactly this name (case counts; a prefix is part of the name)
  // stands anywhere in the document.
  bool HasElement(std::string_view name) const;

  // The text of the first element of that name in document order: its character data with
  // leading and trailing blanks, tabs, CRs and LFs removed and the five predefined
  // entities decoded. Nothing when the element is missing, holds no character data but
  // blanks (CDATA does not count), or holds it in runs separated by child elements.
  std::optional<std::string> ElementText(std::string_view name) const;

 private:
  struct Impl;
  explicit Document(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace xml
