#pragma once
// Drives one meeting window from steps on a file descriptor (standard input)
// and reports on standard output, one JSON object a line:
//   {"event": "state", ...}       whenever the reported state changes
//   {"event": "roster", "participants": [{"id", "name", "local"}]}  on each change
//   {"event": "bus", "name", "side": "publish"|"delete", "applied", "sender", "replay"}
//   {"event": "messagebox", "caption", "text", "answer"}
//   {"event": "dialog", "template"}  a modal dialog opened
//   {"event": "waited", "key", "ok"} / {"event": "done", "step"} / {"event": "error", "message"}
// Steps: HostSteps.h.

#include "HostSteps.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <optional>

class CAnswerQuestDlg;
class CMeetingMainDlg;
class MediaWindowBridge;
class QSocketNotifier;

class MeetingTestHost : public QObject
{
public:
    MeetingTestHost(CMeetingMainDlg& window, int inputFd);
    ~MeetingTestHost() override;

    // What the state report holds now.
    QJsonObject State() const;
    // The sharing page's keys of the state report, and its steps.
    void AddShareState(QJsonObject& state) const;
    bool RunShareStep(const HostStep& step);
    // The chat's format and the shared-files page's upload and download steps.
    bool RunChatFileStep(const HostStep& step);
    void AddChatFileState(QJsonObject& state) const;
    // The roll call's, the prize draw's and the call windows' keys of the state report.
    void AddCallsState(QJsonObject& state) const;
    QJsonArray Roster() const;
    static void Emit(QJsonObject event);

private:
    void OnInput();
    void Poll();
    void RunSteps();
    // Records the size of every picture the sharing page's viewer shows.
    void FollowSharePictures();
    // False while the step waits.
    bool RunStep(const HostStep& step);
    QWidget* Panel(const QString& name) const;
    // Selects the participant's row of the user list and reports its menu.
    bool SelectUser(uint32_t userId);
    // Answers the screenshot overlay (once it is open) with the step's rectangle and OK.
    bool CutScreen(const HostStep& step);
    // The questions page's entries: id, question, header, answered mark, answers.
    static QJsonArray QuestionEntries(const CAnswerQuestDlg& page);
    bool SelectQuestion(CAnswerQuestDlg& page, const QString& text);

    CMeetingMainDlg& m_window;
    QSocketNotifier* m_input = nullptr;
    int m_inputFd;
    QByteArray m_buffer;
    std::deque<HostStep> m_steps;
    std::optional<QDeadlineTimer> m_waitDeadline;
    QTimer m_poll;
    bool m_bVodPlayerReported = false;
    // The viewer followed, and the sizes of the pictures it showed, each
    // change in order, since the page was last idle.
    QPointer<MediaWindowBridge> m_followedViewer;
    QJsonArray m_sharePictures;
    QJsonObject m_lastState;
    QJsonArray m_lastRoster;
    QWidget* m_lastModal = nullptr;
    int m_boxAnswer;
};
