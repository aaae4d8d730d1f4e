/*
 * Carries the questions page's requests out by two routes: reading, saving, flagging and clearing
 * stored questions go to the web service, while the relayed functions go through the server door.
 * Attach comes first, as it creates the page; OnMeetingProperties then supplies the identity
 * values and does nothing while there is no page.
 */
#include "QuestionController.h"

#include "CAnswerQuestDlg.h"
#include "CDataDlg.h"
#include "CMeetingApp.h"
#include "CSelectUserDlg.h"
#include "ServerDoor.h"

#include <cstdlib>

namespace {

// Text that does not start with a number gives 0. Only the list request uses this form;
// ClearAllQuestions sends the id as text.
int MeetingIdNumber()
{
    return std::atoi(theApp.GetMeetingID().c_str());
}

} // namespace

QuestionController::QuestionController(QWidget* window, ServerDoor& door) : m_pWindow(window), m_door(door) {}

QuestionController::~QuestionController() = default;

void QuestionController::Attach(CDataDlg& area)
{
    m_pPage = std::make_unique<CAnswerQuestDlg>(this, theApp.m_nProductType);
    // Runs a modal dialog on the meeting window; 0 tells the page that nobody was chosen.
    m_pPage->SetUserPicker([this]() -> uint32_t {
        CSelectUserDlg picker(m_pWindow);
        return picker.DoModal() == IDOK ? picker.m_nSelectedUserID : 0;
    });
    // Made here, as the vote page is, so its menu and entries exist before
    // the data area first shows it.
    m_pPage->Create(&area, true);
    // The area gets a plain pointer; the page stays owned by this controller.
    area.SetQuestionPage(m_pPage.get());
}

void QuestionController::OnMeetingProperties()
{
    if (!m_pPage)
        return;
    m_pPage->SetProductType(theApp.m_nProductType);
    m_pPage->SetLocalUser(theApp.GetLocalUserID(), theApp.GetLocalNickNameUtf8());
    m_pPage->SetMeetingId(theApp.GetMeetingID());
}

void QuestionController::RequestQuestionList()
{
    theApp.CallWebService(0, "Meeting", "GetMeetingQANew", AMFVariant(MeetingIdNumber()));
}

void QuestionController::SaveAnswer(const AMFVariant& question, const AMFVariant& answer)
{
    // Both values travel as one array argument, so their order matters: the question first, then
    // the answer.
    AMFVariant pair = AMFVariant::MakeArray();
    pair.PushToArray(question);
    pair.PushToArray(answer);
    theApp.CallWebService(0, "Meeting", "SaveA", pair);
}

void QuestionController::SetQuestionFlag(int questionId, const std::string& flag)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["id"] = questionId;
    record["flag"] = flag;
    theApp.CallWebService(0, "Meeting", "SetQAFlag", record);
}

void QuestionController::ClearAllQuestions()
{
    theApp.CallWebService(0, "Meeting", "clearAllQA", AMFVariant(theApp.GetMeetingID()));
}

void QuestionController::ClearQuestion(int questionId)
{
    theApp.CallWebService(0, "Meeting", "clearQAByID", AMFVariant(questionId));
}

void QuestionController::PublishQuestion(const AMFVariant& question)
{
    m_door.PublishQuestion(question);
}

void QuestionController::PushQuestion(const AMFVariant& question)
{
    m_door.PushQuestion(question);
}

void QuestionController::AssignAnswerer(uint32_t userId, int questionId)
{
    m_door.AssignAnswerer(userId, questionId);
}

void QuestionController::SendVoiceResponse(int questionId, const std::string& flag)
{
    m_door.SendVoiceResponse(questionId, flag);
}

void QuestionController::SendClearQuestions(uint32_t questionId)
{
    m_door.SendClearQuestions(questionId);
}
