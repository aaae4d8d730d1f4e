/*
 * Checks the participant table of a meeting: ownership of records, lookup by meeting user id, the
 * mark on the local record and the walks over all records. The fixture fetches the shared instance
 * before each test and destroys it afterwards, so no records carry over. AddUser takes a record
 * over and returns a plain pointer, which the tests compare with later lookups to see whether a
 * record was kept, rekeyed or replaced. The getters of theApp are checked as well, because they
 * read the local participant through this table.
 */
#include "CMeetingApp.h"
#include "CParticipantManager.h"

#include <gtest/gtest.h>

namespace {

// Makes a record that no table owns yet. A buddy id of 0 marks a guest, so tests that leave it out
// add guests.
std::unique_ptr<CParticipant> User(uint32_t id, uint32_t buddy = 0)
{
    auto user = std::make_unique<CParticipant>();
    user->SetMeetBuddyID(id);
    user->SetBuddyID(buddy);
    return user;
}

class ParticipantTable : public testing::Test
{
protected:
    void SetUp() override { m_table = CParticipantManager::GetInstance(); }
    void TearDown() override { CParticipantManager::DestroyInstance(); }
    CParticipantManager* m_table = nullptr;
};

TEST_F(ParticipantTable, OneInstanceUntilDestroyed)
{
    EXPECT_EQ(CParticipantManager::GetInstance(), m_table);
    EXPECT_EQ(theApp.GetLocalUserSource(), m_table);
    m_table->AddUser(User(3), false);
    // m_table dangles from here until it is fetched again, so in between only theApp is asked.
    CParticipantManager::DestroyInstance();
    EXPECT_EQ(theApp.GetLocalUserSource(), nullptr);
    m_table = CParticipantManager::GetInstance();
    EXPECT_EQ(m_table->GetUserCount(), 0);
}

TEST_F(ParticipantTable, LocalParticipantMovesFromZeroToItsServerId)
{
    auto local = User(0, 45);
    local->SetNickName(QStringLiteral("\u5f20"));
    local->SetUserType(CParticipant::kAudit);
    CParticipant* stored = m_table->AddUser(std::move(local), true);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsLocal());
    EXPECT_EQ(m_table->GetLocalUser(), stored);
    EXPECT_EQ(m_table->FindUser(0), stored);
    EXPECT_EQ(theApp.GetLocalUserID(), 0u) << "no id before the server names one";
    EXPECT_EQ(theApp.GetLocalNickNameUtf8(), "\xE5\xBC\xA0");
    EXPECT_TRUE(theApp.IsLocalUserAudit());

    // The record is rekeyed, not rebuilt: the same pointer comes back, so pointers taken before
    // the server named the id stay usable.
    EXPECT_EQ(m_table->SetLocalUserID(17), stored);
    EXPECT_EQ(m_table->FindUser(0), nullptr);
    EXPECT_EQ(m_table->FindUser(17), stored);
    EXPECT_EQ(m_table->GetUserCount(), 1);
    EXPECT_EQ(theApp.GetLocalUserID(), 17u);
    EXPECT_TRUE(m_table->GetRemoteUserIDs().empty());
}

TEST_F(ParticipantTable, AddingTheLocalUserDropsTheStandInAtZero)
{
    m_table->AddUser(User(0), true);
    m_table->AddUser(User(5), false);
    CParticipant* local = m_table->AddUser(User(9), true);
    EXPECT_EQ(m_table->GetUserCount(), 2) << "the record at 0 went";
    EXPECT_EQ(m_table->FindUser(0), nullptr);
    EXPECT_EQ(m_table->GetLocalUser(), local);
    EXPECT_EQ(m_table->GetRemoteUserIDs(), std::vector<uint32_t>{5});
    // Without an entry at 0 only the new entry and the local mark change.
    m_table->AddUser(User(11), true);
    EXPECT_EQ(m_table->GetUserCount(), 3);
}

TEST_F(ParticipantTable, ReplacingAnIdKeepsOneRecord)
{
    m_table->AddUser(User(5, 1), false);
    // The first record is destroyed by this call, so a pointer to it must not be used any more.
    // The null record added below stores nothing.
    CParticipant* second = m_table->AddUser(User(5, 2), false);
    EXPECT_EQ(m_table->GetUserCount(), 1);
    EXPECT_EQ(m_table->FindUser(5), second);
    EXPECT_EQ(m_table->AddUser(nullptr, false), nullptr);
    EXPECT_EQ(m_table->GetUserCount(), 1);
}

TEST_F(ParticipantTable, ReplacingOrRemovingTheLocalRecordForgetsIt)
{
    m_table->AddUser(User(5), true);
    // The new record under id 5 is not local. If the mark survived, GetLocalUser would return the
    // destroyed record.
    m_table->AddUser(User(5), false);
    EXPECT_EQ(m_table->GetLocalUser(), nullptr);
    EXPECT_EQ(m_table->GetLocalUserID(), 0u);
    m_table->AddUser(User(6), true);
    m_table->RemoveUser(6);
    EXPECT_EQ(m_table->GetLocalUser(), nullptr);
    // No local record is left to rekey, so no entry appears under 8.
    EXPECT_EQ(m_table->SetLocalUserID(8), nullptr);
}

