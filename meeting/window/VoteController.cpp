#include "VoteController.h"

#include "BallotInfo.h"
#include "BallotResult.h"
#include "CMeetingApp.h"
#include "CPropPageVote.h"
#include "CVoteDlg.h"
#include "CVoteShowSheet.h"
#include "LanguageTexts.h"
#include "ServerDoor.h"
#include "VoteTime.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcMeetingVotes, "tessaly.meeting.votes")

} // namespace

VoteController::VoteController(ServerDoor& door, Window window) : m_door(door), m_window(std::move(window))
{
    if (!m_window.callWebService)
        m_window.callWebService = [](const std::string& service, const std::string& method, const AMFVariant& parameter) {
            theApp.CallWebService(0, service, method, parameter);
        };
}

VoteController::~VoteController()
{
    // A wizard still open goes with the window.
    delete m_pVoteSheet.data();
}

CVoteDlg* VoteController::Page()
{
    if (!m_pVoteDlg)
        m_pVoteDlg = std::make_unique<CVoteDlg>(*this);
    return m_pVoteDlg.get();
}

// --- the vote page's meeting ---

void VoteController::CallWebService(const std::string& service, const std::string& method, const AMFVariant& parameter)
{
    m_window.callWebService(service, method, parameter);
}

void VoteController::PublishBallot(unsigned voteId, int expiresSeconds)
{
    m_door.StartBallot(voteId, expiresSeconds);
}

void VoteController::RemoveBallot(unsigned voteId)
{
    m_door.EndBallot(voteId);
}

void VoteController::AnnounceVoteDeleted(unsigned voteId) { m_door.AnnounceVoteDeleted(voteId); }

void VoteController::ReleaseVoteResult(unsigned voteId) { m_door.ReleaseVoteResult(voteId); }

void VoteController::SendOtherVote(const std::string& text) { m_door.SendOtherVote(text); }

int VoteController::VoteActive() const { return theApp.m_nVoteActive; }

void VoteController::SetVoteActive(int active) { theApp.m_nVoteActive = active; }

std::string VoteController::MeetingId() const { return m_window.meetingId ? m_window.meetingId() : std::string(); }

QString VoteController::WebBaseUrl() const { return theApp.m_strWebBaseUrl; }

// --- answering ---

void VoteController::OnBeginBallot(uint32_t ts, uint32_t voteId)
{
    theApp.m_nVoteActive = 1;
    m_strRunningVote = std::to_string(voteId);
    AMFVariant query = AMFVariant::MakeObject();
    query["mid"] = MeetingId();
    query["voteid"] = voteId;
    query["beginvotetime"] = std::to_string(static_cast<unsigned long>(ts));
    CallWebService("Meeting", "GetInfoByVoteIDObj", query);
}

void VoteController::OnGetInfoByVoteIDObjReply(const AMFVariant& result)
{
    if (m_window.mayAnswer && !m_window.mayAnswer())
        return;
    BallotInfo info = BallotInfo::Read(result);
    // A reply for a vote that ended meanwhile, or while a wizard is open (a
    // replayed and a live start of one vote), opens nothing.
    if (info.ballotId != m_strRunningVote || m_pVoteSheet) {
        qCDebug(lcMeetingVotes) << "ballot not opened:" << QString::fromStdString(info.ballotId);
        return;
    }
    m_pVoteSheet = new CVoteShowSheet(QString(), m_window.owner);
    BuildVoteSheet(info);
    // The modal run starts after this reply's handler has returned.
    QTimer::singleShot(0, this, &VoteController::RunSheet);
}

void VoteController::BuildVoteSheet(const BallotInfo& info)
{
    for (const QPointer<CPropPageVote>& page : m_votePages)
        delete page.data();
    m_votePages.clear();
    m_varVoteAnswers = AMFVariant::MakeArray();
    m_bVoteCommitted = false;
    if (!m_pVoteSheet)
        return;
    m_pVoteSheet->SetVoteID(info.ballotId);
    if (info.elapseTime != "0") {
        const int64_t now = m_window.meetingClock ? m_window.meetingClock() : 0;
        const int remaining = VoteTime::Remaining(info.elapseTime, info.beginVoteTime, now);
        if (m_window.startCountdown)
            m_window.startCountdown(remaining);
    }
    for (size_t index = 0; index < info.themes.size(); ++index) {
        auto* page = new CPropPageVote();
        page->SetLastPage(index + 1 == info.themes.size());
        page->SetTheme(info.themes[index]);
        m_pVoteSheet->AddPage(page);
        m_votePages.emplace_back(page);
        page->m_sigAnswered.Connect(this, &VoteController::OnVoteAnswer);
        page->m_sigCommit.Connect(this, &VoteController::CommitVote);
    }
}

void VoteController::RunSheet()
{
    CVoteShowSheet* sheet = m_pVoteSheet;
    if (!sheet || m_bSheetRunning)
        return;
    // A vote without questions has nothing to answer, and one that ended
    // before its run began has been committed already: no wizard.
    if (sheet->GetPageCount() > 0 && !m_bVoteCommitted) {
        m_bSheetRunning = true;
        const int result = sheet->DoModal();
        m_bSheetRunning = false;
        // Closed (Escape, the close box): the participant leaves the vote
        // unanswered; nothing is sent now or when the vote ends.
        if (result == IDCANCEL && !m_bVoteCommitted)
            DeclineVote();
    }
    // Deleted once its modal run is over, whoever ended it.
    m_votePages.clear();
    delete m_pVoteSheet.data();
}

void VoteController::OnVoteAnswer(AMFVariant answer)
{
    m_varVoteAnswers.PushToArray(std::move(answer));
}

void VoteController::CommitVote()
{
    if (m_bVoteCommitted || !m_pVoteSheet)
        return;
    BallotResult result;
    result.meetingId = MeetingId();
    result.meetBuddyId = m_window.localUserId ? m_window.localUserId() : 0;
    result.nickName = m_window.nickName ? m_window.nickName() : std::string();
    result.voteId = m_pVoteSheet->GetVoteID();
    result.answers = m_varVoteAnswers;
    CallWebService("Meeting", "CommitVote", result.ToVariant());
    m_bVoteCommitted = true;
    for (const QPointer<CPropPageVote>& page : m_votePages) {
        if (page) {
            page->m_sigAnswered.Disconnect(this);
            page->m_sigCommit.Disconnect(this);
        }
    }
    if (m_window.requestVoteGrid)
        m_window.requestVoteGrid(1);
}

void VoteController::DeclineVote()
{
    m_bVoteCommitted = true;
    for (const QPointer<CPropPageVote>& page : m_votePages) {
        if (page) {
            page->m_sigAnswered.Disconnect(this);
            page->m_sigCommit.Disconnect(this);
        }
    }
}

void VoteController::OnBallotEnded(uint32_t voteId)
{
    theApp.m_nVoteActive = 0;
    if (m_strRunningVote == std::to_string(voteId))
        m_strRunningVote.clear();
    if (m_window.mayAnswer && !m_window.mayAnswer())
        return;
    if (m_pVoteSheet && m_pVoteSheet->GetVoteID() == std::to_string(voteId) && !m_bVoteCommitted) {
        // What the pages left so far hold goes in; the wizard leaves its run
        // through its own loop and is deleted after it (RunSheet, also when
        // its run has not begun yet).
        CommitVote();
        if (m_bSheetRunning)
            m_pVoteSheet->EndWizard();
        if (m_window.statusText)
            m_window.statusText(g_CF_ballot_alreadyEnd);
    }
    if (m_window.updateCountdown)
        m_window.updateCountdown(0, static_cast<int>(voteId), true);
}
