/*
 * Queues JSON-RPC calls and plain JSON fetches as tasks for one worker thread and posts each
 * outcome to the registered window. A call's base address is copied when it is queued; on the
 * worker the task enters DoCall or DoGetJson, which run the session and pass the records to
 * Deliver. Abandoned tasks end in Deliver too, with a failed result. The mutex guards the
 * settings, token and notify window that callers share with the worker, while the session belongs
 * to the worker alone and is used without the lock.
 */
#include "CWebServiceClient.h"

#include "WorkerSingleton.h"

WebServiceReply AdoptWebServiceReply(WPARAM wParam, LPARAM lParam)
{
    // Each message may be adopted only once, because a second call would make two owners of the
    // same records. A zero parameter simply becomes a null pointer.
    return {std::unique_ptr<AMFVariant>(reinterpret_cast<AMFVariant*>(wParam)),
            std::unique_ptr<AMFVariant>(reinterpret_cast<AMFVariant*>(lParam))};
}

// A queued call; the task owns the request record until it is answered.
class CWebServiceClient::CallTask final : public CWorkerTask
{
public:
    CallTask(CWebServiceClient* client, std::unique_ptr<AMFVariant> request, std::string baseAddress, bool arrayForm)
        : m_client(client), m_request(std::move(request)), m_baseAddress(std::move(baseAddress)), m_arrayForm(arrayForm)
    {
    }
    // Moves the request out, so the task can run only once.
    void Run() override { m_client->DoCall(std::move(m_request), m_baseAddress, m_arrayForm); }
    // A request the worker can never run is still answered, as a failure.
    void OnAbandoned() override
    {
        m_client->Deliver(WM_WEBSERVICE_REPLY, std::move(m_request), WebServiceSession::FailedResult());
    }

private:
    // Not owned: the client must outlive every task that points to it.
    CWebServiceClient* m_client;
    std::unique_ptr<AMFVariant> m_request;
    std::string m_baseAddress;
    bool m_arrayForm;
};

class CWebServiceClient::GetJsonTask final : public CWorkerTask
{
public:
    GetJsonTask(CWebServiceClient* client, std::string address) : m_client(client), m_address(std::move(address)) {}
    void Run() override { m_client->DoGetJson(m_address); }
    void OnAbandoned() override { m_client->Deliver(WM_WEBSERVICE_GETJSON, nullptr, WebServiceSession::FailedResult()); }

private:
    CWebServiceClient* m_client;
    std::string m_address;
};

CWebServiceClient::CWebServiceClient() : m_timeoutMs(WebServiceSession::kDefaultTimeoutMs)
{
    Start();
}

CWebServiceClient::~CWebServiceClient()
{
    // Called here and not left to the base class, because once this destructor ends the members
    // and the OnThreadEnd override are gone.
    Shutdown();
}

CWebServiceClient* CWebServiceClient::GetInstance()
{
    return WorkerSingleton<CWebServiceClient>::Get();
}

void CWebServiceClient::DestroyInstance()
{
    WorkerSingleton<CWebServiceClient>::Destroy();
}

bool CWebServiceClient::OnThreadStart()
{
    // Without a handle every request is still answered, as a failure.
    m_session = std::make_unique<WebServiceSession>();
    return true;
}

void CWebServiceClient::OnThreadEnd()
{
    m_session.reset();
}

void CWebServiceClient::SetNotifyWindow(HWND window)
{
    std::lock_guard lock(m_mutex);
    m_notifyWindow = window;
}

void CWebServiceClient::ReleaseNotifyWindow(HWND window)
{
    std::lock_guard lock(m_mutex);
    // The comparison protects a successor: if window B registered after A, a late release by A
    // leaves B in place.
    if (m_notifyWindow == window)
        m_notifyWindow = nullptr;
}

void CWebServiceClient::SetProxy(int mode, const std::string& host, const std::string& port, const std::string& user,
                                 const std::string& password)
{
    std::lock_guard lock(m_mutex);
    // Filled by position; four of the values are strings, so a swapped order would still compile.
    m_proxy = {mode, host, port, user, password};
}

