/*
 * Puts a window test into a known meeting: a connected meeting window with three seated
 * participants, their accounts and roles set. SetUp() checks that meetingd runs and leaves the
 * rest to Open(), which a test may call again for a fresh window. Tests then feed server calls in
 * through Send() and look up participants with User(). Windows are closed first and the client's
 * calls delivered before anything else changes.
 */
#include "ChairedMeetingFixture.h"

#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "TestParticipant.h"

ChairedMeetingFixture::ChairedMeetingFixture(uint32_t bobsAccount, uint32_t carlsAccount)
    : m_bobsAccount(bobsAccount), m_carlsAccount(carlsAccount)
{
}

void ChairedMeetingFixture::SetUp()
{
    ASSERT_TRUE(Meetingd().Started()) << Meetingd().Output();
    Open();
}

void ChairedMeetingFixture::TearDown()
{
    m_dialog.reset();
    WaitUntilClientDelivered();
    // The product type is global to the program, so a test that changed it must not pass it on.
    theApp.m_nProductType = 0;
}

void ChairedMeetingFixture::Open()
{
    m_dialog.reset();
    WaitUntilClientDelivered();
    ASSERT_TRUE(PrepareMeeting());
    m_dialog = ShowMeetingWindow();
    ASSERT_TRUE(WaitForConnect());
    SeatParticipants(*m_dialog, kAnn, {kBob, kCarl});
    m_dialog->m_Session.m_pLocalUser->SetBuddyID(kAccount);
    User(kBob)->SetBuddyID(m_bobsAccount);
    User(kCarl)->SetBuddyID(m_carlsAccount);
    User(kBob)->SetUserType(1);
    User(kCarl)->SetUserType(0);
    m_dialog->m_Session.m_nChairmanID = kBob;
    // Comes last, so that what connecting and seating asked of the client is not counted as the
    // test's own.
    ResetTestMediaClient();
}

void ChairedMeetingFixture::Send(const std::string& name, std::initializer_list<AMFVariant> payload)
{
    TestMediaClient().PostInvoke(name, CallParameters(payload));
    // Waits until the call has been handled, so a test can check its effect on the next line.
    ASSERT_TRUE(WaitUntilClientDelivered());
}

CParticipant* ChairedMeetingFixture::User(uint32_t id)
{
    return CParticipantManager::GetInstance()->FindUser(id);
}
