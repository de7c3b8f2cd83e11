/*
 * Table checks of escaping a chosen set of characters and of decoding the five predefined
 * entities.
 */
#include "platform/markup.h"

#include <gtest/gtest.h>

namespace {

TEST(Markup, EscapesTheChosenCharacters) {
  struct Case {
    const char* text;
    const char* characters;
    const char* escaped;
  } cases[] = {
      {"a<b>&\"c'", "&<>\"'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"a<b>&\"c'", "&<>", "a&lt;b&gt;&amp;\"c'"},
      {"20150701", "&<>\"'", "20150701"},
      {"&amp;", "&", "&amp;amp;"},
      {"", "&<>", ""},
  };
  // An ampersand that already starts an entity is escaped again: "&amp;" becomes "&amp;amp;".
  for (const Case& c : cases) EXPECT_EQ(markup::Escaped(c.text, c.characters), c.escaped) << c.text;
}

// Decoding makes one pass, so "&amp;lt;" ends as "&lt;"; other, uppercase or unterminated entities
// stay as written.
TEST(Markup, DecodesOnlyThePredefinedEntities) {
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&amp;lt;", "&lt;"},
      {"&nbsp;&#65;&AMP;", "&nbsp;&#65;&AMP;"},
      {"a & b", "a & b"},
      {"&amp", "&amp"},
  };
  for (const Case& c : cases) EXPECT_EQ(markup::Decoded(c.text), c.decoded) << c.text;
}

}  // namespace
