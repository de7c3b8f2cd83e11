/*
 * Checks what the XML reader gives for sound, damaged and arbitrary bytes. Each test parses a text
 * into a Document and asks it by name with HasElement and ElementText, which answer for the first
 * element of that name. Parse reports no error: a fault shows only in that later elements are
 * missing. Tables of cases with the same shape go through ExpectTexts; the tests on faults and
 * limits look for an element placed after the critical spot.
 */
#include "platform/xml.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using std::nullopt;

// `text` is what ElementText must give; nullopt stands for an element that is present but has no
// text of its own.
struct Case {
  std::string document;
  const char* name;
  std::optional<std::string> text;
};

// Takes a pointer range so that arrays of any length fit. HasElement must be true in every case,
// which keeps a nullopt result from passing merely because the element was not read.
void ExpectTexts(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    xml::Document doc = xml::Document::Parse(c->document);
    EXPECT_EQ(doc.ElementText(c->name), c->text) << c->document << " / " << c->name;
    EXPECT_EQ(doc.HasElement(c->name), true) << c->document << " / " << c->name;
  }
}

// Blanks, tabs, CR and LF are trimmed at both ends of the text. An element gives its text only
// when it has exactly one run that is not blank: "x<b/>y" has two and gives nothing, " <b/>y<c/> "
// has one and gives "y". CDATA content is left out, yet it does not split the run around it.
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

// The five predefined entities are replaced in a single pass, so "&amp;lt;" ends as "&lt;" and not
// as "<". Numeric references, unknown names and "&AMP;" stay as written, and a lone "&" is no
// fault.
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

// The declared encoding changes nothing: the byte F3 comes out as F3, not as UTF-8. A CR LF inside
// the text also stays two bytes, although the XML standard has parsers turn it into one LF.
TEST(Xml, BytesPassUnconverted) {
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Atenci\xF3n \x80</a>", "a",
       "Atenci\xF3n \x80"},
      {"<a>l\xEDnea 1\r\nl\xEDnea 2</a>", "a", "l\xEDnea 1\r\nl\xEDnea 2"},
  };
  ExpectTexts(std::begin(cases), std::end(cases));
}

