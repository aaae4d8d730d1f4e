/*
 * Checks the exact bytes and the limits of the two binary forms of a value. Serialize and
 * Deserialize use AMF0 plus extra markers that keep the kind of each number, while the AMF0 calls
 * write plain doubles and refuse those markers. Most tests build bytes by hand or from a sample
 * tree, read them and compare with SameTree. The failure tests also check what is left in the
 * output after a refused read.
 */
#include "AMFVariant.h"
#include "AMFVariantPrinter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Equal values and equal kinds all the way down (operator== alone lets an
// int equal a double).
::testing::AssertionResult SameTree(const AMFVariant& a, const AMFVariant& b, const std::string& path = "$") {
    // Arrays and objects both have the type VT_Object, so IsArray has to be compared as well.
    if (a.Type() != b.Type() || a.IsArray() != b.IsArray())
        return ::testing::AssertionFailure() << path << ": kind " << int(a.Type()) << " vs " << int(b.Type());
    // Comes before the descent, so that b is known to hold the elements and keys the loops below
    // ask it for.
    if (a != b) return ::testing::AssertionFailure() << path << ": " << a.ToString() << " vs " << b.ToString();
    for (size_t i = 0; a.IsArray() && i < a.MapSize(); ++i) {
        auto r = SameTree(a[i], b[i], path + "[" + std::to_string(i) + "]");
        if (!r) return r;
    }
    for (const auto& [key, member] : a) {
        auto r = SameTree(member, b[key], path + "." + key);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// Builds the string byte by byte, so zero bytes are kept; a plain literal passed as a C string
// would end at the first one.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

AMFVariant EveryKind() {
    AMFVariant v;
    v["null"] = AMFVariant();
    v["bool"] = false;
    v["int16"] = short(-32768);
    v["uint16"] = (unsigned short)65535;
    v["int32"] = INT32_MIN;
    v["uint32"] = UINT32_MAX;
    v["int64"] = INT64_MIN;
    // This value has no exact double (the nearest is 2^64), so it survives only if integers are
    // not stored as doubles.
    v["uint64"] = UINT64_MAX;
    v["float"] = 0.1f;
    v["double"] = -0.0;
    v["date"] = AMFVariant::MakeNumber(VT_Date, 1700000000123.0);
    // The length is given because the text holds a zero byte: 4 + 1 + 4 = 9.
    v["text"] = std::string("zero\0byte", 9);
    // Longer than the 65535 bytes a 16-bit length can state, so it needs the long string form.
    v["long text"] = std::string(70000, 'x');
    v[""] = "empty key";
    v["list"].PushToArray(AMFVariant(1u));
    v["list"].PushToArray(AMFVariant::MakeObject());
    v["list"].PushToArray(AMFVariant::MakeArray());
    v["mixed"].PushToArray(AMFVariant("element"));
    // The array has one element, so the key "5" must come back as a member and not as an element.
    v["mixed"]["5"] = "member that looks like an index";
    v["mixed"]["name"] = int64_t(1) << 60;
    v["empty object"] = AMFVariant::MakeObject();
    return v;
}

TEST(AMFSerialize, EveryKindSurvivesTheRoundTrip) {
    const AMFVariant original = EveryKind();
    AMFVariant back;
    ASSERT_TRUE(AMFVariant::Deserialize(original.Serialize(), back));
    EXPECT_TRUE(SameTree(original, back));
}

TEST(AMFSerialize, ScalarsAtTheTopLevelSurvive) {
    const AMFVariant values[] = {AMFVariant(), AMFVariant(true), AMFVariant(UINT64_MAX), AMFVariant(1.5f),
                                 AMFVariant(""), AMFVariant::MakeArray()};
    for (const AMFVariant& v : values) {
        // Starts as a number, so that a read which leaves its output untouched is noticed, above
        // all for the null value.
        AMFVariant back(12345);
        ASSERT_TRUE(AMFVariant::Deserialize(v.Serialize(), back)) << v.ToString();
        EXPECT_TRUE(SameTree(v, back));
    }
}

TEST(AMFSerialize, PlainValuesAreStandardAMF0) {
    AMFVariant v;
    v["a"] = 1.0;
    // Object marker 03, key length 1 and "a", number marker 00 with 1.0 as a big-endian double (3F
    // F0 and six zeros), then an empty key and the end marker 09.
    EXPECT_EQ(v.Serialize(), Bytes({0x03, 0, 1, 'a', 0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09}));
    // A typed number is E0, one byte for the kind and an eight-byte big-endian payload.
    EXPECT_EQ(AMFVariant(7u).Serialize(), Bytes({0xE0, VT_UInt32, 0, 0, 0, 0, 0, 0, 0, 7}));
}

struct HostileCase {
    const char* name;
    std::string bytes;
};

TEST(AMFSerialize, HostileBytesFailCleanly) {
    std::string deep;
    // The loop runs kMaxDepth + 1 times, so the null added after it sits one level below the
    // deepest allowed.
    for (int i = 0; i <= AMFVariant::kMaxDepth; ++i) deep += Bytes({0x0A, 0, 0, 0, 1});
    deep += Bytes({0x05});
    std::string deepObjects;
    for (int i = 0; i <= AMFVariant::kMaxDepth; ++i) deepObjects += Bytes({0x03, 0, 1, 'k'});
    // The counts and lengths claim far more than the bytes hold, such as 4294967295 elements with
    // a single byte behind them. The typed payloads are just too large for their kind: 00 01 00 00
    // is 65536 for an int16, and the uint32 case holds 2^32, one above its maximum.
    const HostileCase cases[] = {
        {"empty", ""},
        {"truncated number", Bytes({0x00, 0x3F, 0xF0})},
        {"truncated bool", Bytes({0x01})},
        {"string longer than the bytes", Bytes({0x02, 0xFF, 0xFF, 'a'})},
        {"long string of 4 GB", Bytes({0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
        {"strict array of 4 billion", Bytes({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x05})},
        {"keyed array of 4 billion", Bytes({0xE1, 0xFF, 0xFF, 0xFF, 0xFF, 0x05})},
        {"array shorter than its count", Bytes({0x0A, 0, 0, 0, 2, 0x05})},
        {"object without end", Bytes({0x03, 0, 1, 'a', 0x05})},
        {"key longer than the bytes", Bytes({0x03, 0, 9, 'a'})},
        {"object end at the top", Bytes({0x09})},
        {"reference", Bytes({0x07, 0, 0})},
        {"AMF3 switch", Bytes({0x11, 0x01})},
        {"movie clip", Bytes({0x04})},
        {"unknown marker", Bytes({0x7F})},
        {"typed number of an unknown kind", Bytes({0xE0, 17, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"typed int16 out of range", Bytes({0xE0, VT_Int16, 0, 0, 0, 0, 0, 1, 0, 0})},
        {"typed uint32 out of range", Bytes({0xE0, VT_UInt32, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"typed number truncated", Bytes({0xE0, VT_Int32, 0})},
        {"bytes after the value", Bytes({0x05, 0x05})},
        {"nesting past the limit (arrays)", deep},
        {"nesting past the limit (objects)", deepObjects},
    };
    for (const auto& c : cases) {
        // Holds a text beforehand, so that VT_Null below proves a failed read clears the old
        // value.
        AMFVariant value("previous");
        EXPECT_FALSE(AMFVariant::Deserialize(c.bytes, value)) << c.name;
        EXPECT_EQ(value.Type(), VT_Null) << c.name;
    }
}

TEST(AMFSerialize, NestingUpToTheLimitIsRead) {
    AMFVariant v;
    AMFVariant* at = &v;
    // Each step turns the current value into an array of one element and moves into it, so the
    // number 1 ends up at depth kMaxDepth.
    for (int i = 0; i < AMFVariant::kMaxDepth; ++i) at = &(*at)[0u];
    *at = 1;
    AMFVariant back;
    ASSERT_TRUE(AMFVariant::Deserialize(v.Serialize(), back));
    EXPECT_EQ(back, v);
}

// Objects nested `levels` deep around one member holding `leaf`: the leaf
// then sits at depth `levels`.
std::string NestedObjects(int levels, const std::string& leaf) {
    std::string bytes;
    // With two levels and a null leaf the result is 03 00 01 k 03 00 01 k 05 00 00 09 00 00 09.
    for (int i = 0; i < levels; ++i) bytes += Bytes({0x03, 0, 1, 'k'});
    bytes += leaf;
    for (int i = 0; i < levels; ++i) bytes += Bytes({0, 0, 0x09});
    return bytes;
}

TEST(AMFSerialize, MembersObeyTheDepthLimitWhateverTheirKind) {
    const struct {
        const char* name;
        std::string leaf;
    } leaves[] = {
        {"number", Bytes({0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
        {"text", Bytes({0x02, 0, 2, 'h', 'i'})},
        {"bool", Bytes({0x01, 1})},
        {"null", Bytes({0x05})},
    };
    for (const auto& leaf : leaves) {
        AMFVariant value;
        EXPECT_TRUE(AMFVariant::Deserialize(NestedObjects(AMFVariant::kMaxDepth, leaf.leaf), value)) << leaf.name;
        EXPECT_FALSE(AMFVariant::Deserialize(NestedObjects(AMFVariant::kMaxDepth + 1, leaf.leaf), value)) << leaf.name;
        EXPECT_EQ(value.Type(), VT_Null) << leaf.name;
    }
}

TEST(AMFSerialize, EveryTruncationOfValidBytesFails) {
    const std::string bytes = EveryKind().Serialize();
    // Every length below 300 is tried; beyond that only each 997th, because the 70000-byte text
    // makes up most of the rest.
    for (size_t length = 0; length < bytes.size(); length += (length < 300 ? 1 : 997)) {
        AMFVariant value;
        EXPECT_FALSE(AMFVariant::Deserialize(bytes.substr(0, length), value)) << "length " << length;
    }
}

TEST(AMF0Standard, NumbersTravelAsDoublesAndMixedArraysAsEcma) {
    std::string out;
    AMFVariant(7u).EncodeAMF0(out);
    // The kind is lost on this path: 7u goes out as the double 7.0, 40 1C and six zeros.
    EXPECT_EQ(out, Bytes({0x00, 0x40, 0x1C, 0, 0, 0, 0, 0, 0}));

    AMFVariant mixed;
    mixed.PushToArray(AMFVariant("e"));
    mixed["k"] = true;
    out.clear();
    mixed.EncodeAMF0(out);
    // The count 2 covers the element and the member. The element is written first under the key
    // "0", and reading turns that key back into an element.
    EXPECT_EQ(out, Bytes({0x08, 0, 0, 0, 2, 0, 1, '0', 0x02, 0, 1, 'e', 0, 1, 'k', 0x01, 1, 0, 0, 0x09}));

    const uint8_t* p = reinterpret_cast<const uint8_t*>(out.data());
    AMFVariant back;
    ASSERT_TRUE(AMFVariant::DecodeAMF0(p, p + out.size(), back));
    EXPECT_TRUE(SameTree(back, mixed));
}

TEST(AMF0Standard, TypedExtensionIsRefusedFromPeers) {
    const std::string typed = AMFVariant(7u).Serialize();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(typed.data());
    const uint8_t* start = p;
    AMFVariant value;
    EXPECT_FALSE(AMFVariant::DecodeAMF0(p, p + typed.size(), value));
    // A refused read must leave the caller's position where it was.
    EXPECT_EQ(p, start);
}

TEST(AMF0Standard, PeerFormsAreRead) {
    struct PeerCase {
        const char* name;
        std::string bytes;
        AMFVariant expected;
    };
    // Only the member x is expected: the class name "Cn" in the bytes is read past and not kept.
    // The date case likewise drops the two time zone bytes FF C4 behind its double.
    AMFVariant typedObject;
    typedObject["x"] = 1.0;
    AMFVariant emptyKey;
    emptyKey[""] = 1.0;
    const PeerCase cases[] = {
        {"undefined", Bytes({0x06}), AMFVariant()},
        {"unsupported", Bytes({0x0D}), AMFVariant()},
        {"xml document", Bytes({0x0F, 0, 0, 0, 2, '<', '>'}), AMFVariant("<>")},
        {"typed object", Bytes({0x10, 0, 2, 'C', 'n', 0, 1, 'x', 0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09}),
         typedObject},
        {"date", Bytes({0x0B, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xFF, 0xC4}), AMFVariant::MakeNumber(VT_Date, 1.0)},
        {"empty key member", Bytes({0x03, 0, 0, 0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09}), emptyKey},
    };
    for (const auto& c : cases) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
        AMFVariant value;
        ASSERT_TRUE(AMFVariant::DecodeAMF0(p, p + c.bytes.size(), value)) << c.name;
        EXPECT_TRUE(SameTree(value, c.expected)) << c.name;
        // The position must stop right behind the value, since the next value of a message starts
        // there.
        EXPECT_EQ(p, reinterpret_cast<const uint8_t*>(c.bytes.data()) + c.bytes.size()) << c.name;
    }
}

// Members with an empty key, repeated, holding first a scalar and then
// containers: the later value replaces the earlier one whole.
TEST(AMF0Standard, RepeatedEmptyKeysReadLikeOtherKeys) {
    // An object ends with an empty key followed by 09, so an empty key followed by another marker
    // has to be read as a member.
    const std::string bytes = Bytes({0x03, 0, 0, 0x02, 0, 1, 's',       // "": "s"
                                     0, 0, 0x03, 0, 0, 0x01, 1,         // "": {"": true
                                     0, 0, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //       "": date}
                                     0, 0, 0x09,                        // end of inner
                                     0, 0, 0x09});                      // end of outer
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    AMFVariant value;
    ASSERT_TRUE(AMFVariant::DecodeAMF0(p, p + bytes.size(), value));
    EXPECT_EQ(value.MapSize(), 1u);
    EXPECT_EQ(value[""].Type(), VT_Object);
    EXPECT_EQ(value[""][""].Type(), VT_Date);
}

TEST(AMF0Standard, CommandSequenceRoundTrip) {
    AMFVariant command;
    command["app"] = "meeting";
    command["tcUrl"] = "rtmp://127.0.0.1/meeting";
    const std::vector<AMFVariant> values = {AMFVariant("connect"), AMFVariant(1.0), command, AMFVariant(),
                                            AMFVariant("arg")};
    std::string bytes;
    AMFVariant::EncodeAMF0Sequence(values, bytes);
    std::vector<AMFVariant> back;
    ASSERT_TRUE(AMFVariant::DecodeAMF0Sequence(bytes, back));
    ASSERT_EQ(back.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(SameTree(back[i], values[i])) << i;

    // Cuts the last letter of "arg", whose length still says 3. One broken value fails the whole
    // sequence, and the five values read before are dropped from the vector.
    bytes.pop_back();
    EXPECT_FALSE(AMFVariant::DecodeAMF0Sequence(bytes, back));
    EXPECT_TRUE(back.empty());
}

}  // namespace
