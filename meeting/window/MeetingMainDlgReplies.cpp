// Web-service replies, dispatched by the name of the method that was called
// (the service plays no part), and the IP-location lookup.

#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "VoteController.h"
#include "CParticipantManager.h"
#include "LanguageTexts.h"
#include "ReplyTable.h"

#include <QLoggingCategory>

// A reply is matched to a table row by its method name, and the row's success or failure member
// runs. Some rows only hand the result to a panel, if it exists; others take the next step. The
// join is such a chain: the configuration leads to the meeting's properties, and these to the
// server list. After a vote is added or updated the whole grid is fetched again, not patched.
Q_LOGGING_CATEGORY(lcMeetingReplies, "tessaly.meeting.replies")

namespace {

using D = CMeetingMainDlg;

// The order is the lookup order: the first row whose method matches runs.
constexpr ReplyRow<D> kReplies[] = {
    {"GetConfig", &D::OnGetConfigReplyRow, &D::OnConfigFailed},
    {"GetSlaveInfo", &D::OnGetSlaveInfoReply, &D::OnServerListFailed},
    {"GetMeetingProp", &D::OnGetMeetingPropReplyRow, &D::OnMeetingPropFailed},
    {"GetMeetingPropBySerial", &D::OnGetMeetingPropReplyRow, &D::OnMeetingPropFailed},
    {"GetMeetingQANew", &D::OnGetMeetingQANewReply, nullptr},
    {"SaveQ", &D::OnSaveQAReply, nullptr},
    {"SaveA", &D::OnSaveQAReply, nullptr},
    {"GetFileList", &D::OnGetFileListReply, nullptr},
    {"GetMeetingDocList", &D::OnGetMeetingDocListReply, &D::OnDocListFailed},
    {"GetIMUserList", &D::OnGetIMUserListReply, nullptr},
    {"AddVote", &D::OnAddVoteReply, &D::OnAddVoteFailed},
    {"GetVoteGridObj", &D::OnGetVoteGridObjReply, &D::OnGetVoteGridFailed},
    {"GetVote", &D::OnGetVoteReply, &D::OnVoteFailed},
    {"GetInfoByVoteIDObj", &D::OnGetInfoByVoteIDObjReply, &D::OnVoteFailed},
    {"UpdateVoteObj", &D::OnUpdateVoteObjReply, &D::OnUpdateVoteFailed},
    {"GetAppInfo", &D::OnGetAppInfoReply, nullptr},
    {"GetMeetingRecord", &D::OnGetMeetingRecordReply, nullptr},
    {"GetUserRelatedInfo", &D::OnGetUserRelatedInfoReply, nullptr},
    {"RequestChairman", &D::OnRequestChairmanReply, &D::OnRequestChairmanFailed},
};

} // namespace

// The request comes back with its reply, and its method name selects the row. The success flag
// chooses between the row's two handlers.
void CMeetingMainDlg::OnWebServiceReply(const AMFVariant& request, const AMFVariant& reply)
{
    const std::string method = request["methodName"].AsString();
    DispatchReply<D>(*this, kReplies, method, reply["success"].AsBool(), reply["result"]);
    // Runs after the dispatch, so on success the new whiteboard page and the web list's documents
    // are in place before the media server is asked for its own.
    if (method == "GetMeetingDocList") {
        // The whiteboard's documents come from the media server, also when
        // the web list failed.
        if (CRtmpClient* client = theApp.GetRtmpClient()) {
            AMFVariant parameters;
            parameters[0u] = AMFVariant();
            parameters[1u] = 0;
            client->Call("ServerFunc_WBRequestDocs", parameters);
        }
        qCDebug(lcMeetingReplies) << "ServerFunc_WBRequestDocs";
    }
}

// --- join rows ---

void CMeetingMainDlg::OnGetConfigReplyRow(const AMFVariant& result)
{
    OnGetConfigReply(result);
    // The properties are requested only after the configuration has been taken in.
    RequestMeetingProp();
}

