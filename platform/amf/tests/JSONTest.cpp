/*
 * Compares the text AMFVariant writes with exact expected strings, through SerializeToJSON for
 * strict JSON and through ToString for a form that also tells number kinds apart.
 */
#include "AMFVariant.h"
#include "AMFVariantPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct JsonCase {
    const char* name;
    AMFVariant value;
    const char* json;
};

// JSON arrays cannot hold named members, so this mix must come out as an object with the elements
// under "0" and "1".
AMFVariant Mixed() {
    AMFVariant v;
    v.PushToArray(AMFVariant("a"));
    v.PushToArray(AMFVariant(2));
    v["name"] = true;
    return v;
}

AMFVariant Nested() {
    AMFVariant v;
    // The indexed write makes "b" an array holding one null; assigning null does not drop the
    // element.
    v["b"][0u] = AMFVariant();
    v["a"] = AMFVariant::MakeObject();
    v["c"] = AMFVariant::MakeArray();
    return v;
}

// Each invalid byte gets its own replacement: \xFF one, \xC3 before "(" one, and the encoded
// surrogate \xED\xA0\x80 three. NaN and infinity have no JSON form and become null.
TEST(AMFVariantJSON, ValuesBecomeValidJSON) {
    const JsonCase cases[] = {
        {"null", AMFVariant(), "null"},
        {"bool", AMFVariant(false), "false"},
        {"int", AMFVariant(-12), "-12"},
        {"uint64", AMFVariant(UINT64_MAX), "18446744073709551615"},
        {"double", AMFVariant(0.1), "0.1"},
        {"integral double", AMFVariant(5.0), "5"},
        {"NaN", AMFVariant(std::nan("")), "null"},
        {"infinity", AMFVariant(INFINITY), "null"},
        {"quotes and backslash", AMFVariant("say \"hi\" \\ there"), R"("say \"hi\" \\ there")"},
        {"control characters", AMFVariant(std::string("a\n\t\x01\x1f\0b", 7)), R"("a\n\t\u0001\u001f\u0000b")"},
        {"UTF-8 passes through", AMFVariant("caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"),
         "\"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\""},
        {"invalid UTF-8 replaced", AMFVariant("a\xFF\xC3(\xED\xA0\x80z"), R"("a\ufffd\ufffd(\ufffd\ufffd\ufffdz")"},
        {"truncated UTF-8 at the end", AMFVariant("x\xE4\xB8"), R"("x\ufffd\ufffd")"},
        {"key escaping", [] { AMFVariant v; v["k\"\n"] = 1; return v; }(), R"({"k\"\n":1})"},
        {"object in key order with nesting", Nested(), R"({"a":{},"b":[null],"c":[]})"},
        {"array with keyed members", Mixed(), R"({"0":"a","1":2,"name":true})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.SerializeToJSON(), c.json) << c.name;
}

TEST(AMFVariantJSON, ToStringSpellsOutNumberKinds) {
    AMFVariant v;
    // Both members hold 3, but only the unsigned one carries its kind in the output.
    v["u"] = 3u;
    v["d"] = 3.0;
    EXPECT_EQ(v.ToString(), R"({"d":3,"u":3 (UInt32)})");
}

}  // namespace
