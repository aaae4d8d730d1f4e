/*
 * Checks how AMFVariant behaves as a plain value: the kind it takes when built or assigned, how
 * members and elements appear, how copies stay apart, and what conversions and comparisons give.
 * Several tests walk a table of cases and stream the case name into each check, so a failure names
 * its row. The tests share no state; each builds its own values. Constness matters throughout,
 * since a subscript on a non-const value may add a member while one on a const value may not.
 */
#include "AMFVariant.h"
#include "AMFVariantPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct KindCase {
    const char* name;
    AMFVariant value;
    _VariantType kind;
};

TEST(AMFVariantKinds, EachConstructorGivesItsKind) {
    const KindCase cases[] = {
        {"nothing", AMFVariant(), VT_Null},
        {"bool", AMFVariant(true), VT_Bool},
        {"short", AMFVariant(short(-3)), VT_Int16},
        {"unsigned short", AMFVariant((unsigned short)3), VT_UInt16},
        {"int", AMFVariant(-7), VT_Int32},
        {"unsigned int", AMFVariant(7u), VT_UInt32},
        {"int64", AMFVariant(int64_t(-1) << 40), VT_Int64},
        {"long long", AMFVariant(1LL), VT_Int64},
        {"uint64", AMFVariant(UINT64_MAX), VT_UInt64},
        {"size_t", AMFVariant(size_t(1)), VT_UInt64},
        {"float", AMFVariant(1.5f), VT_Float},
        {"double", AMFVariant(1.5), VT_Double},
        {"date", AMFVariant::MakeNumber(VT_Date, 1.6e12), VT_Date},
        {"const char*", AMFVariant("x"), VT_String},
        {"std::string", AMFVariant(std::string("x")), VT_String},
        {"null const char*", AMFVariant(static_cast<const char*>(nullptr)), VT_String},
        {"object", AMFVariant::MakeObject(), VT_Object},
        {"array", AMFVariant::MakeArray(), VT_Object},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.Type(), c.kind) << c.name;
        // Comparing with a _VariantType asks for the kind, not the number held: the row with -7
        // must equal VT_Int32 whatever number that enumerator has.
        EXPECT_TRUE(c.value == c.kind) << c.name;
        EXPECT_EQ(static_cast<_VariantType>(c.value), c.kind) << c.name;
    }
    // Arrays and objects both report VT_Object, so the table cannot tell them apart; IsArray can.
    EXPECT_TRUE(AMFVariant::MakeArray().IsArray());
    EXPECT_FALSE(AMFVariant::MakeObject().IsArray());
}

TEST(AMFVariantKinds, AssignmentReplacesValueAndKind) {
    AMFVariant v("text");
    v = 5;
    EXPECT_EQ(v.Type(), VT_Int32);
    EXPECT_EQ(int(v), 5);
    v = 2.5;
    EXPECT_EQ(v.Type(), VT_Double);
    v = true;
    EXPECT_EQ(v.Type(), VT_Bool);
    v = std::string("s");
    EXPECT_EQ(v.Type(), VT_String);
    v["k"] = 1;  // a text takes no members
    EXPECT_EQ(v.Type(), VT_String);
    v = AMFVariant();
    EXPECT_EQ(v.Type(), VT_Null);
}

TEST(AMFVariantKinds, MakeIntegerTruncatesToTheKindsWidth) {
    // The two makers treat overflow differently. MakeInteger keeps the low bits: 70000 - 65536
    // gives 4464 as Int16, and -1 becomes 4294967295 as UInt32. MakeNumber stops at the limit: 1e9
    // as UInt16 gives 65535, where keeping the low bits would give 51712.
    EXPECT_EQ(AMFVariant::MakeInteger(VT_Int16, 70000).AsInt(), int16_t(70000));
    EXPECT_EQ(AMFVariant::MakeInteger(VT_UInt32, -1).AsUInt(), UINT32_MAX);
    EXPECT_EQ(AMFVariant::MakeNumber(VT_UInt16, 1e9).AsUInt(), UINT16_MAX);
}

