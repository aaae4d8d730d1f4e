#pragma once
// The data area of the meeting window (template 132): the tab container of
// the feature pages. This first form shows the meeting information and
// forwards to pages that do not exist yet, so those calls are dropped; each
// page's issue adds its tab and makes its forwarder reach it.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CSignal.h"

#include <QString>

#include <string>

class CDataDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 132;
    enum : int { IDC_MEETING_INFO = 1220 };

    explicit CDataDlg(QWidget* parent = nullptr);
    ~CDataDlg() override;

    // Meeting information, speaker information, schedule and name (UTF-8, as
    // the meeting properties carry them).
    void SetMeetingInfo(const std::string& meetingInfo, const std::string& speakerInfo,
                        const std::string& scheduleInfo, const std::string& meetingName);
    QString MeetingInfoText() const { return m_strMeetingInfoText; }

    // Calls the whiteboard movie by name; dropped while there is no whiteboard.
    void CallWhiteboard(const std::string& name, const AMFVariant& argument);
    // The name of the last whiteboard call, kept for diagnostics.
    const std::string& LastWhiteboardCall() const { return m_strLastWhiteboardCall; }

    // Forwarders of the web replies, dropped while their page is missing.
    void SetQuestionList(const AMFVariant& questions);
    void AddQuestion(const AMFVariant& question);
    void AddAnswer(const AMFVariant& question, const AMFVariant& answer);
    void AddFileToList(const AMFVariant& file);
    void SetVoteGrid(const AMFVariant& votes);
    void ShowVote(const AMFVariant& vote);
    void SetMeetingRecords(const AMFVariant& records);
    void SetWhiteboardTabTitle(const QString& title);
    void OnLocalShareStopped();

    // Chair, control and rights state for the pages; stored until each page
    // comes with its issue.
    // The file-transfer panel's delete right and the questions panel's chairman mode.
    void SetChairman(bool chairman) { m_bChairman = chairman; }
    bool IsChairman() const { return m_bChairman; }
    // The sharing panel's buttons and the questions panel follow the control status.
    void OnControlStatusChanged(int status) { m_nControlStatus = status; }
    int ControlStatus() const { return m_nControlStatus; }
    void CloseSharedWebPage() { m_bSharedWebOpen = false; }
    bool SharedWebOpen() const { return m_bSharedWebOpen; }
    void SetSharedWebOpen(bool open) { m_bSharedWebOpen = open; }
    void StopAppSharing() { m_bAppSharing = false; }
    bool AppSharing() const { return m_bAppSharing; }
    void SetAppSharing(bool sharing) { m_bAppSharing = sharing; }
    // The announced share is viewed on the sharing tab (1); stopping goes back to tab 0.
    void StartAppShareViewing(const AMFVariant& share) { m_viewedShare = share; m_nShownTab = 1; }
    void StopAppShareViewing() { m_viewedShare = AMFVariant(); m_nShownTab = 0; }
    const AMFVariant& ViewedShare() const { return m_viewedShare; }
    int ShownTab() const { return m_nShownTab; }
    void SetQARights(bool handle, bool answer) { m_bQAHandle = handle; m_bQAAnswer = answer; }
    bool QAHandleRight() const { return m_bQAHandle; }
    bool QAAnswerRight() const { return m_bQAAnswer; }
    void SetVoteRights(int operate, bool view) { m_nVoteOperate = operate; m_bVoteView = view; }
    int VoteOperateRight() const { return m_nVoteOperate; }
    bool VoteViewRight() const { return m_bVoteView; }

    CSignal1<int> m_sigAppShare;
    CSignal1<AMFVariant> m_sigWhiteboardDocument;
    CSignal0 m_sigUploadDocument;
    CSignal0 m_sigOperateRequest;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;

private:
    QString m_strMeetingInfoText;
    std::string m_strLastWhiteboardCall;
    bool m_bChairman = false;
    int m_nControlStatus = 0;
    bool m_bSharedWebOpen = false;
    bool m_bAppSharing = false;
    AMFVariant m_viewedShare;
    int m_nShownTab = 0;
    bool m_bQAHandle = false;
    bool m_bQAAnswer = false;
    int m_nVoteOperate = 0;
    bool m_bVoteView = false;
};