// Serves both ways of asking for the properties, by meeting and by serial.
void CMeetingMainDlg::OnGetMeetingPropReplyRow(const AMFVariant& result)
{
    OnGetMeetingPropReply(result);
    // OnGetMeetingPropReply can end the join by setting m_End; the server list is then not
    // requested.
    if (m_End != MeetingEnd::JoinError)
        RequestServerList();
}

// --- forwarding rows ---

void CMeetingMainDlg::OnGetMeetingQANewReply(const AMFVariant& result)
{
    if (m_pDataDlg)
        m_pDataDlg->SetQuestionList(result);
}

// Serves saved questions and saved answers alike. The record in slot 0 tells them apart: a
// question_id other than 0 names the question an answer belongs to, and 0 means the record is
// itself a new question.
void CMeetingMainDlg::OnSaveQAReply(const AMFVariant& result)
{
    const AMFVariant& record = result[0u];
    if (record["question_id"].AsInt() != 0) {
        if (m_pDataDlg)
            m_pDataDlg->AddAnswer(result[1u], record);
        theApp.CallClientFunc("ClientFunc_AnswerNewQuestion", 0, result);
        return;
    }
    constexpr uint32_t kEverybodyAndMe = 0xFFFFFFFD;
    // With automatic sending the question is not added here directly, and the return keeps it from
    // also going to the chairman and the control holder one by one.
    if (m_bAutoSendQuestion) {
        theApp.CallClientFunc("ClientFunc_GetQuestInfo", kEverybodyAndMe, record);
        return;
    }
    if (m_pDataDlg)
        m_pDataDlg->AddQuestion(record);
    const uint32_t local = LocalUserID();
    // Two different people may need the question, so each gets a message of his own. An id of 0 is
    // nobody, and the local participant already has the question from above: with chairman 4,
    // holder 9 and local id 9, only 4 is told.
    if (m_nChairmanID != m_nControlHolderID) {
        if (m_nChairmanID != 0 && m_nChairmanID != local)
            theApp.CallClientFunc("ClientFunc_GetQuestInfo", m_nChairmanID, record);
        if (m_nControlHolderID != 0 && m_nControlHolderID != local)
            theApp.CallClientFunc("ClientFunc_GetQuestInfo", m_nControlHolderID, record);
    } else if (m_nChairmanID != 0 && m_nChairmanID != local) {
        theApp.CallClientFunc("ClientFunc_GetQuestInfo", kEverybodyAndMe, record);
    }
}

// A result that is not an array adds nothing.
void CMeetingMainDlg::OnGetFileListReply(const AMFVariant& result)
{
    if (!m_pDataDlg || !result.IsArray())
        return;
    for (size_t i = 0; i < result.MapSize(); ++i)
        m_pDataDlg->AddFileToList(result[static_cast<unsigned>(i)]);
}

void CMeetingMainDlg::OnGetMeetingDocListReply(const AMFVariant& result)
{
    if (!m_pDocListDlg)
        return;
    // The page is made before the result is examined, so a meeting without documents gets one as
    // well.
    m_pDocListDlg->NewWhiteboardPage();
    if (!result.IsArray())
        return;
    for (size_t i = 0; i < result.MapSize(); ++i)
        m_pDocListDlg->AddDocument(result[static_cast<unsigned>(i)]);
}

void CMeetingMainDlg::OnDocListFailed()
{
    qCDebug(lcMeetingReplies) << "GetMeetingDocList Failed*****************";
}

void CMeetingMainDlg::OnGetIMUserListReply(const AMFVariant& result)
{
    CParticipantManager::GetInstance()->SetIMUserList(result);
}

// The answer arrives in OnGetVoteGridObjReply. Changes to votes ask with flag 0, while the
// admission sends its own query with flag 1.
void CMeetingMainDlg::RequestVoteGrid(int flag)
{
    AMFVariant query = AMFVariant::MakeObject();
    query["MeetingID"] = m_strMeetingID;
    query["Flag"] = flag;
    theApp.CallWebService(0, "Vote", "GetVoteGridObj", query);
}

