#include "platform/xml.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "platform/markup.h"

namespace xml {
namespace {

// Bytes pass as they are: no code-page conversion, no line-end normalisation and no
// entity decoding by the parser (only the five predefined entities are decoded, below).
// CDATA sections stay nodes of their own so that they never count as character data;
// text of nothing but blanks is dropped.
constexpr unsigned kParseOptions = pugi::parse_cdata;

// The most that one parse may allocate, its copy of the bytes included. A real answer takes
// a few kilobytes, but a tree of tiny nodes takes some thirty times its text, so the
// reading ends where this runs out, as at any other fault.
constexpr size_t kParseMemory = 8 << 20;

// What the parse under way may still allocate; nothing while no parse is under way. The
// program parses on its one thread, so one count serves.
std::optional<size_t> parse_allowance;

void* AllocateWithinAllowance(size_t size) {
  if (parse_allowance) {
    if (size > *parse_allowance) return nullptr;
    *parse_allowance -= size;
  }
  return std::malloc(size);
}

void Release(void* block) {
  std::free(block);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimmedOfBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr size_t kNoFault = std::string_view::npos;

bool IsControlByte(char c) {
  return static_cast<unsigned char>(c) < 0x20 && !IsBlank(c);
}

size_t FirstControlByte(std::string_view bytes) {
  auto found = std::find_if(bytes.begin(), bytes.end(), IsControlByte);
  return found == bytes.end() ? kNoFault : static_cast<size_t>(found - bytes.begin());
}

// Where a document type declaration that begins at `at` ends: at its first ">" outside
// quotes and outside its internal subset; npos when it does not end.
size_t DoctypeEnd(std::string_view text, size_t at) {
  char quote = 0;
  int subset = 0;
  for (size_t i = at + 2; i < text.size(); ++i) {
    char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++subset;
    } else if (c == ']') {
      --subset;
    } else if (c == '>' && subset <= 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Where the prolog's markup that begins at `at` ends, or npos when none begins there.
size_t PrologMarkupEnd(std::string_view text, size_t at) {
  std::string_view rest = text.substr(at);
  auto through = [&](size_t open, std::string_view close) {
    size_t found = rest.find(close, open);
    return found == std::string_view::npos ? found : at + found + close.size();
  };
  if (rest.starts_with("<?")) return through(2, "?>");
  if (rest.starts_with("<!--")) return through(4, "-->");
  if (rest.starts_with("<!DOCTYPE")) return DoctypeEnd(text, at);
  return std::string_view::npos;
}

// Before the root only blanks, a byte-order mark, the XML declaration, processing
// instructions, comments and a document type declaration may stand: the parser skips any
// other text there without a word, so it is looked for here.
size_t PrologFault(std::string_view prolog) {
  size_t at = prolog.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < prolog.size()) {
    if (IsBlank(prolog[at])) {
      ++at;
      continue;
    }
    size_t end = PrologMarkupEnd(prolog, at);
    if (end == std::string_view::npos || end > prolog.size()) return at;
    at = end;
  }
  return kNoFault;
}

// The next node after `node` in document order within the tree below `top`, without
// recursion, so that no nesting depth can exhaust the stack.
pugi::xml_node NextBelow(pugi::xml_node node, pugi::xml_node top) {
  if (node.first_child()) return node.first_child();
  while (node != top) {
    if (node.next_sibling()) return node.next_sibling();
    node = node.parent();
  }
  return pugi::xml_node();
}

// Finds, by the nodes' places in the parsed bytes, the faults that the parser lets pass.
class FaultFinder {
 public:
  // The first fault's place in the parsed bytes, or kNoFault.
  static size_t Find(pugi::xml_node root, std::string_view bytes) {
    FaultFinder finder(root);
    finder.Search(root, bytes);
    return finder.first_;
  }

 private:
  explicit FaultFinder(pugi::xml_node root) : base_(root.name() - root.offset_debug()) {}

  void Search(pugi::xml_node root, std::string_view bytes) {
    Note(PrologFault(bytes.substr(0, ElementStart(root))));
    for (pugi::xml_node node = root; node; node = NextBelow(node, root)) {
      if (node.type() == pugi::node_pcdata) {
        Note(Within(node.value(), std::string_view(node.value()).find("]]>")));
      } else if (node.type() == pugi::node_element) {
        AttributeFaults(node);
      }
    }
    // Nothing may follow the root's end; a second root is where the reading stops.
    for (pugi::xml_node node = root.next_sibling(); node; node = node.next_sibling()) {
      if (node.type() == pugi::node_element) Note(ElementStart(node));
    }
  }

  size_t ElementStart(pugi::xml_node element) const {
    return static_cast<size_t>(element.offset_debug()) - 1;  // the "<" before the name
  }

  size_t Within(const char* text, size_t at) const {
    return at == std::string_view::npos ? kNoFault : static_cast<size_t>(text - base_) + at;
  }

  void Note(size_t fault) { first_ = std::min(first_, fault); }

  // A duplicate name (the later one is the fault) and "<" inside a value. Names are
  // sorted rather than compared in pairs, so that many attributes stay cheap.
  void AttributeFaults(pugi::xml_node element) {
    std::vector<std::string_view> names;
    for (pugi::xml_attribute attribute : element.attributes()) {
      names.emplace_back(attribute.name());
      Note(Within(attribute.value(), std::string_view(attribute.value()).find('<')));
    }
    std::sort(names.begin(), names.end(), [](std::string_view a, std::string_view b) {
      return a != b ? a < b : a.data() < b.data();
    });
    for (size_t i = 1; i < names.size(); ++i) {
      if (names[i] == names[i - 1]) Note(Within(names[i].data(), 0));
    }
  }

  const char* base_;  // where the parsed bytes begin, as the nodes' texts point into them
  size_t first_ = kNoFault;
};

}  // namespace

struct Document::Impl {
  pugi::xml_document document;

  void Load(std::string_view bytes) {
    [[maybe_unused]] static const bool installed =
        (pugi::set_memory_management_functions(&AllocateWithinAllowance, &Release), true);
    // Loading frees the earlier tree first, so the allowance is this tree's alone.
    parse_allowance = kParseMemory;
    document.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    parse_allowance.reset();
  }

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
  // The parser stops at its own faults; for those it lets pass, the bytes before the first
  // of them are parsed again, so that the tree holds what came before it and no more.
  std::string_view readable = bytes.substr(0, FirstControlByte(bytes));
  impl->Load(readable);
  if (pugi::xml_node root = impl->document.document_element()) {
    size_t fault = FaultFinder::Find(root, readable);
    if (fault != kNoFault) impl->Load(readable.substr(0, fault));
  }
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
