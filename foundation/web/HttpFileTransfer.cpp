/*
 * Performs one multipart upload or one file download on a fresh libcurl handle and blocks until it
 * ends. Both directions share ApplyCommon for address, stall limit, proxy and progress, then add
 * their own cookie handling and write callback before performing the transfer. An upload gathers
 * the reply in memory and hands it out only on success, while a download streams into a temporary
 * file that is renamed at the end. libcurl holds plain pointers to the form, buffers and progress
 * callback, so these must live until the transfer returns.
 */
#include "HttpFileTransfer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Text parts of the upload form, in order; the last four only when the caller
// set "isConversionDone".
constexpr const char* kTextParts[] = {"meetingid", "sender", "conversion", "fileOldname", "alluser"};
constexpr const char* kConversionParts[] = {"isConversionDone", "convertedName", "pageCount", "writeDB"};

struct MimeDeleter
{
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// Covers leaving by an exception; otherwise Download closes the file itself, because it needs the
// result.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};

// libcurl aborts on a nonzero return, so the callback's true becomes 0 and its false becomes 1. An
// empty callback is checked first, since calling it would throw.
int OnProgress(void* progress, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
               curl_off_t uploaded)
{
    const auto& callback = *static_cast<const HttpFileTransfer::Progress*>(progress);
    if (!callback)
        return 0;
    return callback(downloadTotal, downloaded, uploadTotal, uploaded) ? 0 : 1;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file)
{
    // Returns the bytes written; any count short of what was offered makes libcurl fail the
    // transfer. If only 4096 of 16384 bytes fit on the disk, 4096 comes back and the download
    // ends.
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

void ApplyCommon(CURL* handle, const std::string& address, const HttpFileTransfer::Options& options,
                 const HttpFileTransfer::Progress& progress)
{
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // Files may be large: no overall limit, but a stalled transfer ends.
    ApplyTransportOptions(handle, 0, options.stallSeconds);
    ApplyProxyOptions(handle, options.proxy);
    // Without this libcurl leaves the progress function uncalled, and a transfer could not be
    // cancelled.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<HttpFileTransfer::Progress*>(&progress));
}

bool AddTextPart(curl_mime* mime, const char* name, const AMFVariant& fields)
{
    const std::string value = fields[name].AsString();
    curl_mimepart* part = curl_mime_addpart(mime);
    // libcurl copies the data, so the local string may go. The explicit size keeps zero bytes
    // inside a value.
    return part != nullptr && curl_mime_name(part, name) == CURLE_OK
           && curl_mime_data(part, value.data(), value.size()) == CURLE_OK;
}

} // namespace

bool HttpFileTransfer::Upload(const std::string& address, const std::string& path, const AMFVariant& fields,
                              const Options& options, const Progress& progress, std::string& reply, long* status)
{
    // Set before the early returns, so a failure on this side also reads as 0.
    if (status)
        *status = 0;
    CurlHandle handle = NewCurlHandle();
    if (!handle)
        return false;
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(handle.get()));
    curl_mimepart* file = mime ? curl_mime_addpart(mime.get()) : nullptr;
    // An unreadable file fails here, before anything is sent.
    if (file == nullptr || curl_mime_name(file, "Filedata") != CURLE_OK
        || curl_mime_filedata(file, path.c_str()) != CURLE_OK || curl_mime_filename(file, path.c_str()) != CURLE_OK)
        return false;
    for (const char* name : kTextParts)
        if (!AddTextPart(mime.get(), name, fields))
            return false;
    // The key's presence decides, not its value: a field set to false still adds all four parts.
    if (fields.HasKey("isConversionDone"))
        for (const char* name : kConversionParts)
            if (!AddTextPart(mime.get(), name, fields))
                return false;

    std::string received;
    ApplyCommon(handle.get(), address, options, progress);
    curl_easy_setopt(handle.get(), CURLOPT_MIMEPOST, mime.get());
    if (!options.cookie.empty())
        curl_easy_setopt(handle.get(), CURLOPT_COOKIE, options.cookie.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &received);
    const bool performed = curl_easy_perform(handle.get()) == CURLE_OK;
    // Read even when the transfer failed, since a status may have arrived before the line broke.
    if (status)
        curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, status);
    // Redirects are not followed for uploads, so a 302 counts as a failure. The caller's reply
    // stays untouched on this path.
    if (!performed || !HasSuccessStatus(handle.get()))
        return false;
    // Without a zero byte, find gives npos and the whole text is kept.
    reply = received.substr(0, received.find('\0'));
    return true;
}

bool HttpFileTransfer::Download(const std::string& address, const std::string& path, const Options& options,
                                const Progress& progress)
{
    CurlHandle handle = NewCurlHandle();
    if (!handle)
        return false;
    // The temporary file sits beside the target so that the rename stays on
    // one file system.
    std::string partial = path + ".part-XXXXXX";
    // mkstemp replaces the six X characters in place, so it needs a writable, zero-terminated
    // buffer; the final name is read back from it.
    std::vector<char> name(partial.begin(), partial.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    partial = name.data();
    std::unique_ptr<FILE, FileCloser> file(::fdopen(fd, "wb"));
    // When fdopen fails, the descriptor is still ours to close and the empty file ours to delete.
    if (!file) {
        ::close(fd);
        std::remove(partial.c_str());
        return false;
    }

    ApplyCommon(handle.get(), address, options, progress);
    // The session's cookie is for the server that gave it: a download that
    // carries it follows no redirect, which could lead it to another host.
    if (!options.cookie.empty()) {
        curl_easy_setopt(handle.get(), CURLOPT_COOKIE, options.cookie.c_str());
    } else {
        curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
        // An eleventh redirect makes the transfer fail.
        curl_easy_setopt(handle.get(), CURLOPT_MAXREDIRS, 10L);
    }
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, file.get());
    // libcurl also reports success for a 404, whose error page would otherwise replace the target,
    // hence the status test. The close that follows stands first in its condition so that it runs
    // after a failed transfer too.
    bool complete = curl_easy_perform(handle.get()) == CURLE_OK && HasSuccessStatus(handle.get());
    // A full disk may only show when the last buffer is written.
    complete = std::fclose(file.release()) == 0 && complete;

    std::error_code error;
    if (complete) {
        // mkstemp creates the file readable by its owner only. The rename overwrites this call's
        // error code, so the rename alone decides the outcome.
        std::filesystem::permissions(partial, std::filesystem::perms(0644), error);
        std::filesystem::rename(partial, path, error);
        complete = !error;
    }
    // Also reached when the rename failed, so no partial file is left behind under its temporary
    // name; the result of the removal is ignored.
    if (!complete)
        std::filesystem::remove(partial, error);
    return complete;
}
