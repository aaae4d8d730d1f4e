#pragma once
// Shared set-up of the shell dialog tests: the application object, the
// English texts, a stand-in media client, message-box capture, waiting for
// replies, and a running meetingd.

#include "CMeetingApp.h"
#include "MessageBox.h"
#include "MessageBoxCapture.h"
#include "PasswordKeeper.h"
#include "RtmpClient.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

void EnsureDialogTestApplication();

// Processes events until done() or the limit; false when the limit came first.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 15000);

// Forgets the saved settings and the application object's proxy and web fields.
void ResetShellState();

// The media client as the dialogs see it: whether proxies are used, and the
// desktop's proxy. Stands in for libProxy.so, which the program binds at start-up.
class StubRtmpClient : public CRtmpClient
{
public:
    static StubRtmpClient& Instance();
    static CRtmpClient* Get() { return &Instance(); }

    bool proxyEnabled = true;
    std::string defaultHost = "proxy.example";
    std::string defaultPort = "3128";

    bool Initialize() override { return true; }
    bool IsProxyEnabled() override { return proxyEnabled; }
    bool GetDefaultProxy(std::string* host, std::string* port) override;
    void SetEventSink(IRtmpClientSink*) override {}
    void SetProxy(int, const std::string&, int, const std::string&, const std::string&) override {}
    bool Connect(const AMFVariant&, const ConnectInfo&) override { return false; }
    bool Call(const std::string&, const AMFVariant&) override { return false; }
    void Close(int) override {}
    void Disconnect() override {}
    void SetConnectTimeout(int) override {}
};

// A keyring that keeps secrets in memory, or (available false) none at all.
class MemorySecrets : public ISecretBackend
{
public:
    explicit MemorySecrets(bool available) : m_available(available) {}
    SecretStatus Write(const QString& key, const QString& secret) override;
    SecretStatus Read(const QString& key, QString& secret) override;
    SecretStatus Remove(const QString& key) override;

private:
    bool m_available;
    std::map<QString, QString> m_secrets;
};

// Answers every message box with OK and keeps its text.
class MessageRecorder : public MessageBoxCapture
{
public:
    const QStringList& texts = Texts();
};
