#include "platform/xml.h"

#include <pugixml.hpp>

#include "platform/markup.h"

namespace xml {
namespace {

// Bytes pass as they are: no code-page conversion, no line-end normalisation and no
// entity decoding by the parser (only the five predefined entities are decoded, below).
// CDATA sections stay nodes of their own so that they never count as character data;
// text of nothing but blanks is dropped.
constexpr unsigned kParseOptions = pugi::parse_cdata;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimmedOfBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

struct Document::Impl {
  pugi::xml_document document;

  pugi::xml_node FirstElement(std::string_view name) const {
    return document.find_node([name](pugi::xml_node node) {
      return node.type() == pugi::node_element && name == node.name();
    });
  }
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document Document::Parse(std::string_view bytes) {
  auto impl = std::make_unique<Impl>();
  // A fault ends the parse; the nodes read before it stay in the tree and are searched.
  impl->document.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
  return Document(std::move(impl));
}

bool Document::HasElement(std::string_view name) const {
  return impl_->FirstElement(name);
}

std::optional<std::string> Document::ElementText(std::string_view name) const {
  pugi::xml_node element = impl_->FirstElement(name);
  std::string text;
  bool run_ended = false;  // a child element followed the character data so far
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_element && !text.empty()) run_ended = true;
    if (child.type() != pugi::node_pcdata) continue;
    std::string_view data = child.value();
    if (TrimmedOfBlanks(data).empty()) continue;
    if (run_ended) return std::nullopt;  // a second run of character data
    text += data;
  }
  std::string_view trimmed = TrimmedOfBlanks(text);
  if (trimmed.empty()) return std::nullopt;
  return markup::Decoded(trimmed);
}

}  // namespace xml
