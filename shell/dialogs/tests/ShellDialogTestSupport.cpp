/*
 * Brings the shell dialog tests to a known starting point and supplies the doubles they run
 * against. EnsureDialogTestApplication comes first and points the application object at the one
 * StubRtmpClient. ResetShellState then clears what outlives a test: saved profiles, proxy fields,
 * both network workers and the stub. MemorySecrets replaces the keyring and answers NoKeyring to
 * every call when built as unavailable.
 */
#include "ShellDialogTestSupport.h"

#include "CHttpTransfer.h"
#include "CWebServiceClient.h"
#include "ShellFolders.h"
#include "WidgetTestApplication.h"

#include <QDir>

void EnsureDialogTestApplication()
{
    if (WidgetTestApplication::Ensure("shell_dialogs_tests"))
        theApp.m_pfnGetRtmpClient = &StubRtmpClient::Get;
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    return WidgetTestApplication::WaitUntil(done, limitMs);
}

void ResetShellState()
{
    // The old profiles go first, so that the folders created next are empty.
    QDir(ProfilesFolder()).removeRecursively();
    CreateSettingsFolders();
    theApp.m_nNetType = -1;
    theApp.m_strProxyIP.clear();
    theApp.m_strProxyPort.clear();
    theApp.m_strProxyUser.clear();
    theApp.m_strProxyPwd.clear();
    theApp.m_strWebBaseUrl.clear();
    CWebServiceClient::GetInstance()->SetProxy(0, {}, {}, {}, {});
    CHttpTransfer::GetInstance()->SetProxy(0, {}, {}, {}, {});
    // Assigning a new object restores the defaults in place, so pointers already handed out by Get
    // stay valid.
    StubRtmpClient::Instance() = StubRtmpClient();
}

SecretStatus MemorySecrets::Write(const QString& key, const QString& secret)
{
    if (!m_available)
        return SecretStatus::NoKeyring;
    m_secrets[key] = secret;
    return SecretStatus::Ok;
}

SecretStatus MemorySecrets::Read(const QString& key, QString& secret)
{
    if (!m_available)
        return SecretStatus::NoKeyring;
    const auto found = m_secrets.find(key);
    if (found == m_secrets.end())
        return SecretStatus::NotFound;
    secret = found->second;
    return SecretStatus::Ok;
}

SecretStatus MemorySecrets::Remove(const QString& key)
{
    if (!m_available)
        return SecretStatus::NoKeyring;
    m_secrets.erase(key);
    return SecretStatus::Ok;
}

StubRtmpClient& StubRtmpClient::Instance()
{
    static StubRtmpClient client;
    return client;
}

bool StubRtmpClient::GetDefaultProxy(std::string* host, std::string* port)
{
    *host = defaultHost;
    *port = defaultPort;
    return true;
}