TEST(AMFVariantMembers, KeyAccessAddsOnWriteAndNotOnConstRead) {
    AMFVariant v;
    v["b"] = 2;
    v["a"] = "one";
    EXPECT_EQ(v.Type(), VT_Object);
    EXPECT_EQ(v.MapSize(), 2u);
    EXPECT_TRUE(v.HasKey("a"));
    // The const reference selects the const subscript, which answers a missing key with a null and
    // leaves the object as it was.
    const AMFVariant& constant = v;
    EXPECT_EQ(constant["missing"], AMFVariant());
    EXPECT_FALSE(v.HasKey("missing"));
    EXPECT_EQ(v["missing"], AMFVariant());  // non-const read adds a null
    EXPECT_TRUE(v.HasKey("missing"));

    // "b" was written before "a", so this order comes from the keys and not from insertion.
    std::string keys;
    for (const auto& [key, member] : v) keys += key + ",";
    EXPECT_EQ(keys, "a,b,missing,");

    EXPECT_TRUE(v.RemoveKey("missing"));
    EXPECT_FALSE(v.RemoveKey("missing"));
    // Emptying keeps the kind, so the value is still an object with no members; only Reset takes
    // it back to null. A null can still be iterated, as an empty range.
    v.RemoveAllKeys();
    EXPECT_EQ(v.MapSize(), 0u);
    EXPECT_EQ(v.Type(), VT_Object);
    v.Reset();
    EXPECT_EQ(v.Type(), VT_Null);
    EXPECT_EQ(v.begin(), v.end());
}

TEST(AMFVariantArrays, WritingIndexesIntoNullBuildsAnArray) {
    AMFVariant params;
    // The first indexed write turns the null into an array, as a keyed write would turn it into an
    // object.
    params[0u] = "";
    params[1u] = "ClientFunc_ReceiveText";
    params[2] = 0u;
    EXPECT_TRUE(params.IsArray());
    EXPECT_EQ(params.MapSize(), 3u);
    EXPECT_EQ(std::string(params[1]), "ClientFunc_ReceiveText");
    // Elements 0 to 2 exist, so writing 5 adds nulls at 3 and 4 and the count becomes 6.
    params[size_t(5)] = 1;  // past the count: nulls fill the gap
    EXPECT_EQ(params.MapSize(), 6u);
    EXPECT_EQ(params[3], AMFVariant());
    const AMFVariant& constant = params;
    // A const read past the end must not grow the array, unlike the write above; the count is
    // checked again for that reason.
    EXPECT_EQ(constant[100], AMFVariant());
    EXPECT_EQ(params.MapSize(), 6u);
    params[-1] = 5;  // detached: nothing changes
    EXPECT_EQ(params.MapSize(), 6u);
}

// A const index read on anything but an array is a null, never a read
// through the missing child list (a join reply whose result is a string).
TEST(AMFVariantArrays, ConstIndexReadOfANonArrayIsNull) {
    AMFVariant object;
    object["a"] = 1;
    // Covers the other way to miss: a real array whose only element is 0, so index 1 lies past its
    // end.
    AMFVariant shortArray;
    shortArray[0] = 5;
    const AMFVariant cases[] = {AMFVariant(), AMFVariant("13"), AMFVariant(13), AMFVariant(true), object,
                                shortArray};
    for (const AMFVariant& value : cases) {
        EXPECT_EQ(value[1u], AMFVariant()) << value.Type();
        EXPECT_EQ(value[1u].Type(), VT_Null);
    }
    // Shows that the const subscript does return an element that exists. The cast is needed
    // because shortArray itself is not const and would otherwise use the adding form.
    EXPECT_EQ(static_cast<const AMFVariant&>(shortArray)[0u], AMFVariant(5));
}

TEST(AMFVariantArrays, AnArrayStillTakesKeyedMembers) {
    AMFVariant v;
    // Called with an argument, IsArray sets the form instead of asking for it; here it turns a
    // null into an empty array.
    v.IsArray(true);
    v.PushToArray(AMFVariant(1));
    v["name"] = "x";
    EXPECT_TRUE(v.IsArray());
    // For an array MapSize counts the elements and MemberCount the keyed members, here one each.
    // After IsArray(false) the element sits under key "0" beside "name", so MapSize becomes 2.
    EXPECT_EQ(v.MapSize(), 1u);
    EXPECT_EQ(v.MemberCount(), 1u);
    v.IsArray(false);  // elements become members keyed by index
    EXPECT_FALSE(v.IsArray());
    EXPECT_EQ(v.MapSize(), 2u);
    EXPECT_EQ(int(v["0"]), 1);
}