void CWebServiceClient::SetBaseUrl(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    m_baseUrl = address;
}

void CWebServiceClient::SetBaseUrl2(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    m_baseUrl2 = address;
}

void CWebServiceClient::SetTimeoutMs(long timeoutMs)
{
    std::lock_guard lock(m_mutex);
    m_timeoutMs = timeoutMs;
}

HRESULT CWebServiceClient::PostCall(std::unique_ptr<AMFVariant> request)
{
    return QueueCall(std::move(request), false, false);
}

HRESULT CWebServiceClient::PostCallBase2(std::unique_ptr<AMFVariant> request)
{
    return QueueCall(std::move(request), true, false);
}

HRESULT CWebServiceClient::PostArrayCall(std::unique_ptr<AMFVariant> request)
{
    return QueueCall(std::move(request), false, true);
}

HRESULT CWebServiceClient::QueueCall(std::unique_ptr<AMFVariant> request, bool secondBase, bool arrayForm)
{
    // Refused here because DoCall dereferences the request unchecked.
    if (!request)
        return E_FAIL;
    std::string base;
    {
        std::lock_guard lock(m_mutex);
        base = secondBase ? m_baseUrl2 : m_baseUrl;
    }
    return PostTask(CRefPtr<CWorkerTask>(new CallTask(this, std::move(request), std::move(base), arrayForm)));
}

// Returns copies, so the lock is not held during the network call. It is read as each request
// starts, so a changed proxy or time-out also reaches requests already waiting, unlike the base
// address.
WebServiceSession::Options CWebServiceClient::CurrentOptions()
{
    std::lock_guard lock(m_mutex);
    WebServiceSession::Options options;
    options.proxy = m_proxy;
    options.timeoutMs = m_timeoutMs;
    return options;
}

std::string CWebServiceClient::SessionToken()
{
    std::lock_guard lock(m_mutex);
    return m_sessionToken;
}

HRESULT CWebServiceClient::PostGetJson(const std::string& address)
{
    return PostTask(CRefPtr<CWorkerTask>(new GetJsonTask(this, address)));
}

void CWebServiceClient::DoCall(std::unique_ptr<AMFVariant> request, const std::string& baseAddress, bool arrayForm)
{
    auto result = m_session->Call(baseAddress, *request, arrayForm, CurrentOptions());
    // An empty token leaves the stored one as it was.
    if (std::string token = m_session->SessionToken(); !token.empty()) {
        // This lock must end with the block: Deliver takes the same non-recursive mutex and would
        // deadlock.
        std::lock_guard lock(m_mutex);
        m_sessionToken = std::move(token);
    }
    Deliver(WM_WEBSERVICE_REPLY, std::move(request), std::move(result));
}

void CWebServiceClient::DoGetJson(const std::string& address)
{
    // There is no request record to return, and the stored session token is not refreshed here.
    Deliver(WM_WEBSERVICE_GETJSON, nullptr, m_session->GetJson(address, CurrentOptions()));
}

void CWebServiceClient::Deliver(UINT message, std::unique_ptr<AMFVariant> request, std::unique_ptr<AMFVariant> result)
{
    // Held while posting, so that a window releasing itself in its destructor
    // waits until the post is done and its pending events go with it.
    std::lock_guard lock(m_mutex);
    // The QPointer reads as null once the window object is destroyed.
    QObject* window = m_notifyWindow.data();
    if (window == nullptr)
        return; // nobody to own the records: they go here
    // A window destroyed before the reply reaches it drops the message; the
    // records are freed with it.
    const auto release = [](WPARAM wParam, LPARAM lParam) { AdoptWebServiceReply(wParam, lParam); };
    if (PostMessage(window, message, reinterpret_cast<WPARAM>(request.get()), reinterpret_cast<LPARAM>(result.get()),
                    release)) {
        // Ownership passes to the message only after a successful post; otherwise both records are
        // freed on return.
        request.release();
        result.release();
    }
}
