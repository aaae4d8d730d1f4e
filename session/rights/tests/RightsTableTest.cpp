/*
 * Checks the rights table through its answers: who may do what at the start, after bus updates,
 * after removals and for participants other than the local one. IsAllowed needs a local
 * participant, so a test that expects a right to be allowed calls AddLocal first. The rights table
 * lives until it is destroyed, so a removal or update lasts for the rest of a test.
 */
#include "LanguageTexts.h"
#include "RightsFixture.h"

#include <map>
#include <set>
#include <string>

namespace {

using Rights = RightsFixture;

std::set<std::string> Allowed()
{
    std::set<std::string> allowed;
    for (const RightRow& row : CRightsManager::DefaultRows()) {
        if (CRightsManager::GetInstance()->IsAllowed(row.key))
            allowed.insert(std::string(row.key));
    }
    return allowed;
}

TEST_F(Rights, FreshTableByRoleAndControl)
{
    struct Case
    {
        const char* what;
        int role;
        int control;
        std::set<std::string> allowed;
    };
    const std::set<std::string> all = [] {
        std::set<std::string> keys;
        for (const RightRow& row : CRightsManager::DefaultRows())
            keys.insert(std::string(row.key));
        return keys;
    }();
    // Control status 1 gives the same eight rights to an attendee and an audit participant,
    // whatever their role allows without it.
    const std::set<std::string> speaker = {"AllowUpLoadDoc", "AllowOpenAudio", "AllowPublicChat", "AllowPriavteChat",
                                           "AllowOperateVote", "AllowViewVote", "AllowAnswer", "AllowOperateQuestion"};
    // Status 2 only waits for control, so that row equals the plain attendee's; the chairman gets
    // all thirteen with status 0.
    const Case cases[] = {
        {"attendee", 0, 0, {"AllowOpenAudio", "AllowPublicChat", "AllowPriavteChat", "AllowAnswer", "AllowOperateQuestion"}},
        {"audit", 2, 0, {"AllowPublicChat"}},
        {"attendee holding control", 0, 1, speaker},
        {"audit holding control", 2, 1, speaker},
        {"attendee waiting for control", 0, 2, {"AllowOpenAudio", "AllowPublicChat", "AllowPriavteChat", "AllowAnswer", "AllowOperateQuestion"}},
        {"chairman", 1, 0, all},
    };
    for (const Case& c : cases) {
        AddLocal(c.role, c.control);
        EXPECT_EQ(Allowed(), c.allowed) << c.what;
        // The next row adds the local participant again under the same id, so the old one has to
        // go first; the rights table stays as it is.
        CParticipantManager::DestroyInstance();
    }
}

TEST_F(Rights, UnknownKeysRemovedRightsAndNoLocalParticipantAnswerFalse)
{
    CRightsManager* rights = CRightsManager::GetInstance();
    EXPECT_FALSE(rights->IsAllowed("AllowPublicChat")) << "no local participant";
    AddLocal(1);
    EXPECT_FALSE(rights->IsAllowed("AllowNothing"));
    EXPECT_FALSE(rights->IsAllowed("allowpublicchat")) << "keys compare exactly";
    // Two entries go, from 13 to 11; a removed key is then answered like an unknown one, whatever
    // the role.
    rights->RemoveVoteRights();
    EXPECT_EQ(rights->Entries().size(), 11u);
    EXPECT_FALSE(rights->IsAllowed("AllowOperateVote")) << "removed: false for the chairman too";
    EXPECT_TRUE(rights->IsAllowed("AllowRecord"));
}

TEST_F(Rights, BusUpdatesChangeTheFlagsOnlyAndADeleteChangesNothing)
{
    AddLocal(0);
    CRightsManager* rights = CRightsManager::GetInstance();
    EXPECT_FALSE(rights->IsAllowed("AllowRecord"));
    AMFVariant body = AMFVariant::MakeObject();
    body["bSpeakerAllow"] = true;
    body["bGuestAllow"] = true;
    body["bAuditAllow"] = false;
    // Must be ignored: an update takes over the three b flags and leaves the default 1 in place.
    body["enableGuest"] = 0;
    rights->UpdateRight("AllowRecord", body);
    EXPECT_TRUE(rights->IsAllowed("AllowRecord"));
    EXPECT_EQ(rights->Find("AllowRecord")->value["enableGuest"].AsInt(), 1) << "the enable flags stay";
    // The table keeps the last values until another item of that name comes.
    EXPECT_TRUE(rights->IsAllowed("AllowRecord"));

    // An attendee starts with this right; sending the speaker flag alone takes it away, so a
    // sender has to supply all three flags.
    AMFVariant partial = AMFVariant::MakeObject();
    partial["bSpeakerAllow"] = true;
    rights->UpdateRight("AllowPublicChat", partial);
    EXPECT_FALSE(rights->IsAllowed("AllowPublicChat")) << "a missing flag hands over an empty value";
    rights->UpdateRight("AllowNothing", body);
    EXPECT_EQ(rights->Entries().size(), 13u);
}

TEST_F(Rights, ProductTypeRemovalsAndLabels)
{
    CRightsManager* rights = CRightsManager::GetInstance();
    rights->RemoveByProductType(1);
    EXPECT_EQ(rights->Find("AllowRotation"), nullptr);
    EXPECT_NE(rights->Find("AllowOperatePrize"), nullptr);
    // A removed entry does not come back by itself; the second half needs a newly built table with
    // both rights.
    CRightsManager::DestroyInstance();
    rights = CRightsManager::GetInstance();
    rights->RemoveByProductType(0);
    EXPECT_EQ(rights->Find("AllowOperatePrize"), nullptr);
    EXPECT_NE(rights->Find("AllowRotation"), nullptr);

    // The label text is a global, so it is put back at the end; a failed EXPECT does not leave the
    // test early, so that line still runs.
    const QString saved = g_Rights_label_MeetingRecord;
    g_Rights_label_MeetingRecord = QStringLiteral("会议录制");
    EXPECT_EQ(CRightsManager::LabelForKey("AllowRecord"), QStringLiteral("会议录制"));
    EXPECT_TRUE(CRightsManager::LabelForKey("AllowNothing").isEmpty());
    // LabelForKey reads the global text, but an entry keeps its own copy until it is relabelled.
    rights->RelabelAll();
    EXPECT_EQ(rights->Find("AllowRecord")->label, QStringLiteral("会议录制"));
    g_Rights_label_MeetingRecord = saved;
}

class SignalProbe : public CSignalReceiver
{
public:
    void OnRight(bool allowed) { values.push_back(allowed); }
    std::vector<bool> values;
};

TEST_F(Rights, NotifyRaisesTheRightsSignalWithTheAnswer)
{
    AddLocal(0);
    CRightsManager* rights = CRightsManager::GetInstance();
    SignalProbe probe;
    rights->Signal("AllowRecord")->Connect(&probe, &SignalProbe::OnRight);
    rights->NotifyRight("AllowRecord");
    rights->NotifyRight("AllowNothing");
    rights->NotifyAll();
    // One answer comes from the single call and one from NotifyAll, both false for an attendee;
    // the unknown key adds none.
    EXPECT_EQ(probe.values, (std::vector<bool>{false, false}));
    EXPECT_EQ(rights->Signal("AllowNothing"), nullptr);
    CRightsManager::DestroyInstance(); // disconnects before the probe goes
}

} // namespace

