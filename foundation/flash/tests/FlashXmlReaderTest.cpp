/*
 * Feeds XML texts to the reading half of the codec and checks the values, the return flag and the
 * state of the outputs. Two tables hold accepted and refused requests for ParseFlashInvoke, with
 * shared helpers that wrap value elements into a request for "f"; a third table covers
 * ParseFlashValue. Separate tests settle how deep nesting may go, both for a request text and for
 * a document the caller parsed itself. The last test sends values through BuildFlashInvoke and
 * back, which ties the reader to the writer.
 */
#include "FlashXml.h"
#include "FlashXmlTestValues.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ToString spells out every number's kind, so a double 7.0 never passes for an int 7.
std::string Described(const std::vector<AMFVariant>& values) {
    // Packing the list into one array gives a single text to compare, so a wrong count, order or
    // kind fails in one expectation that shows both lists whole.
    AMFVariant array = AMFVariant::MakeArray();
    for (const AMFVariant& value : values) array.PushToArray(value);
    return array.ToString();
}

// The arguments text holds just the value elements, which Invoke wraps into a request. The values
// must be an array, because the test unpacks it by index into the expected argument list.
struct ReadCase {
    const char* what;
    std::string arguments;
    AMFVariant values;
};

std::vector<ReadCase> ReadCases() {
    // What the object case must leave: its "a" comes twice and the second text wins, while the
    // empty "e", the property without an id and the foreign element add no key.
    AMFVariant object;
    object["a"] = "second";
    object["z"] = true;
    return {
        {"number reads as floating", "<number>7</number>", Array({7.0})},
        {"number blanks and prefix", "<number>  3.5xyz</number><number>1e3</number><number>abc</number>",
         Array({3.5, 1000.0, 0.0})},
        {"int reads as integer", "<int>42</int><int>-7</int>", Array({42, -7})},
        {"large int stays unsigned", "<int>4294967295</int>", Array({4294967295u})},
        {"larger int is 64-bit", "<int>-5000000000</int>", Array({AMFVariant::MakeInteger(VT_Int64, -5000000000LL)})},
        {"number or int without content is null", "<number /><int></int>", Array({AMFVariant(), AMFVariant()})},
        {"text", "<string>hello</string>", Array({"hello"})},
        {"blanks condensed", "<string>  two \n\t  words  </string>", Array({"two words"})},
        {"empty text stays text", "<string></string><string /><string>   </string>", Array({"", "", ""})},
        {"entities decoded", "<string>&lt;&gt;&amp;&quot;&apos;&#x41;&#x0A;</string>", Array({"<>&\"'A\n"})},
        {"UTF-8 text", "<string>Grüße 会议</string>", Array({"Grüße 会议"})},
        {"booleans with or without content", "<true /><false /><true>x</true><false>1</false>",
         Array({true, false, true, false})},
        {"other elements are null", "<null /><date>1</date><undefined />", Array({AMFVariant(), AMFVariant(), AMFVariant()})},
        {"array keeps document order", "<array><property id=\"1\"><string>b</string></property>"
                                       "<property id=\"0\"><string>a</string></property></array>",
         Array({Array({"b", "a"})})},
        {"nesting", "<array><property id=\"0\"><array><property id=\"0\"><int>1</int></property></array></property>"
                    "<property id=\"1\"><object><property id=\"k\"><null /></property></object></property></array>",
         Array({Array({Array({1}), [] { AMFVariant o; o["k"] = AMFVariant(); return o; }()})})},
        {"object members: empty, idless and foreign children left out, later duplicate wins",
         "<object><property id=\"a\"><string>first</string></property><property id=\"e\"></property>"
         "<property><true /></property><other id=\"o\"><true /></other>"
         "<property id=\"z\"><true /></property><property id=\"a\"><string>second</string></property></object>",
         Array({object})},
        {"empty object and array", "<object /><array />", Array({AMFVariant::MakeObject(), AMFVariant::MakeArray()})},
        {"texts and comments between values skipped", " x <!-- note --><int>1</int> y <int>2</int>", Array({1, 2})},
    };
}

TEST(FlashXmlReaderTest, EveryElementKindAsItsValue) {
    for (const ReadCase& c : ReadCases()) {
        std::string name;
        std::vector<AMFVariant> args;
        ASSERT_TRUE(ParseFlashInvoke(Invoke(c.arguments), name, args)) << c.what;
        EXPECT_EQ(name, "f") << c.what;
        std::vector<AMFVariant> expected;
        // An array made by Array is indexed from 0 to MapSize() - 1, so this recovers the
        // arguments in order. Describing both sides through the same helper keeps formatting out
        // of the comparison.
        for (size_t i = 0; i < c.values.MapSize(); ++i) expected.push_back(c.values[i]);
        EXPECT_EQ(Described(args), Described(expected)) << c.what;
    }
}

