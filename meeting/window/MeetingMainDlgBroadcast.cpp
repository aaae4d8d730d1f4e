// System broadcasts, feedback, the question-and-answer invokes and the small
// relayed calls: each hands its parameters to the panel, the whiteboard or
// the media client. Who may send them is judged before (kInvokeSenderRows);
// the bus items that carry the same are judged here, live ones only.

#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"
#include "CUserListDlg.h"
#include "ExternalUrl.h"
#include "InvokeEffects.h"
#include "LanguageTexts.h"
#include "RelayedInvokeRules.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcMeetingRelayed, "tessaly.meeting.relayed")

// --- broadcasts and feedback ---

void InvokeEffects::OnSystemBroadCast(D& window, AMFVariant& invoke)
{
    ShowSystemBroadcast(window, InvokeParameter(invoke, 2).AsString(), InvokeParameter(invoke, 1).AsUInt());
}

void InvokeEffects::OnSystemBroadCastItem(D& window, AMFVariant& item)
{
    // A live item only from those who may broadcast; replayed ones as the
    // server kept them (their sender may have lost the right since).
    const unsigned sender = item["associatedUserID"].AsUInt();
    if (!window.m_Session.m_bReplayingBus) {
        AMFVariant judged = AMFVariant::MakeObject();
        judged["invoke"]["parameters"][1u] = item["senderID"].AsUInt();
        if (!window.m_Session.IsInvokeSenderAllowed(*FindInvokeSenderRow("ClientFunc_SystemBroadCast"), judged))
            return;
    }
    ShowSystemBroadcast(window, item["body"].AsString(), sender);
}

void InvokeEffects::ShowSystemBroadcast(D& window, const std::string& text, unsigned senderID)
{
    if (!window.m_Panels.m_pExchangeAreaDlg)
        return;
    // A public line under the administrator's name, in the broadcast's own
    // format (red), as every other chat line is shown.
    window.m_Panels.m_pExchangeAreaDlg->OnChatMessage(SystemBroadcastRecord(text, senderID, g_Cast_label_Admin.toStdString()));
}

void InvokeEffects::OnFeedBack(D& window, AMFVariant& invoke)
{
    const uint32_t sender = InvokeParameter(invoke, 1).AsUInt();
    const std::string text = InvokeParameter(invoke, 2).AsString();
    if (CParticipant* participant = CParticipantManager::GetInstance()->FindUser(sender))
        participant->SetFeedBack(QStringLiteral("(") + QString::fromStdString(text) + QStringLiteral(")"));
    if (window.m_Panels.m_pUserListDlg)
        window.m_Panels.m_pUserListDlg->UpdateUser(sender, 0);
}

// --- questions and answers: dropped before the data area exists ---

void InvokeEffects::OnGetQuestInfo(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->AddReceivedQuestion(InvokeParameter(invoke, 2));
}

void InvokeEffects::OnAnswerNewQuestion(D& window, AMFVariant& invoke)
{
    if (!window.m_Panels.m_pDataDlg)
        return;
    const AMFVariant& pair = InvokeParameter(invoke, 2);
    window.m_Panels.m_pDataDlg->AddAnswer(pair[1u], pair[0u]);
}

void InvokeEffects::OnVoiceResponse(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->OnVoiceResponse(InvokeParameter(invoke, 2));
}

void InvokeEffects::OnAssignUser(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->OnAssignUser(InvokeParameter(invoke, 2));
}

void InvokeEffects::OnAssignUserItem(D& window, AMFVariant& item)
{
    // A live item only from those who may operate questions, as the relayed
    // call; replayed ones as the server kept them.
    if (!window.m_Session.m_bReplayingBus) {
        AMFVariant judged = AMFVariant::MakeObject();
        judged["invoke"]["parameters"][1u] = item["senderID"].AsUInt();
        if (!window.m_Session.IsInvokeSenderAllowed(*FindInvokeSenderRow("ClientFunc_AssignUser"), judged))
            return;
    }
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->OnAssignUser(item["body"]);
}

