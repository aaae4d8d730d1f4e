/*
 * Checks how a string of characters switches the application object's feature flags and which menu
 * items, tabs and rights must then go. FeatureString::Apply writes the flags into a CMeetingApp,
 * and RemovalsFor reads them from there, so Apply has to run first. PresenceMarks::Apply changes
 * the HD video and multi-stream flags of the same kind of object from a map of marks. The tables
 * compare flags as one text in kFlags order, so that order and the expected texts must change
 * together.
 */
#include "CMeetingApp.h"
#include "FeatureString.h"
#include "PresenceMarks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Target = FeatureString::Target;

// Member pointers let one loop read the flags of any CMeetingApp. Position carries the meaning:
// character n of an expected text belongs to entry n, so a new entry changes the texts of all
// rows. The feature string has a longer layout of its own; 22 characters still leave the last
// entry, H.323, off.
bool CMeetingApp::*const kFlags[] = {
    &CMeetingApp::m_bUseAudio,      &CMeetingApp::m_bUseVideo,        &CMeetingApp::m_bUseWhiteboard,
    &CMeetingApp::m_bUseAppShare,   &CMeetingApp::m_bUseInvite,       &CMeetingApp::m_bUseRecord,
    &CMeetingApp::m_bUseMediaShare, &CMeetingApp::m_bUseVideoCycle,   &CMeetingApp::m_bUseVote,
    &CMeetingApp::m_bUseFileTransfer, &CMeetingApp::m_bHDVideo,       &CMeetingApp::m_bUseQA,
    &CMeetingApp::m_bAutoChairman,  &CMeetingApp::m_bUseTextChat,     &CMeetingApp::m_bUseDocList,
    &CMeetingApp::m_bUseShareWeb,   &CMeetingApp::m_bUseBkMusic,      &CMeetingApp::m_bUsePhoneCall,
    &CMeetingApp::m_bUseH323Call};

// The flags in kFlags order as "0"/"1".
std::string FlagsOf(const CMeetingApp& app)
{
    std::string flags;
    for (bool CMeetingApp::*flag : kFlags)
        flags += app.*flag ? '1' : '0';
    return flags;
}

struct FeatureCase
{
    const char* features;
    const char* flags; // kFlags order
    // Expected return value of Apply, which is not one of the flags in kFlags.
    bool syncVideo;
};

// Default string: audio, video and all tools but auto-chair, telephone, H.323,
// web page and background music; text chat and HD video on.
const FeatureCase kFeatureCases[] = {
    {"", "1111111111110110000", false},
    {"1111", "1111111111110110000", false},
    {"111111111111111111111", "1111111111110110000", false}, // 21 characters: too short
    {"1111111111111111111111", "1111111111111111110", true}, // 22: all but H.323
    {"11111111111111111111111", "1111111111111111111", true},
    {"0000000000000000000000", "0000000000000000000", false},
    {"2 11111111111111111111", "0011111111111111110", true}, // "2" and blank are off
    {"1111111111110111110000", "1111111111110110000", true},
};

TEST(FeatureString, SetsEveryFlag)
{
    for (const FeatureCase& c : kFeatureCases) {
        // A new object for each row, so that flags set by one string cannot pass for the result of
        // the next.
        CMeetingApp app;
        // A string below 22 characters is replaced as a whole by the default: "1111" gives the
        // same flags as "", not four flags on and the rest off.
        EXPECT_EQ(FeatureString::Apply(c.features, app), c.syncVideo) << c.features;
        EXPECT_EQ(FlagsOf(app), c.flags) << c.features;
    }
}

TEST(FeatureString, ConstructorDefaults)
{
    CMeetingApp app;
    // Differs from the default string in two places: HD video (11th) and text chat (14th) are off
    // until a string has been applied.
    EXPECT_EQ(FlagsOf(app), "1111111111010010000");
}

// Without a right the entry must have none either, so a menu item cannot match a Right entry. A
// given right is compared by its text, after a null test because std::string cannot be built from
// null.
bool Has(const std::vector<FeatureString::Removal>& removals, Target target, int id, const char* right = nullptr)
{
    return std::any_of(removals.begin(), removals.end(), [&](const FeatureString::Removal& r) {
        return r.target == target && r.id == id &&
               (right ? r.right && std::string(r.right) == right : r.right == nullptr);
    });
}