void CMeetingMainDlg::OnAddVoteReply(const AMFVariant&)
{
    // The reply's content is not used; the fresh grid brings the new vote.
    RequestVoteGrid(0);
}

void CMeetingMainDlg::OnAddVoteFailed()
{
    MessageBox(this, g_VOTE_Add_Failed, QString(), MB_OK);
}

void CMeetingMainDlg::OnGetVoteGridObjReply(const AMFVariant& result)
{
    if (m_pDataDlg)
        m_pDataDlg->SetVoteGrid(result);
}

void CMeetingMainDlg::OnGetVoteGridFailed()
{
    MessageBox(this, g_VOTE_Get_Failed, QString(), MB_OK);
}

void CMeetingMainDlg::OnGetVoteReply(const AMFVariant& result)
{
    if (m_pDataDlg)
        m_pDataDlg->ShowVote(result);
}

// Shared by the rows for a single vote and for the information on a vote.
void CMeetingMainDlg::OnVoteFailed()
{
    MessageBox(this, g_strVoteGetFailed, QString(), MB_OK);
}

void CMeetingMainDlg::OnUpdateVoteObjReply(const AMFVariant&)
{
    // The own grid is requested first and needs no media client; the message that makes clients
    // run ClientFunc_GetVoteInfo goes out only if there is one.
    RequestVoteGrid(0);
    if (CRtmpClient* client = theApp.GetRtmpClient()) {
        AMFVariant parameters;
        parameters[0u] = AMFVariant();
        parameters[1u] = "ClientFunc_GetVoteInfo";
        parameters[2u] = 0;
        client->Call("ServerFunc_CallClientFunc", parameters);
    }
}

void CMeetingMainDlg::OnUpdateVoteFailed()
{
    MessageBox(this, g_strVoteUpdateFailed, QString(), MB_OK);
}

void CMeetingMainDlg::OnGetAppInfoReply(const AMFVariant& result)
{
    if (!result.IsArray())
        return;
    for (size_t i = 0; i < result.MapSize(); ++i) {
        const std::string name = result[static_cast<unsigned>(i)]["appname"].AsString();
        // Names are stored in lower case, so whatever is compared with them has to be in lower
        // case too. Each reply appends to the names already there.
        m_vecAppNames.push_back(QString::fromStdString(name).toLower());
    }
}

void CMeetingMainDlg::OnGetMeetingRecordReply(const AMFVariant& result)
{
    if (m_pDataDlg)
        m_pDataDlg->SetMeetingRecords(result);
}

void CMeetingMainDlg::OnGetUserRelatedInfoReply(const AMFVariant& result)
{
    CParticipantManager::GetInstance()->SetRelatedUsers(result);
}

// Any result other than 1 counts as a refusal and shows the wrong-password text.
void CMeetingMainDlg::OnRequestChairmanReply(const AMFVariant& result)
{
    // 1: meetingd granted this session the chair, taken with a self-claim.
    if (result.AsInt() == 1) {
        HandOverChair(LocalUserID());
        return;
    }
    MessageBox(this, g_CF_applyChairmanFailed_PwdWrong, QString(), MB_OK);
}

void CMeetingMainDlg::OnRequestChairmanFailed()
{
    // A failed call is treated as result 0, so it ends in the same message as a refusal.
    OnRequestChairmanReply(AMFVariant(0));
}

// The lookup is posted at the end of the admission, when the local id needed here is known. A
// failed lookup still sends the update, with an empty location.
void CMeetingMainDlg::OnIpLookupReply(const AMFVariant& result)
{
    std::string location;
    if (result["success"].AsBool())
        location = result["result"]["city"].AsString() + result["result"]["isp"].AsString();
    AMFVariant parameters;
    parameters[0u] = LocalUserID();
    parameters[1u] = location;
    theApp.CallWebServiceArray(0, "Meeting", "UpdateLoginInfo", parameters);
}

void CMeetingMainDlg::OnGetInfoByVoteIDObjReply(const AMFVariant& result)
{
    m_pVote->OnGetInfoByVoteIDObjReply(result);
}
