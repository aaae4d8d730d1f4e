// Chat lines and questions: sending a chat pane's line through the door as the
// relayed call "ClientFunc_ReceiveText" (ChatCallArray builds the line), a question to the web service, and the invokes
// that bring lines, feedback and the questions traffic in.

#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "ChatCallArray.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcMeetingChat, "tessaly.meeting.chat")

namespace {

const AMFVariant& Parameters(const AMFVariant& invoke)
{
    return invoke["invoke"]["parameters"];
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

void CMeetingMainDlg::ConnectChatSignals()
{
    if (m_Panels.m_pExchangeAreaDlg)
        m_Panels.m_pExchangeAreaDlg->m_sigSend.Connect(this, &CMeetingMainDlg::SendChatMessage);
    if (m_Panels.m_pDataDlg)
        m_Panels.m_pDataDlg->m_sigAskQuestion.Connect(this, &CMeetingMainDlg::SendQuestion);
}

void CMeetingMainDlg::SendChatMessage(const AMFVariant& chat)
{
    const ChatCallArray::Outgoing out = ChatCallArray::Prepare(chat, m_Session.LocalUserID(), theApp.GetLocalNickNameUtf8(),
                                                               theApp.m_nProductType, m_Session.m_Join.m_nSaveChat == 1);
    if (out.question) {
        const std::string question = out.record["message"].AsString();
        // An empty question is not asked, and so not shown as asked either.
        if (IsBlank(question))
            return;
        SendQuestion(question);
    } else {
        m_Door.SendChatLine(out.parameters);
    }
    if (out.echo && m_Panels.m_pExchangeAreaDlg)
        m_Panels.m_pExchangeAreaDlg->OnChatMessage(out.record);
}

void CMeetingMainDlg::SendQuestion(const std::string& question)
{
    if (IsBlank(question)) {
        qCDebug(lcMeetingChat) << "an empty question is not sent";
        return;
    }
    theApp.CallWebService(0, "Meeting", "SaveQ",
                          ChatCallArray::QuestionRecord(question, m_Session.m_Join.m_strMeetingID, theApp.GetLocalNickNameUtf8(),
                                                        m_Session.m_bAutoSendQuestion));
}

void CMeetingMainDlg::ShowChatArea()
{
    if (theApp.m_bShowChatArea)
        return;
    theApp.m_bShowChatArea = true;
    Layout();
}

void CMeetingMainDlg::OpenPrivateChat(int userID)
{
    ShowChatArea();
    if (m_Panels.m_pExchangeAreaDlg)
        m_Panels.m_pExchangeAreaDlg->OpenPrivateChat(static_cast<uint32_t>(userID));
}

void CMeetingMainDlg::OnReceiveText(AMFVariant& invoke)
{
    const AMFVariant& parameters = Parameters(invoke);
    // The server fills in who sent the line; the id in the payload is only
    // what the sender claims.
    const uint32_t sender = ChatCallArray::Sender(parameters);
    const unsigned type = parameters[5u].AsUInt();
    if (type != ChatCallArray::kQuestion) {
        const CParticipant* known = CParticipantManager::GetInstance()->FindUser(sender);
        if (!known && sender != 0 && IsLocalUserAudit()) {
            AMFVariant user = AMFVariant::MakeObject();
            user["m_MeetBuddyID"] = sender;
            user["m_NickName"] = parameters[4u].AsString();
            AddUserFromBus(user);
        }
        std::optional<std::string> rosterName;
        if (known && !known->GetNickName().isEmpty())
            rosterName = known->GetNickName().toStdString();
        if (m_Panels.m_pExchangeAreaDlg)
            m_Panels.m_pExchangeAreaDlg->OnChatMessage(ChatCallArray::ReceivedRecord(parameters, rosterName));
    }
    // Any incoming line, a question too, opens a hidden chat area.
    ShowChatArea();
}