TEST(FlashXmlReaderTest, RequestWithoutArgumentsHasNoValues) {
    // Stale outputs show that a successful parse replaces what the caller passed in; if it
    // appended, args would still hold 1 and 2.
    std::string name = "stale";
    std::vector<AMFVariant> args{1, 2};
    EXPECT_TRUE(ParseFlashInvoke("<invoke name=\"createcomplete\" returntype=\"xml\" />", name, args));
    EXPECT_EQ(name, "createcomplete");
    EXPECT_TRUE(args.empty());
    EXPECT_TRUE(ParseFlashInvoke("<invoke name=\"x\"><arguments /></invoke>", name, args));
    EXPECT_TRUE(args.empty());
}

struct RefusedCase {
    const char* what;
    std::string xml;
};

// Each level adds an array and a property, so depth n puts 2n open elements below "invoke" and
// "arguments": 40 levels give 82. The innermost null closes itself and does not raise the count in
// FlashXmlNestingWithin.
std::string DeepArrays(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<array><property id=\"0\">";
        close += "</property></array>";
    }
    return Invoke(open + "<null />" + close);
}

const std::vector<RefusedCase>& RefusedCases() {
    // Built once, since the deepest case alone is about 4.3 MB (100000 levels of 43 bytes). The
    // NUL case needs its length spelled out, 17 + 1 + 9 = 27, or the string would end at the NUL.
    // FlashXmlNestingWithin accepts the empty text, "hello", the cut-off request and the
    // mismatched end tag, as it neither compares tag names nor requires the depth to return to
    // zero; their refusal has to come from another step.
    static const std::vector<RefusedCase> cases = {
        {"empty text", ""},
        {"not XML", "hello"},
        {"another root", "<call name=\"f\"><arguments /></call>"},
        {"missing name", "<invoke returntype=\"xml\"><arguments><int>1</int></arguments></invoke>"},
        {"empty name", "<invoke name=\"\"><arguments /></invoke>"},
        {"cut off after the start", "<invoke name=\"f\" returntype=\"xml\"><arguments><int>1</int>"},
        {"mismatched end tag", "<invoke name=\"f\"><arguments><int>1</string></arguments></invoke>"},
        {"unquoted attribute with quote", "<invoke name=f\"><arguments /></invoke>"},
        {"stray end tag", "</arguments><invoke name=\"f\" />"},
        {"unclosed comment", "<invoke name=\"f\" /><!-- x"},
        {"declaration", "<?xml version=\"1.0\"?><invoke name=\"f\" />"},
        {"NUL byte", std::string("<invoke name=\"f\">\0</invoke>", 27)},
        // A bad lead byte would make the parser swallow the end tag after it.
        {"not UTF-8", Invoke("<string>\xF0</string><string>x</string>")},
        {"cut-off UTF-8", Invoke("<string>a</string>") + "\xE4\xBC"},
        {"overlong UTF-8", Invoke("<string>\xC0\xBC</string>")},
        {"nesting too deep", DeepArrays(40)},
        {"nesting far too deep", DeepArrays(100000)},
    };
    return cases;
}

TEST(FlashXmlReaderTest, RefusedRequestsGiveNothing) {
    for (const RefusedCase& c : RefusedCases()) {
        std::string name = "stale";
        // Filled outputs prove that a refusal also empties them, so a caller that overlooks the
        // return value cannot act on an earlier request.
        std::vector<AMFVariant> args{1};
        EXPECT_FALSE(ParseFlashInvoke(c.xml, name, args)) << c.what;
        EXPECT_EQ(name, "") << c.what;
        EXPECT_TRUE(args.empty()) << c.what;
        ParseFlashRequest(c.xml, name, args);
        EXPECT_EQ(name, "") << c.what;
    }
}

TEST(FlashXmlReaderTest, NestingUpToTheLimitIsRead) {
    // Each array level is two elements deep, below "invoke" and "arguments".
    std::string name;
    std::vector<AMFVariant> args;
    ASSERT_TRUE(ParseFlashInvoke(DeepArrays(kMaxFlashXmlDepth / 2 - 2), name, args));
    // Following element 0 down to the null counts the levels that survived, which catches a reader
    // that returns true but cuts the tree short.
    const AMFVariant* value = &args.at(0);
    int depth = 0;
    while (value->IsArray()) {
        value = &(*value)[0u];
        ++depth;
    }
    EXPECT_EQ(depth, kMaxFlashXmlDepth / 2 - 2);
}

