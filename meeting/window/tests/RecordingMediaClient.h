#pragma once
// A media client that records what the meeting window asks of it, in order,
// and delivers sink events from a thread of its own, as the real client does:
// SetEventSink(nullptr) returns only after an event under way has finished.

#include "RtmpClient.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordingMediaClient : public CRtmpClient
{
public:
    ~RecordingMediaClient();

    bool Initialize() override { return true; }
    bool IsProxyEnabled() override { return m_bProxyEnabled; }
    bool GetDefaultProxy(std::string*, std::string*) override { return false; }
    void SetEventSink(IRtmpClientSink* sink) override;
    void SetProxy(int kind, const std::string& host, int port, const std::string& user,
                  const std::string& password) override;
    bool Connect(const AMFVariant& connectObject, const ConnectInfo& info) override;
    bool Call(const std::string& name, const AMFVariant& parameters) override;
    void Close(int reason) override;
    void Disconnect() override;
    void SetConnectTimeout(int) override {}

    // Runs `event` with the current sink (if any) on a new thread of the
    // client; Finished() tells when it has returned.
    void Fire(std::function<void(IRtmpClientSink&)> event);
    bool Finished() const;
    void JoinEvents();

    std::vector<std::string> Calls() const;
    bool HasCall(const std::string& call) const;
    AMFVariant LastConnectInfo() const;
    void Reset();

    bool m_bProxyEnabled = false;

private:
    void Record(std::string call);

    mutable std::mutex m_mutex;
    std::recursive_mutex m_delivery; // held while an event is delivered
    IRtmpClientSink* m_sink = nullptr;
    std::vector<std::string> m_calls;
    AMFVariant m_connectInfo;
    std::vector<std::thread> m_threads;
    int m_running = 0;
};
