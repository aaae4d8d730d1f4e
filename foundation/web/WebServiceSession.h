#pragma once
// One web-service exchange at a time over one libcurl handle: the call forms
// of the JSON gateway and the plain JSON fetch. Used by CWebServiceClient on
// its worker thread; free of threads itself, so tests drive it directly.

#include "AMFVariant.h"
#include "CurlOptions.h"

#include <memory>
#include <string>

class WebServiceSession
{
public:
    // The cookie that carries the web server's session.
    static constexpr char kSessionCookieName[] = "TESSALYSESSION";

    // Calls without a time-out of their own wait this long.
    static constexpr long kDefaultTimeoutMs = 10000;

    struct Options
    {
        WebProxySettings proxy;
        long timeoutMs = kDefaultTimeoutMs;
    };

    // Valid() is false when libcurl could not make a handle.
    WebServiceSession();
    bool Valid() const { return m_handle != nullptr; }

    // Posts the request record {id, serviceName, methodName, param} to
    // baseAddress + "/" + serviceName + "." + methodName. The array form sends
    // each element of param as its own field. Returns the result record:
    // `success` true only for a 2xx reply whose text is JSON, then `result`
    // holds it converted; otherwise `answered` (the server was reached),
    // `status` (its HTTP status, 0 when none) and `refusal` (the start of its text).
    std::unique_ptr<AMFVariant> Call(const std::string& baseAddress, const AMFVariant& request,
                                     bool arrayForm, const Options& options);

    // A plain GET whose reply holds a JSON object, possibly wrapped in a script
    // statement. Same result record.
    std::unique_ptr<AMFVariant> GetJson(const std::string& address, const Options& options);

    // The web server's session token ("TESSALYSESSION" cookie) as the handle
    // holds it after the last exchange; empty before the server gave one.
    std::string SessionToken() const;

    // A result record with `success` false, as every failure gives.
    static std::unique_ptr<AMFVariant> FailedResult();

    // "0=" + escaped JSON of param.
    std::string CallBody(const AMFVariant& param);
    // "0=...&1=..." for the elements of an array; empty for an empty array.
    std::string ArrayCallBody(const AMFVariant& params);

private:
    std::string Escape(const std::string& text);
    // Runs the prepared handle; the reply text when it succeeded with a 2xx status.
    bool Perform(const std::string& address, const Options& options, std::string& reply);

    CurlHandle m_handle;
};
