#pragma once
// What the panel tests share: the application with language and skin, a
// media client that records the operations the panels call, and the
// participant table set up as a test needs it.

#include "RtmpClient.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct PanelCall
{
    std::string operation;
    AMFVariant arguments;
};

class PanelTestClient : public CRtmpClient
{
public:
    std::vector<PanelCall> Calls() const;
    std::vector<PanelCall> CallsOf(const std::string& operation) const;
    void Clear();
    int m_nSendBitrate = 0;
    int m_nReceiveBitrate = 0;

    bool Initialize() override { return true; }
    bool IsProxyEnabled() override { return false; }
    bool GetDefaultProxy(std::string*, std::string*) override { return false; }
    void SetEventSink(IRtmpClientSink*) override {}
    void SetProxy(int, const std::string&, int, const std::string&, const std::string&) override {}
    bool Connect(const AMFVariant&, const ConnectInfo&) override { return true; }
    bool Call(const std::string& name, const AMFVariant& parameters) override;
    void Close(int) override {}
    void Disconnect() override {}
    void SetConnectTimeout(int) override {}
    void ResizeVideo(int userId, int width, int height, bool local, int index) override;
    int GetSendBitrate() override;
    int GetReceiveBitrate(int userId, int index) override;
    void MoveCamera(int code) override;
    void EnableVideoFilter(int index, int reserved) override;
    void DisableVideoFilter(int index, int reserved) override;
    void SetColorAdjust(int reserved, const AMFVariant& colorAdjust) override;

private:
    void Record(const std::string& operation, std::initializer_list<AMFVariant> arguments);
    mutable std::mutex m_mutex;
    std::vector<PanelCall> m_calls;
};

PanelTestClient& TestClient();
// QApplication, English texts, the skin, the test client bound.
void EnsurePanelTestApplication();
// Loads a language ("en_US", "zh_CN") into the text table.
void LoadTestLanguage(const char* locale);
// An empty participant table with the local participant (id localId, chairman
// or not) and the given remote ones (nickname "User<id>").
void ResetParticipants(int localId, bool localChairman, const std::vector<int>& remoteIds);
bool WaitUntil(const std::function<bool()>& done, int limitMs = 5000);