TEST(Xml, FirstElementInDocumentOrderWithExactName) {
  // The first tipoError lies deeper than the second, which shows that document order decides and
  // not depth. A prefix is part of the name, so "ns:tipoError" is found only in full.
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
  // The input stops inside mensajeError: the element counts as present although its end tag never
  // came.
  xml::Document cut = xml::Document::Parse("<r><codigoError>1</codigoError><mensajeError>sin fin");
  EXPECT_EQ(cut.ElementText("codigoError"), "1");
  EXPECT_TRUE(cut.HasElement("mensajeError"));

  // "</x>" does not match the open "b", so reading stops there and "d" is lost.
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

// Each document holds a fault at the marked place; what stands before it is read, nothing
// after it: `kept` is found with its text, `lost` is not found.
TEST(Xml, ReadingEndsAtTheFirstFault) {
  struct FaultCase {
    const char* what;
    std::string document;
    const char* kept;  // nullptr: nothing is kept
    std::optional<std::string> kept_text;
    const char* lost;
  };
  // A fault inside a start tag still keeps the element but not its content: with x given twice,
  // "a" is found without text. A fault inside text keeps what stood before it, so "t", a control
  // byte and "u" give "t". The document with the NUL byte is built with its length, 20, since a
  // plain literal would end at that byte.
  const FaultCase cases[] = {
      {"text before the root", "Service error\n<r><cuitContribuyente>1</cuitContribuyente></r>",
       nullptr, nullopt, "cuitContribuyente"},
      {"text between prolog and root", "<?xml version=\"1.0\"?><!-- c -->x<r><a>1</a></r>", nullptr,
       nullopt, "a"},
      {"a second root", "<e><tipoError>E</tipoError></e>\r\n<r><cuit>1</cuit></r>", "tipoError",
       "E", "cuit"},
      {"text, then a root after the root", "<e><t>E</t></e>more<r><cuit>1</cuit></r>", "t", "E",
       "cuit"},
      {"a duplicate attribute", "<r><a x=\"1\" x=\"2\">t</a><b>u</b></r>", "a", nullopt, "b"},
      {"a duplicate attribute, other first", "<r><a x=\"1\" y=\"\" x=\"\"/><b/></r>", "a", nullopt,
       "b"},
      {"a control byte in text", std::string("<r><a>t\x01u</a><b/></r>"), "a", "t", "b"},
      {"a NUL byte", std::string("<r><a>t</a>\0<b/></r>", 20), "a", "t", "b"},
      {"a control byte in a comment", "<r><a>t</a><!-- \x1F --><b/></r>", "a", "t", "b"},
      {"]]> in text", "<r><a>t]]>u</a><b/></r>", "a", "t", "b"},
      {"< in an attribute value", "<r><a>t</a><b x=\"<\">u</b><c/></r>", "a", "t", "c"},
  };
  for (const FaultCase& c : cases) {
    xml::Document doc = xml::Document::Parse(c.document);
    if (c.kept != nullptr) {
      EXPECT_TRUE(doc.HasElement(c.kept)) << c.what;
      EXPECT_EQ(doc.ElementText(c.kept), c.kept_text) << c.what;
    }
    EXPECT_FALSE(doc.HasElement(c.lost)) << c.what;
  }
}

TEST(Xml, ATreeBeyondTheReadersMemoryEndsWhereTheMemoryRanOut) {
  // Each round adds an element and a text run, 800,000 nodes in about 2 MB of input, enough to use
  // up the reader's memory before "last" is reached.
  std::string document = "<r><first>t</first>";
  for (int i = 0; i < 400000; ++i) document += "<a/>x";
  xml::Document doc = xml::Document::Parse(document + "<last/></r>");
  EXPECT_EQ(doc.ElementText("first"), "t");
  EXPECT_TRUE(doc.HasElement("a"));
  EXPECT_FALSE(doc.HasElement("last"));
  // The next document gets the whole allowance again.
  EXPECT_TRUE(xml::Document::Parse("<r><a/><last/></r>").HasElement("last"));
}

// These documents hold things that resemble faults but are allowed: "]]>" inside an attribute
// value, "]>" inside a quoted entity value, a CDATA section whose content is "]]", and attributes
// x, X and ns:x, which are three different names. "z" is the last element in each, so finding it
// proves that reading did not stop early.
TEST(Xml, SoundDocumentsAreReadWhole) {
  const std::string documents[] = {
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r><a x=\"1\" "
      "y=\"]]>\">t</a><z/></r>\r\n",
      "\xEF\xBB\xBF<r><a>t</a><z/></r>",
      " \t\r\n<!-- before --><?pi x?><!DOCTYPE r [<!ENTITY e \"]>\">]>\n<r><a>t</a><z/></r>",
      "<r><a>t\tu</a><![CDATA[]]]]><z/></r>  \n",
      "<r><a x=\"1\" X=\"2\" ns:x=\"3\">t</a><z/></r>",
  };
  for (const std::string& document : documents) {
    xml::Document doc = xml::Document::Parse(document);
    EXPECT_TRUE(doc.HasElement("z")) << document;
    EXPECT_TRUE(doc.ElementText("a").has_value()) << document;
  }
}

TEST(Xml, AnyBytesAreAccepted) {
  // The lengths are given because both literals contain NUL bytes, which would otherwise cut them
  // short.
  std::string zip("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
  for (int b = 0; b < 256; ++b) zip += static_cast<char>(b);
  zip += std::string("<\0tipoError>\xFF<", 14);
  xml::Document doc = xml::Document::Parse(zip);
  EXPECT_FALSE(doc.HasElement("tipoError"));

  // A document must keep answering after it has been moved into another object.
  xml::Document moved = std::move(doc);
  EXPECT_FALSE(moved.HasElement("tipoError"));
}

}  // namespace
