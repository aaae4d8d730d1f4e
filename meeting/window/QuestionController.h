#pragma once
// The window's side of the questions page: it creates the page into the data
// area's slot, sends what the page asks to send (the web service's "Meeting"
// methods and the relayed client functions) and runs the participant picker
// for an assignment. The window owns it through one member.

#include "IQAOutbox.h"
#include <memory>

class CAnswerQuestDlg;
class ServerDoor;
class CDataDlg;
class QWidget;

class QuestionController : public IQAOutbox
{
public:
    // Sends through the window's door.
    QuestionController(QWidget* window, ServerDoor& door);
    ~QuestionController() override;

    // Creates the page and sets it into the area's slot; before the area's Create.
    void Attach(CDataDlg& area);
    // At join, once the meeting properties are read, and again once the
    // server admits the local participant (his id is known only then): the
    // product type, the local participant and the meeting id the page works with.
    void OnMeetingProperties();
    CAnswerQuestDlg* Page() const { return m_pPage.get(); }

    // --- IQAOutbox ---
    void RequestQuestionList() override;
    void SaveAnswer(const AMFVariant& question, const AMFVariant& answer) override;
    void SetQuestionFlag(int questionId, const std::string& flag) override;
    void ClearAllQuestions() override;
    void ClearQuestion(int questionId) override;
    void PublishQuestion(const AMFVariant& question) override;
    void PushQuestion(const AMFVariant& question) override;
    void AssignAnswerer(uint32_t userId, int questionId) override;
    void SendVoiceResponse(int questionId, const std::string& flag) override;
    void SendClearQuestions(uint32_t questionId) override;

private:
    QWidget* m_pWindow;
    ServerDoor& m_door;
    std::unique_ptr<CAnswerQuestDlg> m_pPage;
};
