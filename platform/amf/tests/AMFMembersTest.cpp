// Keyed members as objects hold them: key order whatever order they were
// read or added in, the last of a repeated key, references that survive
// growth and removal of others, and runs of objects of changing size.
#include "AMFVariant.h"
#include "AMFVariantPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// An AMF0 object whose members are text values, in the order given.
std::string ObjectBytes(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string bytes(1, '\x03');
    for (const auto& [key, text] : members) {
        bytes += static_cast<char>(key.size() >> 8);
        bytes += static_cast<char>(key.size());
        bytes += key;
        bytes += '\x02';
        bytes += static_cast<char>(text.size() >> 8);
        bytes += static_cast<char>(text.size());
        bytes += text;
    }
    bytes += std::string("\0\0\x09", 3);
    return bytes;
}

std::vector<std::string> Keys(const AMFVariant& value) {
    std::vector<std::string> keys;
    for (const auto& [key, member] : value) keys.push_back(key);
    return keys;
}

struct ReadCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<std::pair<std::string, std::string>> kept;  // in key order
};

TEST(AMFMembers, ObjectsFromPeersAreKeptInKeyOrderWithTheLastOfARepeatedKey) {
    const ReadCase cases[] = {
        {"in order", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"reversed", {{"c", "3"}, {"b", "2"}, {"a", "1"}}, {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"repeated in order", {{"a", "1"}, {"a", "2"}, {"b", "3"}}, {{"a", "2"}, {"b", "3"}}},
        {"repeated apart", {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"b", "5"}}, {{"a", "4"}, {"b", "5"}}},
        {"prefix keys", {{"ab", "1"}, {"a", "2"}, {"abc", "3"}, {"", "4"}}, {{"", "4"}, {"a", "2"}, {"ab", "1"}, {"abc", "3"}}},
        {"bytes above 0x7F sort after ASCII", {{"\xC3\xA9", "1"}, {"z", "2"}}, {{"z", "2"}, {"\xC3\xA9", "1"}}},
    };
    for (const ReadCase& c : cases) {
        const std::string bytes = ObjectBytes(c.sent);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
        AMFVariant value;
        ASSERT_TRUE(AMFVariant::DecodeAMF0(p, p + bytes.size(), value)) << c.name;
        std::vector<std::string> expectedKeys;
        for (const auto& [key, text] : c.kept) {
            expectedKeys.push_back(key);
            EXPECT_EQ(value[key].AsString(), text) << c.name << " key " << key;
        }
        EXPECT_EQ(Keys(value), expectedKeys) << c.name;
        EXPECT_EQ(value.MemberCount(), c.kept.size()) << c.name;
    }
}

// The reader gives each object the room its predecessor at the same depth
// needed: a run of objects that grow, shrink and nest must still read whole.
TEST(AMFMembers, RunsOfObjectsOfChangingSizeReadWhole) {
    AMFVariant list = AMFVariant::MakeArray();
    for (int size : {12, 12, 3, 40, 0, 1, 12, 200, 5}) {
        AMFVariant object = AMFVariant::MakeObject();
        for (int i = 0; i < size; ++i) object["k" + std::to_string(i)] = i;
        if (size == 3) object["nested"]["deeper"]["x"] = "y";
        list.PushToArray(std::move(object));
    }
    for (const bool typed : {false, true}) {
        AMFVariant back;
        if (typed) {
            ASSERT_TRUE(AMFVariant::Deserialize(list.Serialize(), back));
            EXPECT_EQ(back, list);
        } else {
            std::string bytes;
            list.EncodeAMF0(bytes);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
            ASSERT_TRUE(AMFVariant::DecodeAMF0(p, p + bytes.size(), back));
            EXPECT_EQ(back, list);  // numbers compare by value
        }
        EXPECT_EQ(back[3].MemberCount(), 40u);
        EXPECT_EQ(back[7].MemberCount(), 200u);
        EXPECT_EQ(back[2]["nested"]["deeper"]["x"].AsString(), "y");
    }
}

