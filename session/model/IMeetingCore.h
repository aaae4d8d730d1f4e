#pragma once
// The meeting as the panels see it. The panels (avpanels/, collaboration/,
// interaction/) sit below the meeting window and never include it, nor reach
// the application object: the window owns an adapter that implements this
// interface (forwarding to the window, its session and its server door) and
// hands it to every panel it creates. Every operation runs on the UI thread.
//
// Panels read the meeting's state here and raise their intents here; what
// an intent puts on the wire is the door's business, not the panel's.

#include "AMFVariant.h"
#include "MeetingFeatures.h"

#include <QString>

#include <cstdint>
#include <string>

class CRtmpClient;

class IMeetingCore
{
public:
    // --- the meeting's state, read only ---

    // The meeting property m_ProductType: 0 a conference, 1 a live meeting.
    virtual int ProductType() const = 0;
    // Synchronised watching is on (the chairman decides what everybody
    // watches), and whether it follows the chairman automatically.
    virtual bool SyncVideoMode() const = 0;
    virtual bool SyncVideoAuto() const = 0;
    // The meeting window covers the screen.
    virtual bool FullScreen() const = 0;
    // The chairman's meeting mode: 1 while only he and the speakers act.
    virtual int ChairmanMode() const = 0;
    // The monitors the program found at the start.
    virtual int MonitorCount() const = 0;
    // The local participant's meeting user id; 0 before the server assigned it.
    virtual uint32_t LocalUserID() const = 0;
    // The bound media client for the panel's own devices and streams (picture
    // windows, bit rates, the local camera); null while none is bound. Server
    // calls never go through it from a panel.
    virtual CRtmpClient* MediaClient() const = 0;
    // The meeting's feature switches (audio, video, several cameras, text chat).
    virtual MeetingFeatures Features() const = 0;
    // The bytes done and in all of an upload the program runs; false for an
    // id it does not know (finished or never started).
    virtual bool UploadProgress(int transferId, long long& done, long long& total) const = 0;

    // --- settings files of the user's profile ---

    virtual AMFVariant LoadProfile(const QString& name) const = 0;
    virtual void SaveProfile(const QString& name, const AMFVariant& value) = 0;

    // --- video ---

    // The chairman's main-video choice in synchronised watching, for
    // everybody: announced when main, withdrawn otherwise.
    virtual void PublishMainVideo(uint32_t userId, int camera, bool main) = 0;
    // A camera-bar press on another participant's window: his camera moves.
    virtual void MoveRemoteCamera(uint32_t userId, int code) = 0;
    // The local participant lets others steer his camera, or no longer does.
    virtual void AllowVideoControl(bool allow) = 0;

    // --- calls and the prize draw ---

    // The telephone gateway dials a number for a named participant, or hangs up.
    virtual void MakePhoneCall(const std::string& number, const std::string& nickname) = 0;
    virtual void HangUpPhoneCall(const std::string& number) = 0;
    // The H.323 gateway calls an address, or hangs up.
    virtual void MakeH323Call(const std::string& address) = 0;
    virtual void HangUpH323Call(const std::string& address) = 0;
    // The draw's host opens the draw window at everybody's, then tells them
    // its result ({MeetBuddyID, Name, isCancel}; only isCancel when abandoned).
    virtual void StartPrizeDraw() = 0;
    virtual void AnnouncePrizeResult(const AMFVariant& result) = 0;

    // --- the meeting window ---

    // The apply-chairman command's password; the text is wiped once used.
    virtual void RequestChairman(QString& password) = 0;

    // --- the chairman's meeting settings, for everybody ---

    virtual void SetRoomLocked(bool locked) = 0;
    // Questions go to the active participant automatically, or no longer do.
    virtual void SetAutoPushQuestions(bool on) = 0;
    // Web users in the participant list, and their count, shown or hidden.
    virtual void ShowWebUserList(bool shown) = 0;
    virtual void ShowMeetingPeopleCount(bool shown) = 0;
    // The web users' base count of the live end, as typed.
    virtual void SetWebBaseCount(const std::string& count) = 0;
    // A right's new flags {bChairAllow, bGuestAllow, bAuditAllow}, for everybody.
    virtual void PublishRight(const std::string& key, const AMFVariant& flags) = 0;

protected:
    ~IMeetingCore() = default;
};
