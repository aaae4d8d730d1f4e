/*
 * Checks the conversion of JSON text into AMFVariant and the cutting of a JSON object out of
 * surrounding text. Good input is compared by kind, value or the text written back; bad input must
 * give false and leave the target unchanged. In the table tests the failure message names the text
 * concerned.
 */
#include "JsonConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonConversionTest, ScalarsKeepTheirKinds)
{
    struct Case
    {
        const char* json;
        _VariantType kind;
        std::string text; // SerializeToJSON of the result
    };
    const Case cases[] = {
        {"null", VT_Null, "null"},
        {"true", VT_Bool, "true"},
        {"-7", VT_Int32, "-7"},
        {"2147483647", VT_Int32, "2147483647"},
        {"-4294967296", VT_Int64, "-4294967296"}, // beyond int: not wrapped
        {"18446744073709551615", VT_UInt64, "18446744073709551615"},
        {"2.5", VT_Double, "2.5"},
        {"\"caf\\u00e9\"", VT_String, "\"caf\xc3\xa9\""},
    };
    for (const Case& c : cases) {
        AMFVariant value;
        ASSERT_TRUE(ParseJsonToAMFVariant(c.json, value)) << c.json;
        EXPECT_EQ(static_cast<_VariantType>(value), c.kind) << c.json;
        EXPECT_EQ(value.SerializeToJSON(), c.text) << c.json;
    }
}

TEST(JsonConversionTest, ArrayOfNullAndIntegerHasTwoElements)
{
    AMFVariant value;
    ASSERT_TRUE(ParseJsonToAMFVariant("[null, 2]", value));
    ASSERT_TRUE(value.IsArray());
    ASSERT_EQ(value.MapSize(), 2u);
    // The null takes up a slot, so 2 stays at index 1. The u suffix makes the index plainly a
    // number, since a bare 0 can also be read as a null pointer.
    EXPECT_EQ(static_cast<_VariantType>(value[0u]), VT_Null);
    EXPECT_EQ(static_cast<int>(value[1u]), 2);
}

TEST(JsonConversionTest, ObjectsNestWithMembersByName)
{
    AMFVariant value;
    ASSERT_TRUE(ParseJsonToAMFVariant(R"({"b":{"list":[1,"x"]},"a":1,"empty":{}})", value));
    EXPECT_EQ(static_cast<int>(value["a"]), 1);
    EXPECT_EQ(static_cast<std::string>(value["b"]["list"][1u]), "x");
    // An object without members stays an object and does not turn into null or an empty array.
    EXPECT_EQ(static_cast<_VariantType>(value["empty"]), VT_Object);
    EXPECT_FALSE(value["empty"].IsArray());
}

TEST(JsonConversionTest, BadTextFailsAndLeavesTargetAlone)
{
    const char* bad[] = {"", "<html>error</html>", "{\"a\":", "[1 2]", "nul"};
    for (const char* text : bad) {
        // The preset 5 would show a write made before the error was found; "[1 2]", for one, goes
        // wrong after a valid element.
        AMFVariant value = 5;
        EXPECT_FALSE(ParseJsonToAMFVariant(text, value)) << "[" << text << "]";
        EXPECT_EQ(static_cast<int>(value), 5) << "[" << text << "]";
    }
}

TEST(JsonConversionTest, DeepNestingIsRefusedNotCrashing)
{
    // A parser that recurses for each level without a limit could run out of stack here; a plain
    // false is expected.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    AMFVariant value;
    EXPECT_FALSE(ParseJsonToAMFVariant(deep, value));
}

// The cut runs from the first "{" to the last "}" and does not check the JSON between. Some "}"
// must occur in the text, which is why the last case fails while the third succeeds with an object
// left open.
TEST(JsonConversionTest, CutKeepsTheWrappedObject)
{
    struct Case
    {
        const char* text;
        bool found;
        const char* object;
    };
    const Case cases[] = {
        {"var r = {\"a\": 1};", true, "{\"a\": 1}"},
        {"{\"a\":{\"b\":2}}", true, "{\"a\":{\"b\":2}}"},
        {"} then {\"a\":1", true, "{\"a\":1"}, // last "}" before first "{": to the end
        {"no braces", false, ""},
        {"only { opening", false, ""},
    };
    for (const Case& c : cases) {
        std::string object;
        EXPECT_EQ(CutJsonObject(c.text, object), c.found) << c.text;
        if (c.found)
            EXPECT_EQ(object, c.object) << c.text;
    }
}

} // namespace
