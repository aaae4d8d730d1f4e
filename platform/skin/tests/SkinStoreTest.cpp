// A skin with a fault fails to load with a reason, and leaves the store as it was.
#include "SkinStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The 16 by 16 size is what the valid-skin test later expects back from the store.
const char* const kImage =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#2F7CF6"/></svg>)";

// One faulty skin: json becomes the whole skin.json, and what labels the assertions so that a
// failure names its row.
struct BadSkin {
    const char* what;
    const char* json;
};

// Rows that aim at a fault elsewhere still carry a "default" style, because a skin without one is
// refused for that alone. Keep to one fault per row, or the row no longer proves what its label
// says.
const BadSkin kBadSkins[] = {
    {"not JSON", "{ colors: "},
    {"not an object", "[1, 2]"},
    {"colour not #RRGGBB", R"({"colors": {"a": "blue"}, "styles": {"default": {}}})"},
    {"font without families", R"({"fonts": {"default": {"pixelSize": 12}}, "styles": {"default": {}}})"},
    {"font of absurd size", R"({"fonts": {"default": {"families": ["x"], "pixelSize": 5000}}, "styles": {"default": {}}})"},
    {"image file missing", R"({"images": {"a": "images/missing.svg"}, "styles": {"default": {}}})"},
    {"icon of unknown image", R"({"icons": {"a.ico": "nothing"}, "styles": {"default": {}}})"},
    {"draw item of unknown type", R"({"drawItems": [{"name": "general.text", "type": "sound"}], "styles": {"default": {}}})"},
    {"no default style", R"({"styles": {"button": {}}})"},
    {"style with unknown colour", R"({"styles": {"default": {"background": "nowhere"}}})"},
    {"style with unknown font", R"({"styles": {"default": {"font": "nowhere"}}})"},
    {"style with unknown image", R"({"styles": {"default": {"image": "nowhere"}}})"},
    {"style with unknown base", R"({"styles": {"default": {}, "a": {"base": "b"}}})"},
    {"styles based on each other", R"({"styles": {"default": {}, "a": {"base": "b"}, "b": {"base": "a"}}})"},
    {"kind with unknown style", R"({"styles": {"default": {}}, "kinds": {"103": "button"}})"},
    {"kind that is no number", R"({"styles": {"default": {}}, "kinds": {"button": "default"}})"},
};

// Google Test builds a new fixture for each test, so every test starts with its own temporary
// folder holding one image and no skin.json.
class SkinStoreTest : public ::testing::Test
{
protected:
    // Truncating matters because the faulty-skin test rewrites the file many times, and a shorter
    // skin must not keep the tail of a longer one. The file closes when the function returns, so
    // its content is on disk before Load() reads it.
    void Write(const QByteArray& json)
    {
        QFile file(folder.filePath(QStringLiteral("skin.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    void SetUp() override
    {
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("images")));
        QFile image(folder.filePath(QStringLiteral("images/dot.svg")));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(kImage);
    }

    QTemporaryDir folder;
};

TEST_F(SkinStoreTest, AValidSkinLoadsWithInheritedStyles)
{
    // "dialogsheet" names no base and takes what it lacks from "default"; "plain" builds on
    // "dialogsheet" and overrides its background.
    Write(R"({
        "colors": {"dialog.bk": "#F4F6F9", "ink": "#102030"},
        "fonts": {"default": {"families": ["DejaVu Sans"], "pixelSize": 12}},
        "images": {"dot": "images/dot.svg"},
        "icons": {"main.ico": "dot"},
        "drawItems": [{"name": "general.text", "type": "text"}, {"name": "button.status", "type": "status", "pressed": ["down"]}],
        "styles": {"default": {"text": "ink", "font": "default", "radius": 3},
                   "dialogsheet": {"background": "dialog.bk"},
                   "plain": {"base": "dialogsheet", "background": "none", "image": "#dot"}},
        "kinds": {"100": "dialogsheet"}})");
    SkinStore store;
    ASSERT_TRUE(store.Load(folder.path())) << qPrintable(store.Error());
    const SkinStyle* sheet = store.Style(QStringLiteral("dialogsheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->hasBackground);
    // #F4F6F9 is read as red F4, green F6 and blue F9, through the colour name "dialog.bk".
    EXPECT_EQ(sheet->background, RGB(0xF4, 0xF6, 0xF9));
    EXPECT_EQ(sheet->text, RGB(0x10, 0x20, 0x30)); // from "default"
    EXPECT_EQ(sheet->radius, 3);
    const SkinStyle* plain = store.Style(QStringLiteral("plain"));
    ASSERT_NE(plain, nullptr);
    // The background "none" removes the fill inherited from "dialogsheet" instead of being looked
    // up as a colour name.
    EXPECT_FALSE(plain->hasBackground);
    EXPECT_EQ(plain->image, QStringLiteral("#dot"));
    // The JSON key "100" is text, while the lookup takes the integer 100.
    EXPECT_EQ(store.DefaultStyle(100), QStringLiteral("dialogsheet"));
    // The image is defined as "dot", yet the lookup accepts the "#dot" form that styles use.
    EXPECT_EQ(store.Image(QStringLiteral("#dot")).size(), QSize(16, 16));
    EXPECT_EQ(store.DrawItem(QStringLiteral("button.status"))->pressedValues, QStringList{QStringLiteral("down")});
}

TEST_F(SkinStoreTest, FaultySkinsFailWithAReasonAndChangeNothing)
{
    Write(R"({"colors": {"keep": "#010203"}, "styles": {"default": {}}})");
    SkinStore store;
    ASSERT_TRUE(store.Load(folder.path()));
    // The same store goes through all rows, so a load that changed it before failing would show
    // up. No row defines "keep", so RGB(1, 2, 3) can only come from the valid skin loaded first.
    for (const BadSkin& bad : kBadSkins) {
        Write(bad.json);
        EXPECT_FALSE(store.Load(folder.path())) << bad.what;
        EXPECT_FALSE(store.Error().isEmpty()) << bad.what;
        EXPECT_EQ(store.Color(QStringLiteral("keep")), RGB(1, 2, 3)) << bad.what;
    }
}

TEST_F(SkinStoreTest, AFolderWithoutSkinFails)
{
    SkinStore store;
    EXPECT_FALSE(store.Load(folder.filePath(QStringLiteral("nothing-here"))));
    EXPECT_FALSE(store.Error().isEmpty());
}

} // namespace
