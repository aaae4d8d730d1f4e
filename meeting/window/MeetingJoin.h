#pragma once
// The join (configuration, properties, server choice, connecting) and the
// web service's replies, dispatched by the name of the method that was called.
// The meeting window owns one (m_Join); it keeps the window's panels and
// this object works on them through the window.

#include "AMFVariant.h"
#include "PasswordRefusal.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMeetingMainDlg;

class MeetingJoin
{
public:
    explicit MeetingJoin(CMeetingMainDlg& dlg) : m_dlg(dlg) {}
    MeetingJoin(const MeetingJoin&) = delete;
    MeetingJoin& operator=(const MeetingJoin&) = delete;

    void OnGetConfigReply(const AMFVariant& result);
    void RequestMeetingProp();
    void OnGetMeetingPropReply(const AMFVariant& result);
    void RequestServerList();
    void OnGetSlaveInfoReply(const AMFVariant& result);
    void ConnectToMediaServer(const AMFVariant& serverList);
    void ShowJoinError(int code);
    void RequestDocumentList();
    void ApplyFeatureString();
    // The network-settings dialog filled with the application's proxy; IDOK or IDCANCEL.
    int AskNetworkSettings();
    // The meeting's number as the web service takes it (the id's leading digits).
    static int MeetingNumber(const std::string& meetingId);
    void OnGetConfigReplyRow(const AMFVariant& result);
    void OnGetMeetingPropReplyRow(const AMFVariant& result);
    void OnGetMeetingQANewReply(const AMFVariant& result);
    void OnSaveQAReply(const AMFVariant& result);
    void OnGetFileListReply(const AMFVariant& result);
    void OnGetMeetingDocListReply(const AMFVariant& result);
    void OnGetIMUserListReply(const AMFVariant& result);
    void OnAddVoteReply(const AMFVariant& result);
    void OnGetVoteGridObjReply(const AMFVariant& result);
    void OnGetVoteReply(const AMFVariant& result);
    void OnUpdateVoteObjReply(const AMFVariant& result);
    void OnGetInfoByVoteIDObjReply(const AMFVariant& result);
    void OnGetAppInfoReply(const AMFVariant& result);
    void OnGetMeetingRecordReply(const AMFVariant& result);
    void OnMeetingRecordFailed();
    void OnGetUserRelatedInfoReply(const AMFVariant& result);
    void OnRequestChairmanReply(const AMFVariant& result);
    void OnConfigFailed();
    void OnServerListFailed();
    void OnMeetingPropFailed();
    void OnDocListFailed();
    void OnGetFileListFailed();
    void OnIMUserListFailed();
    void OnAddVoteFailed();
    void OnGetVoteGridFailed();
    void OnVoteFailed();
    void OnUpdateVoteFailed();
    void OnRequestChairmanFailed();
    void OnIpLookupReply(const AMFVariant& result);
    void RequestVoteGrid(int flag);
    void HandleConnectStatus(const AMFVariant& status, const std::string& serverAddress);
    void OnWebServiceReply(const AMFVariant& request, const AMFVariant& reply);

private:
    CMeetingMainDlg& m_dlg;
    // A busy server's refusals so far, and the servers the next connect tries.
    int m_busyRetries = 0;
    AMFVariant m_lastServerList;
    // The web server answered the reply being handled (false: it was not reached).
    bool m_bReplyAnswered = false;
    // Why the server turned away the reply being handled, when it said.
    PasswordRefusal m_replyRefusal;
};