namespace {

TEST_F(Rights, AnotherParticipantIsJudgedByItsOwnRoleAndControl)
{
    AddLocal(1); // the local chairman must not lend its rights to others
    CParticipant* attendee = AddUser(11, 0);
    CParticipant* audit = AddUser(12, 2);
    CParticipant* speaker = AddUser(13, 0);
    speaker->SetControlStatus(1);
    CParticipant* chairman = AddUser(14, 1);
    struct Case
    {
        const char* what;
        const CParticipant* who;
        const char* key;
        bool allowed;
    };
    // The local chairman would be allowed every known key, so each false for a known key shows
    // that the role of the participant asked about was used.
    const Case cases[] = {
        {"attendee broadcasts", attendee, "AllowBroadCast", false},
        {"attendee clears questions", attendee, "AllowOperateQuestion", true},
        {"audit clears questions", audit, "AllowOperateQuestion", false},
        {"control holder deletes a vote", speaker, "AllowOperateVote", true},
        {"attendee deletes a vote", attendee, "AllowOperateVote", false},
        {"attendee draws a prize", attendee, "AllowOperatePrize", false},
        {"another chairman draws a prize", chairman, "AllowOperatePrize", true},
        {"unknown key", chairman, "AllowNothing", false},
        {"nobody", nullptr, "AllowPublicChat", false},
    };
    CRightsManager* rights = CRightsManager::GetInstance();
    for (const Case& c : cases)
        EXPECT_EQ(rights->IsAllowedFor(c.who, c.key), c.allowed) << c.what;

    // A bus grant of the right reaches the others' answers too.
    AMFVariant body = AMFVariant::MakeObject();
    // Only the guest flag is sent, which is the one an attendee without control is judged by.
    body["bGuestAllow"] = true;
    rights->UpdateRight("AllowBroadCast", body);
    EXPECT_TRUE(rights->IsAllowedFor(attendee, "AllowBroadCast"));
}

} // namespace
