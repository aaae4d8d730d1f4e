#pragma once
// The web-service client: JSON-RPC over HTTP on its own worker thread.
//
// Requests run one at a time in the order they were queued. Each reply is
// posted to the notify window as WM_WEBSERVICE_REPLY (wParam: the request
// record, lParam: the result record) or, for PostGetJson, WM_WEBSERVICE_GETJSON
// (wParam 0, lParam: the result record). The window owns both records; it
// takes them with AdoptWebServiceReply. The result record holds `success`
// (true only for a 2xx reply that is JSON) and then `result`.
//
// A window that registers with SetNotifyWindow must call
// SetNotifyWindow(nullptr) (or ReleaseNotifyWindow(this)) in its destructor;
// replies that find no window are dropped with their records.

#include "AMFVariant.h"
#include "CWorkerThread.h"
#include "CurlOptions.h"
#include "WebServiceSession.h"
#include "WindowMessage.h"

#include <QPointer>

#include <memory>
#include <mutex>
#include <string>

constexpr UINT WM_WEBSERVICE_REPLY = WM_USER + 7001;
constexpr UINT WM_WEBSERVICE_GETJSON = WM_USER + 7002;

// The records of a WM_WEBSERVICE_REPLY / WM_WEBSERVICE_GETJSON, adopted by the
// receiving window (request is null for the JSON fetch).
struct WebServiceReply
{
    std::unique_ptr<AMFVariant> request;
    std::unique_ptr<AMFVariant> result;
};
WebServiceReply AdoptWebServiceReply(WPARAM wParam, LPARAM lParam);

class CWebServiceClient : public CWorkerThread
{
public:
    // Starts the worker thread. The program uses the one instance of
    // GetInstance; tests may make their own.
    CWebServiceClient();
    ~CWebServiceClient() override;

    static CWebServiceClient* GetInstance();
    static void DestroyInstance();

    // The window that receives the replies from now on, also those to
    // requests queued before.
    void SetNotifyWindow(HWND window);
    // Clears the notify window when it is still `window`.
    void ReleaseNotifyWindow(HWND window);

    // Mode 0 none, 1 HTTP, 2 SOCKS5; applies to every request that starts later.
    void SetProxy(int mode, const std::string& host, const std::string& port, const std::string& user,
                  const std::string& password);
    // The gateway addresses ("http://host[:port]/amfphp/json.php") of the web
    // server and of the document-conversion server. A request uses the
    // address stored when it was queued.
    void SetBaseUrl(const std::string& address);
    void SetBaseUrl2(const std::string& address);
    // Every request form ends after this long (10 s by default).
    void SetTimeoutMs(long timeoutMs);

    // Each takes the request record made by MakeWebServiceRequest.
    HRESULT PostCall(std::unique_ptr<AMFVariant> request);
    HRESULT PostCallBase2(std::unique_ptr<AMFVariant> request);
    HRESULT PostArrayCall(std::unique_ptr<AMFVariant> request);
    // A plain GET of address whose reply holds a JSON object (possibly inside
    // a script statement).
    HRESULT PostGetJson(const std::string& address);
    // The web server's session token after the last reply; the media
    // client's connect object carries it, so the server links the two.
    std::string SessionToken();

protected:
    bool OnThreadStart() override;
    void OnThreadEnd() override;

private:
    class CallTask;
    class GetJsonTask;

    HRESULT QueueCall(std::unique_ptr<AMFVariant> request, bool secondBase, bool arrayForm);
    WebServiceSession::Options CurrentOptions();
    void DoCall(std::unique_ptr<AMFVariant> request, const std::string& baseAddress, bool arrayForm);
    void DoGetJson(const std::string& address);
    void Deliver(UINT message, std::unique_ptr<AMFVariant> request, std::unique_ptr<AMFVariant> result);

    std::mutex m_mutex; // guards the settings below and the notify window
    QPointer<QObject> m_notifyWindow;
    std::string m_baseUrl;
    std::string m_baseUrl2;
    WebProxySettings m_proxy;
    long m_timeoutMs;
    std::string m_sessionToken;

    std::unique_ptr<WebServiceSession> m_session; // made and used on the worker thread
};