TEST(AMFVariantArrays, PushToArrayRefusesScalars) {
    // A refused push returns false and must leave the scalar untouched.
    AMFVariant scalar(3);
    EXPECT_FALSE(scalar.PushToArray(AMFVariant(1)));
    EXPECT_EQ(scalar, AMFVariant(3));
    AMFVariant object;
    object["k"] = 1;
    // An object, unlike a scalar, accepts the push: it becomes an array and keeps "k" as a keyed
    // member beside the new element.
    EXPECT_TRUE(object.PushToArray(AMFVariant(2)));
    EXPECT_TRUE(object.IsArray());
    EXPECT_EQ(object.MemberCount(), 1u);
}

TEST(AMFVariantCopies, CopiesAreDeep) {
    AMFVariant original;
    original["list"].PushToArray(AMFVariant("a"));
    original["inner"]["n"] = 1;

    // Three ways to copy are covered: construction, assignment and pushing into an array.
    AMFVariant copy(original);
    AMFVariant assigned;
    assigned = original;
    AMFVariant pushed;
    pushed.PushToArray(original);

    // The writes go two levels down, because a copy that duplicated the top level but shared its
    // children would pass a shallower check.
    copy["inner"]["n"] = 2;
    assigned["list"][0u] = "changed";
    pushed[0u]["inner"]["n"] = 3;
    EXPECT_EQ(int(original["inner"]["n"]), 1);
    EXPECT_EQ(std::string(original["list"][0u]), "a");
}

TEST(AMFVariantCopies, AssigningAPartOfItselfIsSafe) {
    AMFVariant v;
    v["child"]["x"] = 1;
    // The source lives inside the target, so dropping the old members before taking the source
    // would destroy what is being assigned. The move below has the same hazard.
    v = v["child"];
    EXPECT_EQ(int(v["x"]), 1);
    EXPECT_FALSE(v.HasKey("child"));

    AMFVariant w;
    w["child"]["x"] = 2;
    w = std::move(w["child"]);
    EXPECT_EQ(int(w["x"]), 2);

    AMFVariant self;
    self.PushToArray(AMFVariant(1));
    // The copy has to be taken before the new element is added. From [1] the result is [1,[1]]:
    // two elements outside, one in the inner array.
    self.PushToArray(self);  // a copy of itself as it was
    EXPECT_EQ(self.MapSize(), 2u);
    EXPECT_EQ(self[1].MapSize(), 1u);
}

TEST(AMFVariantCopies, ReferencesSurviveGrowthOfTheSameValue) {
    AMFVariant v;
    v["b"] = "bee";
    v["a"] = v["b"];  // the right side is evaluated first, then "a" is added
    EXPECT_EQ(std::string(v["a"]), "bee");

    AMFVariant list;
    list[0u] = "first";
    // The right side yields a reference to element 0, which must stay valid while the left side
    // adds element i.
    for (unsigned i = 1; i < 200; ++i) list[i] = list[0u];
    EXPECT_EQ(std::string(list[199]), "first");
    // The reference is held across 1000 pushes; writing through it afterwards must still reach
    // element 0, so growth may not relocate elements.
    AMFVariant& head = list[0u];
    for (int i = 0; i < 1000; ++i) list.PushToArray(AMFVariant(i));
    head = "still valid";
    EXPECT_EQ(std::string(list[0u]), "still valid");
}

