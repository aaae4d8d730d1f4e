#include "CallsController.h"

#include "AMFVariant.h"
#include "CH323Dlg.h"
#include "CIMInviteDlg.h"
#include "CInviteDlg.h"
#include "CMakeCallDlg.h"
#include "CNamedDlg.h"
#include "CNamedResultDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "IMContactList.h"
#include "MessageBox.h"
#include "MessengerLineSender.h"
#include "ServerDoor.h"

#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcRollCall, "tessaly.meeting.rollcall")

namespace {

void CentreOn(QWidget& window, const QWidget* owner)
{
    window.adjustSize();
    if (owner)
        window.move(owner->geometry().center() - window.rect().center());
}

template <class Window>
void ShowCallWindow(std::unique_ptr<Window>& window, IMeetingCore& core, QWidget* owner)
{
    if (!window) {
        window = std::make_unique<Window>(core, owner);
        window->Create(owner, false);
        CentreOn(*window, owner);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

CallsController::CallsController(ServerDoor& door, Window window)
    : m_door(door), m_window(std::move(window)), m_runDialog([](CDialogBase& dialog) { return dialog.DoModal(); })
{
}

CallsController::~CallsController() = default;

void CallsController::ShowMakeCallDlg()
{
    if (m_window.core)
        ShowCallWindow(m_pMakeCallDlg, *m_window.core, m_window.owner);
}

void CallsController::ShowH323Dlg()
{
    if (m_window.core)
        ShowCallWindow(m_pH323Dlg, *m_window.core, m_window.owner);
}

CNamedDlg* CallsController::Countdown() const
{
    return m_pCountdown && m_pCountdown->isVisible() ? m_pCountdown.get() : nullptr;
}

CNamedResultDlg* CallsController::Result() const
{
    return m_pResult.data();
}

// --- the roll call ---

void CallsController::OnRollCallItem(const AMFVariant& item)
{
    if (m_window.answersRollCall && !m_window.answersRollCall())
        return;
    // The chairman's own call comes back to him: he counts as present.
    const uint32_t local = m_window.localUserId ? m_window.localUserId() : 0;
    if (local != 0 && item["associatedUserID"].AsUInt() == local)
        return;
    const uint32_t body = item["body"].AsUInt();
    const int seconds = static_cast<int>(std::min<uint32_t>(body, std::numeric_limits<int>::max()));
    // The answer goes to whoever called this roll call (the server names the
    // sender, and only the chairman may publish the call): his timer waits for
    // it, even when the chair has moved on meanwhile.
    m_nRollCallCaller = item["senderID"].AsUInt();
    if (m_nRollCallCaller == 0)
        m_nRollCallCaller = item["associatedUserID"].AsUInt();
    // A window still open takes the new call: the attendee's answer, not yet
    // given, then goes to the roll call that runs now.
    if (CNamedDlg* open = Countdown()) {
        open->RestartCountdown(seconds);
        open->raise();
        return;
    }
    auto countdown = std::make_unique<CNamedDlg>();
    countdown->SetMode(CNamedDlg::kCountdown, seconds);
    countdown->SetAnswerSender([this] {
        // The caller of the roll call that runs when OK is pressed, else the
        // chairman as this window knows him.
        const uint32_t caller = m_nRollCallCaller != 0 ? m_nRollCallCaller
                                                       : (m_window.chairmanId ? m_window.chairmanId() : 0);
        if (caller == 0) {
            qCWarning(lcRollCall, "roll-call answer dropped: nobody to answer (no caller, no chairman)");
            return;
        }
        m_door.AnswerRollCall(caller);
    });
    // A window of its own owned by the meeting window: the meeting window runs
    // application-modal, and a window outside it takes no input. Without an
    // owner Qt ties a dialog to whatever window is active when it shows, so
    // the click worked only while the meeting window had the focus.
    countdown->Create(m_window.owner, false);
    CentreOn(*countdown, m_window.owner);
    countdown->show();
    countdown->raise();
    m_pCountdown = std::move(countdown);
}

void CallsController::ShowRollCallResult(const std::vector<RollCallRow>& rows, int invitedUsers)
{
    auto* result = new CNamedResultDlg(m_window.owner);
    result->setAttribute(Qt::WA_DeleteOnClose);
    result->Create(m_window.owner, false);
    result->SetInvitedUserCount(invitedUsers);
    for (const RollCallRow& row : rows)
        result->AddRow(row.nickname, row.answered, row.related);
    result->UpdateSummary();
    CentreOn(*result, m_window.owner);
    result->show();
    m_pResult = result;
}

void CallsController::RefreshRollCallResult(const std::vector<RollCallRow>& rows, int invitedUsers)
{
    // A result the chairman closed stays closed; the answer is recorded.
    CNamedResultDlg* result = Result();
    if (!result || !result->isVisible())
        return;
    result->ClearRows();
    result->SetInvitedUserCount(invitedUsers);
    for (const RollCallRow& row : rows)
        result->AddRow(row.nickname, row.answered, row.related);
    result->UpdateSummary();
}

// --- invitations ---

void CallsController::Invite()
{
    if (m_window.fromMessenger && m_window.fromMessenger())
        InviteFromMessenger();
    else
        InviteByLink();
}

void CallsController::InviteByLink()
{
    CInviteDlg dialog;
    dialog.SetInviteLink(m_window.webHost ? m_window.webHost() : std::string(),
                         m_window.serial ? m_window.serial() : std::string());
    m_strLastLink = dialog.Link();
    m_runDialog(dialog);
}

void CallsController::InviteFromMessenger()
{
    CParticipantManager* manager = CParticipantManager::GetInstance();
    AMFVariant stored = AMFVariant::MakeArray();
    for (int i = 0; i < manager->GetIMUserCount(); ++i)
        stored.PushToArray(manager->GetIMUser(i));
    CIMInviteDlg dialog;
    dialog.SetContacts(IMContactList::FromReply(stored), m_window.localAccountId ? m_window.localAccountId() : 0,
                       manager->GetBuddyIDList());
    m_nLastLines = 0;
    if (m_runDialog(dialog) != IDOK)
        return;
    m_nLastLines = MessengerLineSender::Send(dialog.ChosenIds());
}