void InvokeEffects::OnPublishProblem(D& window, AMFVariant& invoke)
{
    if (!window.m_Panels.m_pDataDlg)
        return;
    const AMFVariant& record = InvokeParameter(invoke, 2);
    window.m_Panels.m_pDataDlg->SetQuestionPublished(std::atoi(record["id"].AsString().c_str()), record["m_isPublished"].AsBool());
}

void InvokeEffects::OnClearQA(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->ClearQA(static_cast<int>(InvokeParameter(invoke, 2).AsUInt()));
}

// --- the small relayed calls ---

void InvokeEffects::OnMoveCamera(D&, AMFVariant& invoke)
{
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->MoveCamera(static_cast<int>(InvokeParameter(invoke, 2).AsUInt()));
}

void InvokeEffects::OnLaserPenInfo(D& window, AMFVariant& invoke)
{
    if (!window.m_Panels.m_pDataDlg)
        return;
    AMFVariant arguments = AMFVariant::MakeArray();
    arguments.PushToArray(InvokeParameter(invoke, 2));
    window.m_Panels.m_pDataDlg->CallWhiteboard("OnLaserPenInfo", arguments);
}

void InvokeEffects::OnDeleteVoteInfo(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->OnVoteDeleted(static_cast<int>(InvokeParameter(invoke, 2).AsUInt()));
}

void InvokeEffects::OnRemoteControl(D&, AMFVariant& invoke)
{
    if (InvokeParameter(invoke, 1).AsUInt() == 0)
        return;
    if (CRtmpClient* client = theApp.GetRtmpClient())
        client->EnableRemoteControl(InvokeParameter(invoke, 2).AsBool());
}

void InvokeEffects::OnSetFlashFilePlayState(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->CallWhiteboard("OnNotifyMediaChange",
                                   MediaChangeArguments(InvokeParameter(invoke, 1), InvokeParameter(invoke, 2),
                                                        InvokeParameter(invoke, 3), InvokeParameter(invoke, 4)));
}

void InvokeEffects::OnFlashFilePlayStateItem(D& window, AMFVariant& item)
{
    const AMFVariant& body = item["body"];
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->CallWhiteboard("OnNotifyMediaChange", MediaChangeArguments(item["associatedUserID"], body["type"],
                                                                               body["pos"], body["justUserIn"]));
}

void InvokeEffects::OnNamedMeetingUserACK(D& window, AMFVariant& invoke)
{
    const uint32_t sender = InvokeParameter(invoke, 1).AsUInt();
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(sender);
    if (!participant) {
        qCInfo(lcMeetingRelayed, "roll-call answer from %u dropped: no such participant", sender);
        return;
    }
    participant->SetRollCallAnswered(true);
    switch (window.m_Session.m_RollCallAnswers.Take()) {
    case RollCallAnswers::Fate::Counted:
        // Recorded: the result is built when the roll call ends.
        break;
    case RollCallAnswers::Fate::UpdatesResult:
        qCInfo(lcMeetingRelayed, "roll-call answer from %u came after the result: the result takes it in", sender);
        window.RefreshRollCallResult();
        break;
    case RollCallAnswers::Fate::NoRollCall:
        qCInfo(lcMeetingRelayed, "roll-call answer from %u dropped: no roll call was called", sender);
        break;
    }
}

void InvokeEffects::OnOtherVote(D&, AMFVariant& invoke)
{
    // In the live product only the audience opens the vote page.
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (theApp.m_nProductType == 1 && (!local || local->GetUserType() != 2))
        return;
    // A web page and nothing else: never a shell, a path or another scheme.
    const std::string address = InvokeParameter(invoke, 2).AsString();
    if (!OpenExternalUrl(address))
        qCDebug(lcMeetingRelayed) << "vote address not opened:" << address.size() << "bytes";
}

uint32_t CMeetingMainDlg::ShareHostID() const
{
    return m_Panels.m_pDataDlg ? m_Panels.m_pDataDlg->GetAppShareHostId() : 0;
}