// Short texts live inside the value and longer ones apart; either must
// survive every way a value is copied, moved, written and read, at the
// lengths where the storage or the copying changes.
TEST(AMFVariantTexts, TextsOfEveryLengthSurviveCopiesMovesAndBytes) {
    // 65535 is the longest text an AMF0 string with its 16-bit length can carry; 65536 needs the
    // long form.
    for (size_t length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 20, 21, 22, 23, 40, 65535, 65536}) {
        std::string text(length, '\0');
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        // A copy or write that stopped at a zero byte would cut the text here; at length 3 it is
        // the middle byte, index 1.
        if (length > 2) text[length / 2] = '\0';  // texts may hold zero bytes
        SCOPED_TRACE(length);

        const AMFVariant original(text);
        EXPECT_TRUE(original.AsString() == text);
        // The C string must end with a zero just past the full length, even when the text has
        // zeros inside.
        EXPECT_EQ(original.AsCString()[length], '\0');
        AMFVariant copy(original);
        AMFVariant moved(std::move(copy));
        // Moving from a value leaves it null, which callers may rely on.
        EXPECT_EQ(copy.Type(), VT_Null);
        // The partner is a long text, so the swap meets every length in the list, including those
        // stored differently from it.
        AMFVariant other("other text that lives apart from its value");
        other.swap(moved);
        EXPECT_TRUE(other.AsString() == text);
        EXPECT_EQ(moved.AsString(), "other text that lives apart from its value");
        AMFVariant assigned(12);
        assigned = other;
        EXPECT_TRUE(assigned == original);

        // As a value and as a key of a member (keys stop at 65535 bytes), in
        // both byte forms.
        const std::string key = text.substr(0, 0xFFFF);
        AMFVariant object;
        object[key] = original;
        object["z"] = original;
        AMFVariant back;
        ASSERT_TRUE(AMFVariant::Deserialize(object.Serialize(), back));
        EXPECT_TRUE(back == object);  // not EXPECT_EQ: a failure would print every text
        // Members iterate in key order, and the key is empty or starts with 'a', so it comes
        // before "z". At length 65536 the key is one byte shorter than the value.
        EXPECT_TRUE(back.begin()->first == key);
        std::string standard;
        object.EncodeAMF0(standard);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(standard.data());
        ASSERT_TRUE(AMFVariant::DecodeAMF0(p, p + standard.size(), back));
        EXPECT_TRUE(std::string(back["z"]) == text);
    }
}

struct ConversionCase {
    const char* name;
    AMFVariant value;
    int asInt;
    unsigned asUInt;
    double asDouble;
    bool asBool;
    const char* asString;
};

// Numbers that do not fit stop at the target's limit: 4294967293 as int gives 2147483647, and -5
// as unsigned gives 0. Fractions are cut toward zero, so -2.75 gives -2. Texts are read by their
// leading number, so " +12px" gives 12, while "abc" gives 0 and false. "TRUE" is true as a bool
// although its number is 0.
TEST(AMFVariantConversions, EveryKindConvertsToEveryTarget) {
    const ConversionCase cases[] = {
        {"null", AMFVariant(), 0, 0, 0.0, false, ""},
        {"true", AMFVariant(true), 1, 1, 1.0, true, "true"},
        {"false", AMFVariant(false), 0, 0, 0.0, false, "false"},
        {"int", AMFVariant(-5), -5, 0, -5.0, true, "-5"},
        {"unsigned id", AMFVariant(0xFFFFFFFDu), INT32_MAX, 0xFFFFFFFDu, 4294967293.0, true, "4294967293"},
        {"double id", AMFVariant(4294967293.0), INT32_MAX, 0xFFFFFFFDu, 4294967293.0, true, "4294967293"},
        {"double fraction", AMFVariant(-2.75), -2, 0, -2.75, true, "-2.75"},
        {"double NaN", AMFVariant(std::nan("")), 0, 0, std::nan(""), false, "nan"},
        {"huge double", AMFVariant(1e300), INT32_MAX, UINT32_MAX, 1e300, true, "1e+300"},
        {"int64", AMFVariant(int64_t(1) << 40), INT32_MAX, UINT32_MAX, 1099511627776.0, true, "1099511627776"},
        {"uint64 max", AMFVariant(UINT64_MAX), INT32_MAX, UINT32_MAX, 18446744073709551615.0, true,
         "18446744073709551615"},
        {"text number", AMFVariant("42"), 42, 42, 42.0, true, "42"},
        {"text with blanks and tail", AMFVariant(" +12px"), 12, 12, 12.0, true, " +12px"},
        {"text fraction", AMFVariant("3.5"), 3, 3, 3.5, true, "3.5"},
        {"text negative", AMFVariant("-3"), -3, 0, -3.0, true, "-3"},
        {"text huge", AMFVariant("99999999999999999999"), INT32_MAX, UINT32_MAX, 1e20, true, "99999999999999999999"},
        {"text true", AMFVariant("TRUE"), 0, 0, 0.0, true, "TRUE"},
        {"text word", AMFVariant("abc"), 0, 0, 0.0, false, "abc"},
        {"object", AMFVariant::MakeObject(), 0, 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(c.value), c.asInt) << c.name;
        EXPECT_EQ((unsigned int)c.value, c.asUInt) << c.name;
        // NaN is unequal to itself, so EXPECT_EQ would fail on the correct result.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(double(c.value))) << c.name;
        } else {
            EXPECT_EQ(double(c.value), c.asDouble) << c.name;
        }
        EXPECT_EQ(bool(c.value), c.asBool) << c.name;
        const std::string text = c.value;
        EXPECT_EQ(text, c.asString) << c.name;
    }
}