TEST(FeatureString, AudioAndVideoOffRemoveTheirItemsAndRights)
{
    CMeetingApp app;
    // The first character is audio and the second video; both are off here.
    FeatureString::Apply("0011111111111111111111", app);
    const auto removals = FeatureString::RemovalsFor(app);
    EXPECT_TRUE(Has(removals, Target::UserListMenuItem, 33027));
    EXPECT_TRUE(Has(removals, Target::UserListMenuItem, 33030));
    EXPECT_TRUE(Has(removals, Target::TopBarMenuItem, 32971));
    EXPECT_TRUE(Has(removals, Target::TopBarFirstSubmenuPosition, 2));
    EXPECT_TRUE(Has(removals, Target::Right, 0, "AllowOpenAudio"));
    EXPECT_TRUE(Has(removals, Target::Right, 0, "AllowRotation"));
}

TEST(FeatureString, AudioOffAloneKeepsTheSettingsItem)
{
    CMeetingApp app;
    FeatureString::Apply("0111111111111111111111", app);
    const auto removals = FeatureString::RemovalsFor(app);
    EXPECT_TRUE(Has(removals, Target::UserListMenuItem, 33027));
    // With video still on, 33030 and AllowRotation stay. They were removed above, where audio and
    // video were both off.
    EXPECT_FALSE(Has(removals, Target::UserListMenuItem, 33030));
    EXPECT_FALSE(Has(removals, Target::Right, 0, "AllowRotation"));
}

TEST(FeatureString, DefaultStringRemovesOnlyTheOffTools)
{
    CMeetingApp app;
    FeatureString::Apply("", app);
    const auto removals = FeatureString::RemovalsFor(app);
    // The exact count shows that nothing else is removed. Five flags are off after the default
    // string, yet only two entries result.
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_TRUE(Has(removals, Target::TopBarMenuItem, 33044));
    EXPECT_TRUE(Has(removals, Target::TopBarMenuItem, 33069));
}

TEST(FeatureString, ToolsOffRemoveTabsAndRightsInOrder)
{
    CMeetingApp app;
    FeatureString::Apply("1100000000000000000000", app);
    const auto removals = FeatureString::RemovalsFor(app);
    std::vector<Target> tabs;
    // Leaves just the tabs by dropping the four other kinds of target, in the order RemovalsFor
    // gave them. A new target that is no tab has to be excluded here as well.
    for (const auto& r : removals) {
        if (r.target != Target::Right && r.target != Target::TopBarMenuItem && r.target != Target::UserListMenuItem &&
            r.target != Target::TopBarFirstSubmenuPosition)
            tabs.push_back(r.target);
    }
    EXPECT_EQ(tabs, (std::vector<Target>{Target::WhiteboardTab, Target::AppShareTab, Target::FileTab,
                                         Target::VoteTab, Target::QATab}));
    // Rights are checked for presence only, so their order is free.
    for (const char* right : {"AllowRecord", "AllowOperateVote", "AllowViewVote", "AllowAnswer",
                              "AllowOperateQuestion"})
        EXPECT_TRUE(Has(removals, Target::Right, 0, right)) << right;
    EXPECT_TRUE(Has(removals, Target::UserListMenuItem, 32861));
}

struct MarksCase
{
    int resv;
    // Bit 0x20 keeps HD video and bit 0x04 keeps several streams, so 0x24 keeps both.
    int ctrl;
    bool fromIM;
    bool applied;
    bool hd;
    bool multi;
};

const MarksCase kMarks[] = {
    {0, 0x24, false, false, true, true},  // ignored: flags stay as they were
    {1, 0x24, false, true, true, true},
    {1, 0x24, true, true, true, false},   // from the messenger: one stream
    {1, 0x20, false, true, true, false},
    {1, 0x04, false, true, false, true},
    {1, 0x00, false, true, false, false},
    {2, 0x00, false, false, true, true},
};

TEST(PresenceMarks, SwitchHighDefinitionAndStreams)
{
    for (const MarksCase& c : kMarks) {
        CMeetingApp app;
        // Both flags start on, so an expected false proves that Apply switched it off, and an
        // ignored row shows that it left them alone.
        app.m_bHDVideo = true;
        app.m_bMultiStream = true;
        app.m_bFromIM = c.fromIM;
        AMFVariant marks = AMFVariant::MakeObject();
        marks["m_ResvMark"] = c.resv;
        marks["m_CtrlMark"] = c.ctrl;
        // Set in every row, including the one that expects both flags off, so this mark does not
        // switch them on.
        marks["m_FuncMark"] = 0xff;
        EXPECT_EQ(PresenceMarks::Apply(marks, app), c.applied);
        EXPECT_EQ(app.m_bHDVideo, c.hd) << c.resv << " " << c.ctrl;
        EXPECT_EQ(app.m_bMultiStream, c.multi) << c.resv << " " << c.ctrl;
    }
    CMeetingApp app;
    // A value that is not a map is refused by the return value.
    EXPECT_FALSE(PresenceMarks::Apply(AMFVariant("junk"), app));
}

} // namespace
