#include "platform/xml.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using std::nullopt;

struct Case {
  std::string document;
  const char* name;
  std::optional<std::string> text;
};

void ExpectTexts(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    xml::Document doc = xml::Document::Parse(c->document);
    EXPECT_EQ(doc.ElementText(c->name), c->text) << c->document << " / " << c->name;
    EXPECT_EQ(doc.HasElement(c->name), true) << c->document << " / " << c->name;
  }
}

TEST(Xml, ElementTextRules) {
  const Case cases[] = {
      {"<r><a>  x y \t\r\n</a></r>", "a", "x y"},
      {"<r><a>\r\n\t x</a></r>", "a", "x"},
      {"<r><a></a></r>", "a", nullopt},
      {"<r><a/></r>", "a", nullopt},
      {"<r><a> \t\r\n </a></r>", "a", nullopt},
      {"<a>x<b/>y</a>", "a", nullopt},  // two runs
      {"<a>x<b/></a>", "a", "x"},       // one run, then a child
      {"<a><b/>y</a>", "a", "y"},
      {"<a> <b/>y<c/> </a>", "a", "y"},  // blanks do not make a run
      {"<a>x<b>inner</b></a>", "b", "inner"},
      {"<a><b>inner</b></a>", "a", nullopt},  // a child's text is not the element's
      {"<a>x<!-- note -->y</a>", "a", "xy"},  // a comment does not end a run
      {"<a><![CDATA[data]]></a>", "a", nullopt},
      {"<a> <![CDATA[data]]> </a>", "a", nullopt},
      {"<a>x<![CDATA[data]]></a>", "a", "x"},
      {"<a>x<![CDATA[data]]>y</a>", "a", "xy"},  // only a child element ends a run
      {"<r><a/><a>x</a></r>", "a", nullopt},     // the first element's text, even when empty
  };
  ExpectTexts(std::begin(cases), std::end(cases));
}

TEST(Xml, OnlyPredefinedEntitiesAreDecoded) {
  const Case cases[] = {
      {"<a>&amp;&lt;&gt;&quot;&apos;</a>", "a", "&<>\"'"},
      {"<a>&amp;lt;</a>", "a", "&lt;"},  // decoded once
      {"<a>&#65;&#x41;&nbsp;&foo;</a>", "a", "&#65;&#x41;&nbsp;&foo;"},
      {"<a>a & b</a>", "a", "a & b"},
      {"<a> &amp; </a>", "a", "&"},
      {"<a>&AMP;</a>", "a", "&AMP;"},
  };
  ExpectTexts(std::begin(cases), std::end(cases));
}

TEST(Xml, BytesPassUnconverted) {
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Atenci\xF3n \x80</a>", "a",
       "Atenci\xF3n \x80"},
      {"<a>l\xEDnea 1\r\nl\xEDnea 2</a>", "a", "l\xEDnea 1\r\nl\xEDnea 2"},
  };
  ExpectTexts(std::begin(cases), std::end(cases));
}

TEST(Xml, FirstElementInDocumentOrderWithExactName) {
  xml::Document doc = xml::Document::Parse(
      "<r><x><tipoError>first</tipoError></x><tipoError>second</tipoError>"
      "<TipoError>capital</TipoError><ns:tipoError>prefixed</ns:tipoError><empty/></r>");
  EXPECT_EQ(doc.ElementText("tipoError"), "first");
  EXPECT_EQ(doc.ElementText("TipoError"), "capital");
  EXPECT_EQ(doc.ElementText("ns:tipoError"), "prefixed");
  EXPECT_FALSE(doc.HasElement("tipoerror"));
  EXPECT_FALSE(doc.HasElement("ns"));
  EXPECT_FALSE(doc.HasElement("missing"));
  EXPECT_EQ(doc.ElementText("missing"), nullopt);
  EXPECT_TRUE(doc.HasElement("empty"));

  xml::Document only_prefixed = xml::Document::Parse("<ns:tipoError>x</ns:tipoError>");
  EXPECT_FALSE(only_prefixed.HasElement("tipoError"));
}

TEST(Xml, MalformedInputKeepsWhatCameBeforeTheFault) {
  xml::Document cut = xml::Document::Parse("<r><codigoError>1</codigoError><mensajeError>sin fin");
  EXPECT_EQ(cut.ElementText("codigoError"), "1");
  EXPECT_TRUE(cut.HasElement("mensajeError"));

  xml::Document broken = xml::Document::Parse("<r><a>ok</a><b>x</c><d>after</d></r>");
  EXPECT_EQ(broken.ElementText("a"), "ok");
  EXPECT_FALSE(broken.HasElement("d"));

  for (std::string bytes : {std::string(), std::string("no xml at all"), std::string("<<<>>>&&"),
                            std::string("</r>"), std::string("<a b=>", 6)}) {
    xml::Document doc = xml::Document::Parse(bytes);
    EXPECT_FALSE(doc.HasElement("tipoError")) << bytes;
    EXPECT_EQ(doc.ElementText("tipoError"), nullopt) << bytes;
  }
}

TEST(Xml, AnyBytesAreAccepted) {
  std::string zip("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
  for (int b = 0; b < 256; ++b) zip += static_cast<char>(b);
  zip += std::string("<\0tipoError>\xFF<", 14);
  xml::Document doc = xml::Document::Parse(zip);
  EXPECT_FALSE(doc.HasElement("tipoError"));

  xml::Document moved = std::move(doc);
  EXPECT_FALSE(moved.HasElement("tipoError"));
}

}  // namespace