TEST(AMFVariantConversions, ImplicitFormsCompile) {
    AMFVariant v;
    v["name"] = "Ann";
    v["id"] = 7.0;
    std::string name;
    name = v["name"];  // picks the std::string conversion alone
    const int id = v["id"];
    const unsigned uid = v["id"];
    const bool present = v["id"];
    const long long wide = v["id"];
    EXPECT_EQ(name, "Ann");
    EXPECT_EQ(id, 7);
    EXPECT_EQ(uid, 7u);
    EXPECT_TRUE(present);
    EXPECT_EQ(wide, 7);
    EXPECT_STREQ((const char*)v["name"], "Ann");
    // The const char* conversion hands out only text and gives "" for a number, whereas the
    // std::string conversion formats numbers.
    EXPECT_STREQ((const char*)v["id"], "");
    if (!v["missing"]) SUCCEED();
}

struct EqualityCase {
    const char* name;
    AMFVariant a;
    AMFVariant b;
    bool equal;
};

// Numbers compare by exact value across kinds, so neither side may simply be cast to the other.
// 2^53+1 as a double rounds to 2^53 and would wrongly match, as UINT64_MAX would match 2^64; -1
// cast to unsigned would match UINT64_MAX. Texts and bools never equal numbers here.
TEST(AMFVariantEquality, ValuesCompareAcrossNumberKinds) {
    AMFVariant object1, object2, array1, array2;
    object1["k"] = 1;
    object2["k"] = 1.0;
    array1.PushToArray(AMFVariant("x"));
    // A text key on a null makes an object, so "0" holds the same text as array1's element but in
    // the other form.
    array2["0"] = "x";
    const EqualityCase cases[] = {
        {"null and null", AMFVariant(), AMFVariant(), true},
        {"null and zero", AMFVariant(), AMFVariant(0), false},
        {"null and empty text", AMFVariant(), AMFVariant(""), false},
        {"int and double", AMFVariant(5), AMFVariant(5.0), true},
        {"int and fraction", AMFVariant(5), AMFVariant(5.5), false},
        {"unsigned and int", AMFVariant(5u), AMFVariant(5), true},
        {"-1 and uint max", AMFVariant(-1), AMFVariant(UINT64_MAX), false},
        {"uint64 max and 2^64 double", AMFVariant(UINT64_MAX), AMFVariant(18446744073709551616.0), false},
        {"2^53+1 and its double", AMFVariant((int64_t(1) << 53) + 1), AMFVariant(9007199254740992.0), false},
        {"NaN and NaN", AMFVariant(std::nan("")), AMFVariant(std::nan("")), false},
        {"text and number", AMFVariant("5"), AMFVariant(5), false},
        {"bool and int", AMFVariant(true), AMFVariant(1), false},
        {"objects with equal numbers", object1, object2, true},
        {"array and object", array1, array2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        // Inequality must be the exact opposite of equality, also for NaN, where != is true.
        EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    }
    EXPECT_TRUE(AMFVariant(3) == 3);
    EXPECT_TRUE(AMFVariant("x") == "x");
    EXPECT_TRUE(AMFVariant("x") != std::string("y"));
    // The plain number stands on the left here, so comparison must work in both orders.
    EXPECT_TRUE(3 == AMFVariant(3.0));
}

}  // namespace
