/*
 * Pins the text form of a GUID in both directions against one constant, so parser and printer are
 * checked against literal strings as well as against each other.
 */
#include "Guid.h"

#include <gtest/gtest.h>

namespace {

constexpr GUID kFilter{0x3D823CC6, 0x94B3, 0x4DE6, {0xB1, 0x92, 0x79, 0xE7, 0x68, 0x26, 0xD2, 0x8A}};

TEST(GuidTest, ParsesBracedAndBareFormsInAnyCase)
{
    struct Case
    {
        const char* text;
        bool ok;
    } const cases[] = {
        {"{3D823CC6-94B3-4DE6-B192-79E76826D28A}", true},
        {"{3d823cc6-94b3-4de6-b192-79e76826d28a}", true},
        {"3D823CC6-94B3-4DE6-B192-79E76826D28A", true},
        {"", false},
        {"{3D823CC6-94B3-4DE6-B192-79E76826D28A", false},
        {"(3D823CC6-94B3-4DE6-B192-79E76826D28A)", false},
        {"{3D823CC6-94B3-4DE6-B192-79E76826D28G}", false},
        {"{3D823CC6+94B3-4DE6-B192-79E76826D28A}", false},
        {"{3D823CC6-94B3-4DE6-B192-79E76826D28A}x", false},
    };
    for (const Case& c : cases) {
        const auto guid = GuidFromString(c.text);
        EXPECT_EQ(guid.has_value(), c.ok) << c.text;
        // A wrong verdict has already been reported above; this guard keeps an empty result from
        // being dereferenced.
        if (guid && c.ok)
            EXPECT_EQ(*guid, kFilter) << c.text;
    }
}

TEST(GuidTest, PrintsBracedUpperCaseAndRoundTrips)
{
    EXPECT_EQ(GuidToString(kFilter), "{3D823CC6-94B3-4DE6-B192-79E76826D28A}");
    EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(GuidFromString(GuidToString(kFilter)), kFilter);
    GUID other = kFilter;
    // Flips the lowest bit of the last byte, 0x8A to 0x8B, which a comparison stopping short of
    // the end would miss.
    other.Data4[7] ^= 1;
    EXPECT_FALSE(other == kFilter);
}

} // namespace
