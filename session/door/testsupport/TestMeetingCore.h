#pragma once
// The meeting core as panel tests, gallery pages and benchmarks hand it to a
// panel without a meeting window: the state a test sets in its fields, the
// media client, profile and local user of the application object, the
// panel's server intents through a real door (so a test still sees the wire
// bytes on the bound media client), and every other request recorded (the
// calls' and the draw's intents as well).

#include "IMeetingCore.h"
#include "ServerDoor.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TestMeetingCore : public IMeetingCore
{
public:
    int m_nProductType = 0;
    bool m_bSyncVideoMode = false;
    bool m_bSyncVideoAuto = false;
    bool m_bFullScreen = false;
    int m_nChairmanMode = 0;
    int m_nMonitorCount = 1;
    MeetingFeatures m_features;
    // Uploads by transfer id: {done, total}.
    std::map<int, std::pair<long long, long long>> m_uploads;
    // The window's requests a panel made, one line each ("UnWatchVideo 20 0").
    std::vector<std::string> m_requests;

    int ProductType() const override { return m_nProductType; }
    bool SyncVideoMode() const override { return m_bSyncVideoMode; }
    bool SyncVideoAuto() const override { return m_bSyncVideoAuto; }
    bool FullScreen() const override { return m_bFullScreen; }
    int ChairmanMode() const override { return m_nChairmanMode; }
    int MonitorCount() const override { return m_nMonitorCount; }
    uint32_t LocalUserID() const override;
    CRtmpClient* MediaClient() const override;
    MeetingFeatures Features() const override { return m_features; }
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

    // Recorded as "RequestChairman"; the text is wiped as the window does.
    void RequestChairman(QString& password) override;
    void SetRoomLocked(bool locked) override;
    void SetAutoPushQuestions(bool on) override;
    void ShowWebUserList(bool shown) override;
    void ShowMeetingPeopleCount(bool shown) override;
    void SetWebBaseCount(const std::string& count) override;
    void PublishRight(const std::string& key, const AMFVariant& flags) override;

    // The door the intents go through, for a panel that takes one.
    ServerDoor& Door() { return m_door; }

private:
    void Record(std::string line);

    ServerDoor m_door;
};
