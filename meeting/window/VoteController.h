#pragma once
// The window's part of votes: the vote page's meeting (IVotePageHost) and the
// answering side. "BeginBallot" published asks the server for the vote
// ("GetInfoByVoteIDObj"); its reply builds and runs the wizard; the pages'
// answers are collected and committed once ("CommitVote"), partially when the
// vote ends first. The window owns one of these and forwards the bus rows,
// the reply and the data area's vote calls to it.

#include "AMFVariant.h"
#include "CPropPageVote.h"
#include "CSignalReceiver.h"
#include "CVoteShowSheet.h"
#include "IVotePageHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CVoteDlg;
class ServerDoor;
class QWidget;
struct BallotInfo;

class VoteController : public QObject, public CSignalReceiver, public IVotePageHost
{
public:
    // What the controller reads from and asks of the window.
    struct Window {
        QWidget* owner = nullptr;
        std::function<std::string()> meetingId;
        std::function<int64_t()> meetingClock;      // server seconds
        std::function<uint32_t()> localUserId;
        std::function<std::string()> nickName;      // UTF-8
        // Product type 1: only the audience (role 2) answers votes.
        std::function<bool()> mayAnswer;
        std::function<void(const QString&)> statusText;   // the bottom bar
        std::function<void(int remaining)> startCountdown; // timer 4
        std::function<void(int flag)> requestVoteGrid;
        std::function<void(int seconds, int voteId, bool ended)> updateCountdown;
        // The server calls; the program's by default.
        std::function<void(const std::string&, const std::string&, const AMFVariant&)> callWebService;
    };

    // Sends through the window's door.
    VoteController(ServerDoor& door, Window window);
    ~VoteController() override;

    // The vote page for the data area's slot (made at the first call).
    CVoteDlg* Page();

    // Bus row 24 published and delete row 10.
    void OnBeginBallot(uint32_t ts, uint32_t voteId);
    void OnBallotEnded(uint32_t voteId);
    // The "GetInfoByVoteIDObj" reply.
    void OnGetInfoByVoteIDObjReply(const AMFVariant& result);
    void BuildVoteSheet(const BallotInfo& info);
    void OnVoteAnswer(AMFVariant answer);
    void CommitVote();
    // The wizard was closed unanswered: no commit now nor at the vote's end.
    void DeclineVote();

    CVoteShowSheet* Sheet() const { return m_pVoteSheet; }

    // IVotePageHost
    void CallWebService(const std::string& service, const std::string& method, const AMFVariant& parameter) override;
    void PublishBallot(unsigned voteId, int expiresSeconds) override;
    void RemoveBallot(unsigned voteId) override;
    void AnnounceVoteDeleted(unsigned voteId) override;
    void ReleaseVoteResult(unsigned voteId) override;
    void SendOtherVote(const std::string& text) override;
    int VoteActive() const override;
    void SetVoteActive(int active) override;
    std::string MeetingId() const override;
    QString WebBaseUrl() const override;

private:
    void RunSheet();

    ServerDoor& m_door;
    Window m_window;
    std::unique_ptr<CVoteDlg> m_pVoteDlg;
    QPointer<CVoteShowSheet> m_pVoteSheet;
    std::vector<QPointer<CPropPageVote>> m_votePages;
    AMFVariant m_varVoteAnswers = AMFVariant::MakeArray();
    bool m_bVoteCommitted = false;
    // The vote whose "BeginBallot" was seen last and not removed yet: a reply
    // that comes after the vote ended opens no wizard.
    std::string m_strRunningVote;
    bool m_bSheetRunning = false;
};
