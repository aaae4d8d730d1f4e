#pragma once
// The upload and download worker: files to and from the document-conversion
// server on its own thread, one transfer at a time in the order queued.
//
// The four signals are raised on the worker thread, so their slots run there:
// a slot that touches windows posts a message to them instead, and a receiver
// disconnects from these signals first thing in its destructor. A cancelled
// transfer and a failed download raise no finish signal; a failed upload
// finishes with "false|" + fileOldname + "|", then the HTTP status and "|"
// when a server answered it.
//
// Uploads post a multipart form (see HttpFileTransfer) to the upload address;
// the finish text is the server's reply, the "fileOldname" field and "|" ("|"
// in that field is sent and returned as "_").
// Downloads fetch the download base address + suffix into the local path; the
// file appears only when the whole body arrived with a 2xx status.

#include "AMFVariant.h"
#include "CSignal.h"
#include "CWorkerThread.h"
#include "CurlOptions.h"
#include "HttpFileTransfer.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

class CHttpTransfer : public CWorkerThread
{
public:
    // Starts the worker thread. The program uses the one instance of
    // GetInstance; tests may make their own.
    CHttpTransfer();
    ~CHttpTransfer() override;

    static CHttpTransfer* GetInstance();
    static void DestroyInstance();

    void SetUploadUrl(std::string address);
    void SetDownloadBaseUrl(std::string address);
    // Mode 0 none, 1 HTTP, 2 SOCKS5; applies to every transfer that starts later.
    void SetProxy(int mode, const std::string& host, const std::string& port, const std::string& user,
                  const std::string& password);
    // A transfer that stalls (under a byte a second) this long fails; 30 s by default.
    void SetStallSeconds(long seconds);
    // The web session (the token of its cookie) that uploads and downloads go
    // with: the server stores files only for a participant of their meeting,
    // and serves a meeting's shared files and pictures only to its
    // participants. Empty: none.
    void SetSessionToken(std::string token);

    // The transfer id is the caller's; it comes back in every signal.
    HRESULT PostUpload(int id, const std::wstring& path, const AMFVariant& fields);
    HRESULT PostDownload(int id, const std::string& suffix, const std::wstring& path, const std::string& name);

    // The transfer with this id (queued or running) is aborted at its next
    // progress step; an id whose transfer has ended stays marked.
    void Cancel(int id);
    // 1 when the id was marked (and unmarks it), else 0.
    int TakeCancel(int id);

    CSignal2<int, int> m_sigUploadProgress;            // id, bytes sent so far
    CSignal2<int, int> m_sigDownloadProgress;          // id, bytes received so far
    CSignal2<int, std::string> m_sigUploadFinished;    // id, finish text
    CSignal2<int, std::string> m_sigDownloadFinished;  // id, name given with the download
    // A download that did not complete (refused, broken off, stalled, not
    // written; a cancelled one too), so its row can show it and be used again.
    CSignal1<int> m_sigDownloadFailed;                 // id

private:
    void DoUpload(int id, const std::wstring& path, const AMFVariant& fields);
    void DoDownload(int id, const std::string& suffix, const std::wstring& path, const std::string& name);
    HttpFileTransfer::Options CurrentOptions();
    HttpFileTransfer::Progress ProgressFor(int id);

    std::mutex m_mutex; // guards everything below
    std::string m_uploadUrl;
    std::string m_downloadBaseUrl;
    std::set<int> m_cancelled;
    WebProxySettings m_proxy;
    long m_stallSeconds;
    std::string m_sessionToken;
};
