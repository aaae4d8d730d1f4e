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
};
