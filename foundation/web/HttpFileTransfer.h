#pragma once
// One upload or download over its own libcurl handle, as CHttpTransfer runs
// them on its worker thread; free of threads itself, so tests drive it directly.

#include "AMFVariant.h"
#include "CurlOptions.h"

#include <cstdint>
#include <functional>
#include <string>

class HttpFileTransfer
{
public:
    // A transfer that moves less than a byte a second for this long is dropped.
    static constexpr long kDefaultStallSeconds = 30;

    struct Options
    {
        WebProxySettings proxy;
        long stallSeconds = kDefaultStallSeconds;
        // A Cookie header's value sent with the transfer ("name=value"); none when empty.
        std::string cookie;
    };

    // Called as data flows; false aborts the transfer.
    using Progress = std::function<bool(int64_t downloadTotal, int64_t downloaded,
                                        int64_t uploadTotal, int64_t uploaded)>;

    // Posts the file (local path, UTF-8) and the text fields as a multipart
    // form to address: "Filedata" (the file; its file name is the path), then
    // "meetingid", "sender", "conversion", "fileOldname", "alluser", and, when
    // fields has "isConversionDone", that and "convertedName", "pageCount",
    // "writeDB". On a 2xx reply, true with the reply text (up to its first zero
    // byte, any length). *status, when given, gets the reply's HTTP status (0
    // when no server answered), so a refusal can be told from a broken line.
    static bool Upload(const std::string& address, const std::string& path, const AMFVariant& fields,
                       const Options& options, const Progress& progress, std::string& reply, long* status = nullptr);

    // Fetches address (http/https redirects followed) into path. The data go
    // to a temporary file beside it, renamed over path only when the whole
    // body arrived with a 2xx status; otherwise path is left as it was.
    static bool Download(const std::string& address, const std::string& path, const Options& options,
                         const Progress& progress);
};
