/*
 * Answers the panels' questions from the application object and passes their requests on, keeping
 * no state of its own beyond two references. Each read goes to theApp at the time of the call, so
 * a panel sees a changed value only when it asks again. Requests that concern the meeting go
 * through the server door, profiles go to the application object, and the request for the chair
 * goes to the window. Nothing is checked or cached on the way.
 */
#include "MeetingCoreAdapter.h"

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CallsController.h"
#include "CTransferInfo.h"
#include "ServerDoor.h"

// Both references are only stored here. The window and the door must outlive the adapter, and with
// it the panels that call it.
MeetingCoreAdapter::MeetingCoreAdapter(CMeetingMainDlg& window, ServerDoor& door)
    : m_window(window)
    , m_door(door)
{
}

// The window records the meeting's product type, its synchronised-watching
// modes and its full-screen state in the application object, where its own
// top bar and layout read them too; the panels read them only here.
int MeetingCoreAdapter::ProductType() const
{
    return theApp.m_nProductType;
}

bool MeetingCoreAdapter::SyncVideoMode() const
{
    return theApp.m_bSyncVideoMode;
}

bool MeetingCoreAdapter::SyncVideoAuto() const
{
    return theApp.m_bSyncVideoAuto;
}

bool MeetingCoreAdapter::FullScreen() const
{
    return theApp.m_bFullScreen;
}

int MeetingCoreAdapter::ChairmanMode() const
{
    return theApp.m_nChairmanMode;
}

int MeetingCoreAdapter::MonitorCount() const
{
    return theApp.m_nMonitorCount;
}

uint32_t MeetingCoreAdapter::LocalUserID() const
{
    // The participant table's local user, as the application object reports it.
    return theApp.GetLocalUserID();
}

CRtmpClient* MeetingCoreAdapter::MediaClient() const
{
    // The pointer is the application object's own and is not given away. Callers must allow for
    // null, as the join does with the same call.
    return theApp.GetRtmpClient();
}

// The join writes the meeting's feature switches into the application
// object; the panels read them only here.
MeetingFeatures MeetingCoreAdapter::Features() const
{
    // The result is a copy of the switches as they stand now; a panel that keeps it does not see
    // later changes. A switch newly added to MeetingFeatures has to be copied here too, or it
    // keeps its default whatever the join wrote.
    MeetingFeatures features;
    features.audio = theApp.m_bUseAudio;
    features.video = theApp.m_bUseVideo;
    features.multiStream = theApp.m_bMultiStream;
    features.textChat = theApp.m_bUseTextChat;
    features.docList = theApp.m_bUseDocList;
    features.backgroundMusic = theApp.m_bUseBkMusic;
    features.mediaShare = theApp.m_bUseMediaShare;
    features.record = theApp.m_bUseRecord;
    features.videoCycle = theApp.m_bUseVideoCycle;
    features.invite = theApp.m_bUseInvite;
    features.phoneCall = theApp.m_bUsePhoneCall;
    features.h323Call = theApp.m_bUseH323Call;
    features.shareWeb = theApp.m_bUseShareWeb;
    features.vote = theApp.m_bUseVote;
    features.whiteboard = theApp.m_bUseWhiteboard;
    features.fileTransfer = theApp.m_bUseFileTransfer;
    features.questions = theApp.m_bUseQA;
    features.appShare = theApp.m_bUseAppShare;
    return features;
}

// The program keeps its uploads' progress (its HTTP transfers outlive a panel).
bool MeetingCoreAdapter::UploadProgress(int transferId, long long& done, long long& total) const
{
    const CTransferInfo* transfer = theApp.FindTransfer(transferId);
    // For an unknown id, done and total stay untouched, so the caller must look at the result
    // before reading them.
    if (!transfer)
        return false;
    done = transfer->m_nDone;
    total = transfer->m_nTotal;
    return true;
}

AMFVariant MeetingCoreAdapter::LoadProfile(const QString& name) const
{
    return theApp.LoadProfile(name);
}

void MeetingCoreAdapter::SaveProfile(const QString& name, const AMFVariant& value)
{
    // The application object takes a pointer, so the address of the caller's value is passed; it
    // is valid for the length of this call.
    theApp.SaveProfile(name, &value);
}

void MeetingCoreAdapter::PublishMainVideo(uint32_t userId, int camera, bool main)
{
    m_door.PublishMainVideo(userId, camera, main);
}

void MeetingCoreAdapter::MoveRemoteCamera(uint32_t userId, int code)
{
    m_door.MoveCamera(userId, code);
}

void MeetingCoreAdapter::AllowVideoControl(bool allow)
{
    // Unlike the requests around it, this one has no door method of its own: it sets a client
    // property, and the name in the text is its key. Changing the text changes which property is
    // written.
    m_door.SetClientProperty("m_AllowVideoControl", AMFVariant(allow));
}

void MeetingCoreAdapter::RequestChairman(QString& password)
{
    // The password is a non-const reference passed straight through, so whatever the window does
    // to it is seen by the panel.
    m_window.RequestChairman(password);
}

void MeetingCoreAdapter::MakePhoneCall(const std::string& number, const std::string& nickname)
{
    m_door.MakePhoneCall(number, nickname);
}

void MeetingCoreAdapter::HangUpPhoneCall(const std::string& number)
{
    m_door.HangUpPhoneCall(number);
}

void MeetingCoreAdapter::MakeH323Call(const std::string& address)
{
    m_door.MakeH323Call(address);
}

void MeetingCoreAdapter::HangUpH323Call(const std::string& address)
{
    m_door.HangUpH323Call(address);
}

void MeetingCoreAdapter::StartPrizeDraw()
{
    m_door.StartPrizeDraw();
}

void MeetingCoreAdapter::AnnouncePrizeResult(const AMFVariant& result)
{
    m_door.AnnouncePrizeResult(result);
}

void MeetingCoreAdapter::SetRoomLocked(bool locked)
{
    m_door.SetRoomLocked(locked);
}

void MeetingCoreAdapter::SetAutoPushQuestions(bool on)
{
    m_door.SetAutoPushQuestions(on);
}

void MeetingCoreAdapter::ShowWebUserList(bool shown)
{
    m_door.ShowWebUserList(shown);
}

void MeetingCoreAdapter::ShowMeetingPeopleCount(bool shown)
{
    m_door.ShowMeetingPeopleCount(shown);
}

void MeetingCoreAdapter::SetWebBaseCount(const std::string& count)
{
    m_door.SetWebBaseCount(count);
}

void MeetingCoreAdapter::PublishRight(const std::string& key, const AMFVariant& flags)
{
    // The key and the flags are handed on as they are; the caller has to supply a key that the
    // receivers know.
    m_door.PublishRight(key, flags);
}