TEST(FlashXmlReaderTest, ParseFlashArgumentsOnAnyContainer) {
    std::vector<AMFVariant> values;
    EXPECT_FALSE(ParseFlashArguments(nullptr, values));
    TiXmlDocument document;
    document.Parse("<object><property id=\"n\"><number>1.5</number></property><property id=\"s\"><string>t</string>"
                   "</property></object>");
    // The document holds one value; each property holds one more.
    values.push_back(AMFVariant("kept"));
    // Unlike ParseFlashInvoke, this call appends: "kept" stays at index 0 and the object lands at
    // index 1. The container can be the document node itself, whose child element then counts as
    // an argument.
    ASSERT_TRUE(ParseFlashArguments(&document, values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].AsString(), "kept");
    EXPECT_EQ(values[1]["n"].AsDouble(), 1.5);
    EXPECT_EQ(values[1]["s"].AsString(), "t");
    std::vector<AMFVariant> members;
    // The members list is not cleared between the calls, so the values pile up in property order:
    // 1.5, then "t".
    for (const TiXmlElement* property = document.RootElement()->FirstChildElement(); property;
         property = property->NextSiblingElement())
        ASSERT_TRUE(ParseFlashArguments(property, members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].AsDouble(), 1.5);
    EXPECT_EQ(members[1].AsString(), "t");
}

TEST(FlashXmlReaderTest, ParseFlashArgumentsStopsAtTheDepthLimit) {
    // A caller's own document is not scanned first; the reader bounds itself.
    std::string xml;
    // Each pass nests two elements, so the text goes more than twice as deep as the limit.
    for (int i = 0; i < kMaxFlashXmlDepth + 10; ++i) xml += "<array><property>";
    xml += "<true />";
    for (int i = 0; i < kMaxFlashXmlDepth + 10; ++i) xml += "</property></array>";
    TiXmlDocument document;
    document.Parse(("<arguments>" + xml + "</arguments>").c_str());
    std::vector<AMFVariant> values;
    EXPECT_FALSE(ParseFlashArguments(document.RootElement(), values));
    // A false return does not undo the appending: the outermost array, read before the limit was
    // met, stays in the output.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(values[0].IsArray());
}

// The value is what the output must hold afterwards, and it is null for each failed read. A null
// answer therefore differs from no answer just by the read flag.
struct AnswerCase {
    const char* what;
    const char* xml;
    bool read;
    AMFVariant value;
};

TEST(FlashXmlReaderTest, AnswersReadAsOneValue) {
    AMFVariant page;
    page["m_curPageNum"] = 3.0;
    const AnswerCase cases[] = {
        {"object answer", "<object><property id=\"m_curPageNum\"><number>3</number></property></object>", true, page},
        {"text answer", "<string>sent</string>", true, AMFVariant("sent")},
        {"null answer", "<null />", true, AMFVariant()},
        {"no answer", "", false, AMFVariant()},
        {"two values", "<true /><false />", false, AMFVariant()},
        {"malformed", "<object><property id=\"a\">", false, AMFVariant()},
    };
    for (const AnswerCase& c : cases) {
        // 99 equals none of the expected values, so an output left untouched by a failed read
        // would show.
        AMFVariant value = 99;
        EXPECT_EQ(ParseFlashValue(c.xml, value), c.read) << c.what;
        EXPECT_EQ(value.ToString(), c.value.ToString()) << c.what;
    }
}

TEST(FlashXmlReaderTest, WrittenValuesReadBack) {
    AMFVariant record;
    record["m_FileID"] = 12u;
    record["name"] = "Plan <v2> & \"final\" 会议";
    // The ampersand is escaped on writing, so this must read back as the same characters and not
    // as a decoded "A".
    record["refs"] = "&#x41; stays &#x text";
    record["empty"] = "";
    record["pages"] = Array({1.5, false, AMFVariant(), Array({"x"})});
    // The plain second argument checks that a nested record does not disturb the argument that
    // follows it.
    const AMFVariant args = Array({record, "tail"});
    std::string name;
    std::vector<AMFVariant> read;
    ASSERT_TRUE(ParseFlashInvoke(BuildFlashInvoke("ShowPage", args), name, read));
    EXPECT_EQ(name, "ShowPage");
    ASSERT_EQ(read.size(), 2u);
    // Numbers come back as doubles: compare by value.
    EXPECT_TRUE(read[0] == record) << read[0].ToString();
    EXPECT_EQ(read[1].AsString(), "tail");
    EXPECT_EQ(read[0]["refs"].AsString(), "&#x41; stays &#x text");
}

}  // namespace
