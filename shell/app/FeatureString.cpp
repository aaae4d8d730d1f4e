/*
 * Turns a string of "0" and "1" characters into the application's tool flags, and later turns
 * those flags into an ordered list of things to take out of the window. Both directions are
 * table-driven, so a new tool needs table rows rather than new branches. The two halves meet only
 * in the CMeetingApp flags, so Apply has to run before RemovalsFor for the list to reflect the
 * meeting's string.
 */
#include "FeatureString.h"

#include "CMeetingApp.h"

const char* const kDefaultFeatureString = "1111111111110011110000";

namespace {

// Positions of the feature string and the flags they set; 13, 15, 17 and 18
// set no flag (13 is returned by Apply instead).
struct FeatureFlag
{
    size_t position;
    bool CMeetingApp::*flag;
};
constexpr FeatureFlag kFeatureFlags[] = {
    {0, &CMeetingApp::m_bUseAudio},        {1, &CMeetingApp::m_bUseVideo},
    {2, &CMeetingApp::m_bUseWhiteboard},   {3, &CMeetingApp::m_bUseAppShare},
    {4, &CMeetingApp::m_bUseInvite},       {5, &CMeetingApp::m_bUseRecord},
    {6, &CMeetingApp::m_bUseMediaShare},   {7, &CMeetingApp::m_bUseVideoCycle},
    {8, &CMeetingApp::m_bUseVote},         {9, &CMeetingApp::m_bUseFileTransfer},
    {10, &CMeetingApp::m_bHDVideo},        {11, &CMeetingApp::m_bUseQA},
    {12, &CMeetingApp::m_bAutoChairman},   {14, &CMeetingApp::m_bUseTextChat},
    {16, &CMeetingApp::m_bUseDocList},     {19, &CMeetingApp::m_bUseShareWeb},
    {20, &CMeetingApp::m_bUseBkMusic},     {21, &CMeetingApp::m_bUsePhoneCall},
    {22, &CMeetingApp::m_bUseH323Call},
};
constexpr size_t kSyncVideoPosition = 13;
// Position 22 lies past a string of this length, so it reads as off and m_bUseH323Call becomes
// false; the default string has exactly 22 characters too.
constexpr size_t kMinimumLength = 22;

using Target = FeatureString::Target;

// What goes when a tool is off, in the order the meeting window removes it.
// `off` tells whether the row applies; most rows test one flag.
struct RemovalRow
{
    bool (*off)(const CMeetingApp&);
    Target target;
    int id;
    const char* right;
};

// Passing the member pointer as a template argument yields one plain function per flag, which fits
// the `off` pointer of a row.
template <bool CMeetingApp::*Flag>
bool Off(const CMeetingApp& app)
{
    return !(app.*Flag);
}
// Command 33030 stays while either audio or video is on.
bool AudioAndVideoOff(const CMeetingApp& app)
{
    return !app.m_bUseAudio && !app.m_bUseVideo;
}

// Order matters for the position row, since a position depends on what was removed before it.
// Command 32971 and "AllowRotation" appear under both video and video cycle, so with both off they
// are listed twice and the consumer must tolerate the repeat.
constexpr RemovalRow kRemovals[] = {
    {Off<&CMeetingApp::m_bUseAudio>, Target::UserListMenuItem, 33027, nullptr},
    {Off<&CMeetingApp::m_bUseAudio>, Target::Right, 0, "AllowOpenAudio"},
    {Off<&CMeetingApp::m_bUseVideo>, Target::TopBarMenuItem, 32971, nullptr},
    {Off<&CMeetingApp::m_bUseVideo>, Target::TopBarFirstSubmenuPosition, 2, nullptr},
    {Off<&CMeetingApp::m_bUseVideo>, Target::TopBarMenuItem, 32879, nullptr},
    {Off<&CMeetingApp::m_bUseVideo>, Target::TopBarMenuItem, 32837, nullptr},
    {Off<&CMeetingApp::m_bUseVideo>, Target::Right, 0, "AllowRotation"},
    {AudioAndVideoOff, Target::UserListMenuItem, 33030, nullptr},
    {Off<&CMeetingApp::m_bUseInvite>, Target::TopBarMenuItem, 32954, nullptr},
    {Off<&CMeetingApp::m_bUseRecord>, Target::TopBarMenuItem, 32989, nullptr},
    {Off<&CMeetingApp::m_bUseRecord>, Target::Right, 0, "AllowRecord"},
    {Off<&CMeetingApp::m_bUseVideoCycle>, Target::TopBarMenuItem, 32971, nullptr},
    {Off<&CMeetingApp::m_bUseVideoCycle>, Target::Right, 0, "AllowRotation"},
    {Off<&CMeetingApp::m_bUseMediaShare>, Target::TopBarMenuItem, 33005, nullptr},
    {Off<&CMeetingApp::m_bUseWhiteboard>, Target::WhiteboardTab, 0, nullptr},
    {Off<&CMeetingApp::m_bUseAppShare>, Target::AppShareTab, 0, nullptr},
    {Off<&CMeetingApp::m_bUseFileTransfer>, Target::FileTab, 0, nullptr},
    {Off<&CMeetingApp::m_bUseVote>, Target::VoteTab, 0, nullptr},
    {Off<&CMeetingApp::m_bUseVote>, Target::Right, 0, "AllowOperateVote"},
    {Off<&CMeetingApp::m_bUseVote>, Target::Right, 0, "AllowViewVote"},
    {Off<&CMeetingApp::m_bUseQA>, Target::QATab, 0, nullptr},
    {Off<&CMeetingApp::m_bUseQA>, Target::Right, 0, "AllowAnswer"},
    {Off<&CMeetingApp::m_bUseQA>, Target::Right, 0, "AllowOperateQuestion"},
    {Off<&CMeetingApp::m_bUseTextChat>, Target::UserListMenuItem, 32861, nullptr},
    {Off<&CMeetingApp::m_bUsePhoneCall>, Target::TopBarMenuItem, 33044, nullptr},
    {Off<&CMeetingApp::m_bUseH323Call>, Target::TopBarMenuItem, 33069, nullptr},
};

} // namespace

bool FeatureString::IsOn(const std::string& features, size_t position)
{
    return position < features.size() && features[position] == '1';
}

bool FeatureString::Apply(std::string features, CMeetingApp& app)
{
    // A short string is replaced whole, never padded: "0" gives the default flags, not audio off.
    if (features.size() < kMinimumLength)
        features = kDefaultFeatureString;
    // Every flag in the table is overwritten, so nothing survives from an earlier call.
    for (const FeatureFlag& entry : kFeatureFlags)
        app.*entry.flag = IsOn(features, entry.position);
    return IsOn(features, kSyncVideoPosition);
}

std::vector<FeatureString::Removal> FeatureString::RemovalsFor(const CMeetingApp& app)
{
    std::vector<Removal> removals;
    for (const RemovalRow& row : kRemovals) {
        // `right` points to a string literal, so the returned entries stay valid without owning
        // it.
        if (row.off(app))
            removals.push_back({row.target, row.id, row.right});
    }
    return removals;
}
