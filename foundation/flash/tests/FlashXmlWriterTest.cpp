/*
 * Compares the exact text that BuildFlashInvoke produces with expected requests, value kind by
 * value kind. The table cases go in as the single argument of a request for "f", and Invoke builds
 * the expected text around the element. Further tests cover the arguments element, the quoting of
 * the name, and the helpers that append elements to a TinyXML parent. The last one swaps the
 * global locale while it writes and reads, and restores it before any assertion.
 */
#include "FlashXml.h"
#include "FlashXmlTestValues.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <string>
#include <vector>

namespace {

struct WriteCase {
    const char* what;
    AMFVariant value;
    const char* element;
};

std::vector<WriteCase> WriteCases() {
    AMFVariant object;
    // Set in the order b, a while the expected text has a first: the output follows the key order,
    // not the order of assignment.
    object["b"] = 2;
    object["a"] = "x";
    AMFVariant nested = Array({Array({1}), AMFVariant::MakeObject(), Array({})});
    // This array also gets a member under a text key. Its indexed elements alone are written, so
    // "extra" must not appear.
    AMFVariant arrayWithMembers = Array({true});
    arrayWithMembers["extra"] = 1;
    // The kind of a number decides its form, not its value: whole kinds print plain digits, while
    // floating kinds and dates get six decimals. The date 1000.0 becomes 1000.000000, but the int
    // 2 stays 2.
    return {
        {"null", AMFVariant(), "<null />"},
        {"text", AMFVariant("hello"), "<string>hello</string>"},
        {"empty text keeps both tags", AMFVariant(""), "<string></string>"},
        {"true", AMFVariant(true), "<true />"},
        {"false", AMFVariant(false), "<false />"},
        {"int", AMFVariant(-42), "<number>-42</number>"},
        {"short", AMFVariant(static_cast<short>(-3)), "<number>-3</number>"},
        {"unsigned short", AMFVariant(static_cast<unsigned short>(65535)), "<number>65535</number>"},
        {"unsigned stays unsigned", AMFVariant(4294967295u), "<number>4294967295</number>"},
        {"64-bit whole", AMFVariant::MakeInteger(VT_Int64, -5000000000LL), "<number>-5000000000</number>"},
        {"unsigned 64-bit whole", AMFVariant(18446744073709551615ULL), "<number>18446744073709551615</number>"},
        {"double, six decimals", AMFVariant(2.5), "<number>2.500000</number>"},
        {"float", AMFVariant(0.25f), "<number>0.250000</number>"},
        {"negative double rounds", AMFVariant(-1.0000005), "<number>-1.000001</number>"},
        {"date is floating", AMFVariant::MakeNumber(VT_Date, 1000.0), "<number>1000.000000</number>"},
        {"members in key order", object,
         "<object><property id=\"a\"><string>x</string></property>"
         "<property id=\"b\"><number>2</number></property></object>"},
        {"nesting", nested,
         "<array><property id=\"0\"><array><property id=\"0\"><number>1</number></property></array></property>"
         "<property id=\"1\"><object /></property><property id=\"2\"><array /></property></array>"},
        {"array members are not elements", arrayWithMembers, "<array><property id=\"0\"><true /></property></array>"},
        {"markup escaped", AMFVariant("a<b>&\"c'"), "<string>a&lt;b&gt;&amp;&quot;c&apos;</string>"},
        {"control bytes as references", AMFVariant("a\x01\tb\n"), "<string>a&#x01;&#x09;b&#x0A;</string>"},
        {"UTF-8 unchanged", AMFVariant("Grüße 会议"), "<string>Grüße 会议</string>"},
        // The library as shipped escapes every ampersand, so a text that looks
        // like a character reference cannot smuggle markup into a request.
        {"character-reference text stays text", AMFVariant("&#x3C;b&#x</string><true />;"),
         "<string>&amp;#x3C;b&amp;#x&lt;/string&gt;&lt;true /&gt;;</string>"},
        {"key escaped", [] { AMFVariant o; o["\"k&"] = AMFVariant(); return o; }(),
         "<object><property id='&quot;k&amp;'><null /></property></object>"},
    };
}

TEST(FlashXmlWriterTest, EveryValueKindAsItsElement) {
    for (const WriteCase& c : WriteCases())
        EXPECT_EQ(BuildFlashInvoke("f", Array({c.value})), Invoke(c.element)) << c.what;
}

TEST(FlashXmlWriterTest, ArgumentsInIndexOrder) {
    EXPECT_EQ(BuildFlashInvoke("f", Array({3, "a<b", true, AMFVariant()})),
              Invoke("<number>3</number><string>a&lt;b</string><true /><null />"));
}

// A null value is what drops the element; an empty array keeps it, so the two can be told apart in
// the request.
TEST(FlashXmlWriterTest, ArgumentsElementFollowsTheArgumentValue) {
    EXPECT_EQ(BuildFlashInvoke("f", AMFVariant::MakeArray()), "<invoke name=\"f\" returntype=\"xml\"><arguments /></invoke>");
    EXPECT_EQ(BuildFlashInvoke("f", AMFVariant()), "<invoke name=\"f\" returntype=\"xml\" />");
    // Not an array: nothing to pass, but the caller asked for arguments.
    EXPECT_EQ(BuildFlashInvoke("f", AMFVariant(5)), "<invoke name=\"f\" returntype=\"xml\"><arguments /></invoke>");
}

// A double quote in the name makes the library switch that attribute to single quotes, while the
// quote itself is still escaped. Tests that compare whole requests depend on this form.
TEST(FlashXmlWriterTest, NameQuotedAsTheLibraryPrintsIt) {
    EXPECT_EQ(BuildFlashInvoke("a<b", AMFVariant()), "<invoke name=\"a&lt;b\" returntype=\"xml\" />");
    EXPECT_EQ(BuildFlashInvoke("say \"hi\"", AMFVariant()), "<invoke name='say &quot;hi&quot;' returntype=\"xml\" />");
}

// The helpers link the new element into the parent, which then owns it. The returned pointers are
// borrowed and end with the parent, so nothing is deleted here.
TEST(FlashXmlWriterTest, WriteHelpersReturnTheAppendedElement) {
    TiXmlElement parent("arguments");
    TiXmlElement* array = WriteFlashArray(&parent, Array({1, 2}));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->ValueStr(), "array");
    EXPECT_EQ(array->Parent(), &parent);
    AMFVariant object;
    object["k"] = 1;
    TiXmlElement* written = WriteFlashObject(&parent, object);
    EXPECT_EQ(written->ValueStr(), "object");
    EXPECT_EQ(WriteFlashValue(&parent, AMFVariant(1.5))->ValueStr(), "number");
    int children = 0;
    for (const TiXmlNode* child = parent.FirstChild(); child; child = child->NextSibling()) ++children;
    // Nested items hang below their own array or object, so three calls add exactly three direct
    // children.
    EXPECT_EQ(children, 3);
}

// A decimal comma in the process locale must not reach the movie.
struct CommaDecimal : std::numpunct<char> {
    // The struct inherits the facet id of numpunct<char> and so takes its place in a locale: a
    // stream using it prints 2.5 as 2,5.
    char do_decimal_point() const override { return ','; }
};

TEST(FlashXmlWriterTest, NumbersIgnoreTheProcessLocale) {
    // The locale owns the facet and deletes it with its last copy. The change reaches the whole
    // process, so the previous locale is kept to be put back.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string written = BuildFlashInvoke("f", Array({2.5}));
    std::string name;
    std::vector<AMFVariant> args;
    // The result is stored and not asserted until the old locale is back: a failing ASSERT returns
    // at once and would leave the comma in force for later tests.
    const bool read = ParseFlashInvoke(Invoke("<number>2.75</number>"), name, args);
    std::locale::global(previous);
    EXPECT_EQ(written, Invoke("<number>2.500000</number>"));
    ASSERT_TRUE(read);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].AsDouble(), 2.75);
}

}  // namespace
