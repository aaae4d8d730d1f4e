#include "WebServiceSession.h"

#include "JsonConversion.h"

#include <string_view>

namespace {

// A refusal's text is a line; a longer body is some page, not a reason.
constexpr size_t kRefusalTextBytes = 200;

void SetSuccess(AMFVariant& result, AMFVariant&& converted)
{
    result["success"] = true;
    result["result"] = std::move(converted);
}

} // namespace

std::unique_ptr<AMFVariant> WebServiceSession::FailedResult()
{
    auto result = std::make_unique<AMFVariant>();
    result->IsArray(true);
    (*result)["success"] = false;
    return result;
}

WebServiceSession::WebServiceSession() : m_handle(NewCurlHandle())
{
}

std::string WebServiceSession::Escape(const std::string& text)
{
    std::string escaped;
    if (char* raw = curl_easy_escape(m_handle.get(), text.data(), static_cast<int>(text.size()))) {
        escaped = raw;
        curl_free(raw);
    }
    return escaped;
}

std::string WebServiceSession::CallBody(const AMFVariant& param)
{
    return "0=" + Escape(param.SerializeToJSON());
}

std::string WebServiceSession::ArrayCallBody(const AMFVariant& params)
{
    std::string body;
    for (size_t i = 0; i < params.MapSize(); ++i) {
        if (i > 0)
            body += "&";
        body += std::to_string(i) + "=" + Escape(params[i].SerializeToJSON());
    }
    return body;
}

bool WebServiceSession::Perform(const std::string& address, const Options& options, std::string& reply)
{
    CURL* handle = m_handle.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    ApplyTransportOptions(handle, options.timeoutMs, 0);
    ApplyProxyOptions(handle, options.proxy);
    // The login opens a session on the web server; its cookie lives in this
    // handle's memory (a reset keeps it) and goes with every later call.
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    // An error page is no reply, whatever text it holds.
    return curl_easy_perform(handle) == CURLE_OK && HasSuccessStatus(handle);
}

std::string WebServiceSession::SessionToken() const
{
    if (!Valid())
        return {};
    struct curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(m_handle.get(), CURLINFO_COOKIELIST, &cookies) != CURLE_OK)
        return {};
    // Netscape cookie lines: domain, subdomains, path, secure, expiry, name, value.
    std::string token;
    for (struct curl_slist* line = cookies; line; line = line->next) {
        std::string fields[7];
        size_t count = 0;
        std::string_view text(line->data);
        size_t start = 0;
        while (count < 7) {
            const size_t tab = text.find('\t', start);
            fields[count++] = std::string(text.substr(start, tab == std::string_view::npos ? text.npos : tab - start));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        if (count == 7 && fields[5] == kSessionCookieName)
            token = fields[6];
    }
    curl_slist_free_all(cookies);
    return token;
}

std::unique_ptr<AMFVariant> WebServiceSession::Call(const std::string& baseAddress, const AMFVariant& request,
                                                    bool arrayForm, const Options& options)
{
    auto result = FailedResult();
    if (!Valid())
        return result;
    // Every exchange starts from a clean handle: nothing of an earlier one
    // (proxy, credentials, time-out, body) is inherited. Connections stay cached.
    curl_easy_reset(m_handle.get());
    const std::string address = baseAddress + "/" + request["serviceName"].AsString() + "."
                                + request["methodName"].AsString();
    const std::string body = arrayForm ? ArrayCallBody(request["param"]) : CallBody(request["param"]);
    curl_easy_setopt(m_handle.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(m_handle.get(), CURLOPT_COPYPOSTFIELDS, body.c_str());

    std::string reply;
    AMFVariant converted;
    if (Perform(address, options, reply) && ParseJsonToAMFVariant(reply, converted)) {
        SetSuccess(*result, std::move(converted));
    } else {
        // Whether the server was reached at all: a refusal (an unknown
        // meeting) reads differently from no server.
        long status = 0;
        curl_easy_getinfo(m_handle.get(), CURLINFO_RESPONSE_CODE, &status);
        (*result)["answered"] = status != 0;
        // What the refusal was, for a caller that says it: its status and the
        // start of the server's text.
        (*result)["status"] = static_cast<int>(status);
        if (status != 0)
            (*result)["refusal"] = reply.substr(0, kRefusalTextBytes);
    }
    return result;
}

std::unique_ptr<AMFVariant> WebServiceSession::GetJson(const std::string& address, const Options& options)
{
    auto result = FailedResult();
    if (!Valid())
        return result;
    curl_easy_reset(m_handle.get());
    curl_easy_setopt(m_handle.get(), CURLOPT_HTTPGET, 1L);

    std::string reply;
    std::string object;
    AMFVariant converted;
    if (Perform(address, options, reply) && CutJsonObject(reply, object)
        && ParseJsonToAMFVariant(object, converted))
        SetSuccess(*result, std::move(converted));
    return result;
}
