#pragma once
// The vote editor (template 154): title, anonymous or signed, must-answer,
// time limit and the questions as plain text (typed or imported). Saving
// sends "AddVote", or "UpdateVoteObj" for a vote loaded with SetVote, through
// the web-service call its owner sets; the rules live in VoteInfo and
// VoteQuestionText.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "VoteInfo.h"

#include <QString>

#include <functional>
#include <string>

class CCreateVoteDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 154;
    enum : int {
        IDC_ANONYMOUS = 1168,
        IDC_SIGNED = 1169,
        IDC_UNLIMITED = 1170,
        IDC_MUST_ANSWER = 1171,
        IDC_SAVE = 1177,
        IDC_CANCEL = 1178,
        IDC_TIP = 1179,
        IDC_SPIN = 1180,
        IDC_MINUTES = 1181,
        IDC_QUESTIONS = 1182,
        IDC_TITLE = 1183,
        IDC_QUESTIONS_LABEL = 1271,
        IDC_TITLE_LABEL = 1272,
        IDC_MODE_LABEL = 1273,
        IDC_TIME_LABEL = 1274,
        IDC_MINUTE_LABEL = 1275,
        IDC_IMPORT = 1395,
    };

    // service, method, parameter: the owner's `CMeetingApp::CallWebService`.
    using WebServiceCall = std::function<void(const std::string&, const std::string&, const AMFVariant&)>;
    // Returns the chosen file, empty when cancelled (a file dialog by default).
    using FileChooser = std::function<QString(QWidget* owner)>;

    explicit CCreateVoteDlg(QWidget* parent = nullptr);
    ~CCreateVoteDlg() override;

    void SetWebServiceCall(WebServiceCall call) { m_call = std::move(call); }
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void SetMeetingID(const std::string& meetingId) { m_strMeetingID = meetingId; }
    // A "GetVote" result: the next run loads it and saves with "UpdateVoteObj".
    void SetVote(const AMFVariant& vote);
    bool IsEditMode() const { return m_bEditMode; }

    // The record the controls hold now (title, type, must-answer, time, questions).
    VoteInfo CollectVote() const;
    // Save (1177): false when the title is empty or no question is written.
    bool Save();
    // Import of one file (1395 after the file dialog); false when it cannot be read.
    bool ImportFile(const QString& path);
    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void LoadVote(const VoteInfo& vote);
    void OnImport();

    bool m_bEditMode = false;
    std::string m_strVoteID;
    VoteInfo m_vote;
    std::string m_strMeetingID;
    WebServiceCall m_call;
    FileChooser m_chooser;
};