TEST_F(ParticipantTable, RemoveDeletesTakeHandsOver)
{
    m_table->AddUser(User(4), false);
    m_table->AddUser(User(2), false);
    m_table->RemoveUser(99);
    EXPECT_EQ(m_table->GetUserCount(), 2);
    m_table->RemoveUser(4);
    EXPECT_EQ(m_table->FindUser(4), nullptr);
    // TakeUser passes ownership to the caller: the record outlives its table entry, and a second
    // take finds nothing.
    std::unique_ptr<CParticipant> taken = m_table->TakeUser(2);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetMeetBuddyID(), 2u);
    EXPECT_EQ(m_table->GetUserCount(), 0);
    EXPECT_EQ(m_table->TakeUser(2), nullptr);
}

TEST_F(ParticipantTable, WalksRunInAscendingMeetingUserId)
{
    m_table->AddUser(User(30, 0), false);
    m_table->AddUser(User(10, 7), true);
    m_table->AddUser(User(20, 0), false);
    m_table->AddUser(User(40, 8), false);
    // Ids 10, 20, 30, 40 give buddies 7, 0, 0, 8: the local record is included and repeated zeros
    // stay, while GetRemoteUserIDs leaves out 10.
    EXPECT_EQ(m_table->GetBuddyIDList(), (std::vector<uint32_t>{7, 0, 0, 8}));
    EXPECT_EQ(m_table->GetRemoteUserIDs(), (std::vector<uint32_t>{20, 30, 40}));
    // Both 20 and 30 have buddy 0. The lower id wins although 30 was added first.
    EXPECT_EQ(m_table->FindUserByBuddyID(0), m_table->FindUser(20)) << "first guest by id";
    EXPECT_EQ(m_table->FindUserByBuddyID(8), m_table->FindUser(40));
    EXPECT_EQ(m_table->FindUserByBuddyID(99), nullptr);
    std::vector<uint32_t> order;
    for (const CParticipant* user : m_table->GetUsers())
        order.push_back(user->GetMeetBuddyID());
    EXPECT_EQ(order, (std::vector<uint32_t>{10, 20, 30, 40}));
}

TEST_F(ParticipantTable, RelatedUsersMatchOnlyRealAccountNumbers)
{
    EXPECT_FALSE(m_table->IsRelatedUser(0)) << "empty list";
    AMFVariant related = AMFVariant::MakeArray();
    // Only " 45 " is a usable number here, once its blanks are ignored. "12x" must not pass as 12,
    // nor "-3" as 3, and the last one exceeds 32 bits.
    const char* ids[] = {"abc", "", "12x", " 45 ", "-3", "99999999999999999999"};
    for (const char* id : ids) {
        AMFVariant entry = AMFVariant::MakeObject();
        entry["userid"] = id;
        entry["nickname"] = "n";
        related.PushToArray(entry);
    }
    AMFVariant numeric = AMFVariant::MakeObject();
    numeric["userid"] = 77.0;
    related.PushToArray(numeric);
    related.PushToArray(AMFVariant("not a record"));
    m_table->SetRelatedUsers(related);
    // Six strings, one number and one non-record make 8: unusable entries are still stored and
    // counted, they just match no account.
    EXPECT_EQ(m_table->GetRelatedUserCount(), 8);
    EXPECT_EQ(m_table->GetRelatedUser(3)["userid"], " 45 ");

    struct Case
    {
        uint32_t account;
        bool related;
    };
    // Account 0 must stay unrelated, or text that fails to parse would match every guest.
    const Case cases[] = {{0, false}, {12, false}, {45, true}, {3, false}, {77, true}, {46, false}};
    for (const Case& c : cases)
        EXPECT_EQ(m_table->IsRelatedUser(c.account), c.related) << c.account;
}

TEST_F(ParticipantTable, MessengerContactsAreKeptAsGiven)
{
    EXPECT_EQ(m_table->GetIMUserCount(), 0);
    AMFVariant contacts = AMFVariant::MakeArray();
    contacts[0]["nickname"] = "Ann";
    contacts[0]["userid"] = "5";
    m_table->SetIMUserList(contacts);
    EXPECT_EQ(m_table->GetIMUserCount(), 1);
    EXPECT_EQ(m_table->GetIMUser(0)["nickname"], "Ann");
    // An index past the end or below zero gives an empty value.
    EXPECT_EQ(m_table->GetIMUser(1), AMFVariant());
    EXPECT_EQ(m_table->GetIMUser(-1), AMFVariant());
}

} // namespace