// Bytes that end inside an object leave no member behind (the sanitizer
// build sees a leak or a double free here).
TEST(AMFMembers, ObjectsCutShortFailWhole) {
    AMFVariant object;
    for (int i = 0; i < 20; ++i) object["member" + std::to_string(i)] = std::string(30, 'a' + i % 26);
    const std::string bytes = object.Serialize();
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        AMFVariant back;
        EXPECT_FALSE(AMFVariant::Deserialize(bytes.substr(0, cut), back)) << cut;
        EXPECT_EQ(back.Type(), VT_Null) << cut;
    }
}

TEST(AMFMembers, AddingAndRemovingInAnyOrderKeepsKeyOrderAndOtherReferences) {
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i) keys.push_back("key" + std::to_string(i));
    std::mt19937 random(7);
    std::shuffle(keys.begin(), keys.end(), random);

    AMFVariant object;
    AMFVariant& first = object[keys[0]];
    for (const std::string& key : keys) object[key] = key;
    // Removing every other key frees slots that the next additions reuse.
    for (size_t i = 1; i < keys.size(); i += 2) EXPECT_TRUE(object.RemoveKey(keys[i]));
    EXPECT_FALSE(object.RemoveKey(keys[1]));
    for (size_t i = 1; i < keys.size(); i += 4) object["again " + keys[i]] = int(i);
    EXPECT_EQ(first.AsString(), keys[0]);  // still the same member

    std::vector<std::string> expected;
    for (size_t i = 0; i < keys.size(); i += 2) expected.push_back(keys[i]);
    for (size_t i = 1; i < keys.size(); i += 4) expected.push_back("again " + keys[i]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Keys(object), expected);
    for (size_t i = 0; i < keys.size(); i += 2) EXPECT_EQ(object[keys[i]].AsString(), keys[i]);
    EXPECT_FALSE(object.HasKey(keys[1]));

    AMFVariant copy = object;
    copy[keys[0]] = "changed";
    copy.RemoveKey(keys[2]);
    EXPECT_EQ(object[keys[0]].AsString(), keys[0]);
    EXPECT_TRUE(object.HasKey(keys[2]));
    EXPECT_NE(copy, object);
    copy = object;
    EXPECT_EQ(copy, object);
    EXPECT_EQ(Keys(copy), Keys(object));
}

// An object read from bytes holds its members in the same allocation as
// itself; it must still grow, shrink, empty and copy like any other.
TEST(AMFMembers, ObjectsReadFromBytesChangeLikeBuiltOnes) {
    AMFVariant built;
    for (int i = 0; i < 6; ++i) built["m" + std::to_string(i)] = "value " + std::to_string(i);
    AMFVariant read;
    ASSERT_TRUE(AMFVariant::Deserialize(built.Serialize(), read));

    AMFVariant& kept = read["m3"];
    for (int i = 6; i < 200; ++i) read["m" + std::to_string(i)] = i;
    EXPECT_EQ(kept.AsString(), "value 3");  // the reference outlived the growth
    EXPECT_TRUE(read.RemoveKey("m0"));
    read["m0"] = "again";
    EXPECT_EQ(read.MapSize(), 200u);
    EXPECT_EQ(read["m0"].AsString(), "again");

    const AMFVariant copy = read;
    read.RemoveAllKeys();
    EXPECT_EQ(read.MapSize(), 0u);
    read["after"] = 1;
    EXPECT_EQ(Keys(read), std::vector<std::string>{"after"});
    EXPECT_EQ(copy.MapSize(), 200u);
    EXPECT_EQ(copy["m5"].AsString(), "value 5");

    // The read object moved out of its parent lives on alone.
    AMFVariant parent;
    ASSERT_TRUE(AMFVariant::Deserialize(copy.Serialize(), parent["inner"]));
    AMFVariant taken = std::move(parent["inner"]);
    parent.Reset();
    EXPECT_EQ(taken, copy);
}

}  // namespace
