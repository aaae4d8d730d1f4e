#include "CHttpTransfer.h"

#include "WorkerSingleton.h"

#include "CMemberTask.h"
#include "WebServiceSession.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace {

std::string ToUtf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

int ClampToInt(int64_t value)
{
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(value);
}

} // namespace

CHttpTransfer::CHttpTransfer() : m_stallSeconds(HttpFileTransfer::kDefaultStallSeconds)
{
    Start();
}

CHttpTransfer::~CHttpTransfer()
{
    Shutdown();
}

CHttpTransfer* CHttpTransfer::GetInstance()
{
    return WorkerSingleton<CHttpTransfer>::Get();
}

void CHttpTransfer::DestroyInstance()
{
    WorkerSingleton<CHttpTransfer>::Destroy();
}

void CHttpTransfer::SetUploadUrl(std::string address)
{
    std::lock_guard lock(m_mutex);
    m_uploadUrl = std::move(address);
}

void CHttpTransfer::SetDownloadBaseUrl(std::string address)
{
    std::lock_guard lock(m_mutex);
    m_downloadBaseUrl = std::move(address);
}

void CHttpTransfer::SetProxy(int mode, const std::string& host, const std::string& port, const std::string& user,
                             const std::string& password)
{
    std::lock_guard lock(m_mutex);
    m_proxy = {mode, host, port, user, password};
}

void CHttpTransfer::SetStallSeconds(long seconds)
{
    std::lock_guard lock(m_mutex);
    m_stallSeconds = seconds;
}

void CHttpTransfer::SetSessionToken(std::string token)
{
    std::lock_guard lock(m_mutex);
    m_sessionToken = std::move(token);
}

HRESULT CHttpTransfer::PostUpload(int id, const std::wstring& path, const AMFVariant& fields)
{
    return PostTask(MakeMemberTask(this, &CHttpTransfer::DoUpload, id, path, fields));
}

HRESULT CHttpTransfer::PostDownload(int id, const std::string& suffix, const std::wstring& path,
                                    const std::string& name)
{
    return PostTask(MakeMemberTask(this, &CHttpTransfer::DoDownload, id, suffix, path, name));
}

void CHttpTransfer::Cancel(int id)
{
    std::lock_guard lock(m_mutex);
    m_cancelled.insert(id);
}

int CHttpTransfer::TakeCancel(int id)
{
    std::lock_guard lock(m_mutex);
    return m_cancelled.erase(id) > 0 ? 1 : 0;
}

HttpFileTransfer::Options CHttpTransfer::CurrentOptions()
{
    std::lock_guard lock(m_mutex);
    HttpFileTransfer::Options options;
    options.proxy = m_proxy;
    options.stallSeconds = m_stallSeconds;
    // Uploads and downloads go with the web session. A token is the server's
    // random text; one that could end the header field or add a cookie is not sent.
    if (!m_sessionToken.empty() && m_sessionToken.find_first_of(";,\r\n \t") == std::string::npos)
        options.cookie = std::string(WebServiceSession::kSessionCookieName) + "=" + m_sessionToken;
    return options;
}

HttpFileTransfer::Progress CHttpTransfer::ProgressFor(int id)
{
    // Progress is raised when the count moves; libcurl also calls while idle.
    return [this, id, lastUpload = int64_t{-1}, lastDownload = int64_t{-1}](
               int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal, int64_t uploaded) mutable {
        // Once an upload's last byte has left, the server keeps the file
        // whatever the client does: the upload runs on to its reply, so that
        // whoever stopped it learns the file and can take it back.
        const bool bodySent = uploadTotal > 0 && uploaded >= uploadTotal;
        if (!bodySent && TakeCancel(id))
            return false;
        if (uploadTotal > 0) {
            if (uploaded != lastUpload)
                m_sigUploadProgress.Emit(id, ClampToInt(uploaded));
            lastUpload = uploaded;
        } else if (downloadTotal > 0) {
            if (downloaded != lastDownload)
                m_sigDownloadProgress.Emit(id, ClampToInt(downloaded));
            lastDownload = downloaded;
        }
        return true;
    };
}

void CHttpTransfer::DoUpload(int id, const std::wstring& path, const AMFVariant& fields)
{
    std::string address;
    {
        std::lock_guard lock(m_mutex);
        address = m_uploadUrl;
    }
    // "|" cuts the finish text into pieces: a name must not add any.
    AMFVariant sent = fields;
    std::string oldName = fields["fileOldname"].AsString();
    std::replace(oldName.begin(), oldName.end(), '|', '_');
    sent["fileOldname"] = AMFVariant(oldName);
    bool cancelled = false;
    HttpFileTransfer::Progress progress = ProgressFor(id);
    HttpFileTransfer::Progress watched = [&](int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal, int64_t uploaded) {
        cancelled = !progress(downloadTotal, downloaded, uploadTotal, uploaded);
        return !cancelled;
    };
    const HttpFileTransfer::Options options = CurrentOptions();
    std::string reply;
    long status = 0;
    const bool uploaded = HttpFileTransfer::Upload(address, ToUtf8(path), sent, options, watched, reply, &status);
    // A stop that came after the last byte is used up here.
    TakeCancel(id);
    if (uploaded) {
        m_sigUploadFinished.Emit(id, reply + oldName + "|");
        return;
    }
    // A failure (no connection, an error status, a stall) still ends the
    // upload for whoever waits on it; a cancel was asked for and ends silently.
    // The server's status follows when one answered: its refusal is said as what it was.
    if (!cancelled)
        m_sigUploadFinished.Emit(id, "false|" + oldName + "|" + (status != 0 ? std::to_string(status) + "|" : std::string()));
}

void CHttpTransfer::DoDownload(int id, const std::string& suffix, const std::wstring& path, const std::string& name)
{
    std::string address;
    {
        std::lock_guard lock(m_mutex);
        address = m_downloadBaseUrl + suffix;
    }
    // The session goes with downloads too: a meeting's shared files and
    // pictures are served only to its participants.
    if (HttpFileTransfer::Download(address, ToUtf8(path), CurrentOptions(), ProgressFor(id)))
        m_sigDownloadFinished.Emit(id, name);
    else
        m_sigDownloadFailed.Emit(id);
}
