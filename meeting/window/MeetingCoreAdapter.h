#pragma once
// The meeting as the panels reach it: IMeetingCore implemented by forwarding
// to the meeting window, its server door and the program-wide application
// object. The window owns one and hands it to every panel it creates; the
// window itself does not implement the interface, so a panel sees only
// what the interface offers. UI thread only.

#include "IMeetingCore.h"

class CMeetingMainDlg;
class ServerDoor;

class MeetingCoreAdapter final : public IMeetingCore
{
public:
    MeetingCoreAdapter(CMeetingMainDlg& window, ServerDoor& door);
    MeetingCoreAdapter(const MeetingCoreAdapter&) = delete;
    MeetingCoreAdapter& operator=(const MeetingCoreAdapter&) = delete;
    ~MeetingCoreAdapter() = default;

    int ProductType() const override;
    bool SyncVideoMode() const override;
    bool SyncVideoAuto() const override;
    bool FullScreen() const override;
    int ChairmanMode() const override;
    int MonitorCount() const override;
    uint32_t LocalUserID() const override;
    CRtmpClient* MediaClient() const override;
    MeetingFeatures Features() const override;
    bool UploadProgress(int transferId, long long& done, long long& total) const override;

    AMFVariant LoadProfile(const QString& name) const override;
    void SaveProfile(const QString& name, const AMFVariant& value) override;


    void PublishMainVideo(uint32_t userId, int camera, bool main) override;
    void MoveRemoteCamera(uint32_t userId, int code) override;
    void AllowVideoControl(bool allow) override;

    void MakePhoneCall(const std::string& number, const std::string& nickname) override;
    void HangUpPhoneCall(const std::string& number) override;
    void MakeH323Call(const std::string& address) override;
    void HangUpH323Call(const std::string& address) override;
    void StartPrizeDraw() override;
    void AnnouncePrizeResult(const AMFVariant& result) override;

    void RequestChairman(QString& password) override;
    void SetRoomLocked(bool locked) override;
    void SetAutoPushQuestions(bool on) override;
    void ShowWebUserList(bool shown) override;
    void ShowMeetingPeopleCount(bool shown) override;
    void SetWebBaseCount(const std::string& count) override;
    void PublishRight(const std::string& key, const AMFVariant& flags) override;

private:
    CMeetingMainDlg& m_window;
    ServerDoor& m_door;
};
