#pragma once
// A window test on the suite's meetingd with the recording media client and a
// seated meeting: Ann local (account 45), Bob the chairman, Carl attending.

#include "CMeetingMainDlg.h"
#include "WindowTestSupport.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class CParticipant;

class ChairedMeetingFixture : public MeetingdSuiteTest
{
protected:
    static constexpr uint32_t kAnn = 7; // the local participant
    static constexpr uint32_t kBob = 8; // the chairman
    static constexpr uint32_t kCarl = 9; // an attendee
    static constexpr uint32_t kAccount = 45; // Ann's account

    // Bob's and Carl's accounts; 0 leaves them without one.
    explicit ChairedMeetingFixture(uint32_t bobsAccount = 0, uint32_t carlsAccount = 0);

    void SetUp() override;
    void TearDown() override;

    // A fresh window with the three seated; the recording client forgets what
    // it was asked before.
    void Open();
    // A server invoke through the recording client, handled by the window.
    void Send(const std::string& name, std::initializer_list<AMFVariant> payload);
    static CParticipant* User(uint32_t id);

    std::unique_ptr<CMeetingMainDlg> m_dialog;

private:
    uint32_t m_bobsAccount;
    uint32_t m_carlsAccount;
};
