/*
 * Builds the request record of a web-service method and queues it on the client in one of three
 * forms: a single parameter, an argument array, or a call to the second base address. Each sender
 * stores its server's gateway address before it posts a freshly made record, so a call goes out
 * with the address it was given.
 */
#include "WebServiceCalls.h"

#include "CWebServiceClient.h"

namespace {

const std::string kGatewayPath = "/amfphp/json.php";

} // namespace

std::unique_ptr<AMFVariant> MakeWebServiceRequest(int id, const std::string& serviceName,
                                                  const std::string& methodName, const AMFVariant& param)
{
    auto request = std::make_unique<AMFVariant>();
    request->IsArray(true);
    (*request)["id"] = id;
    (*request)["serviceName"] = serviceName;
    (*request)["methodName"] = methodName;
    (*request)["param"] = param;
    return request;
}

void CallWebService(CWebServiceClient& client, const std::string& webBaseUrl, int id,
                    const std::string& serviceName, const std::string& methodName, const AMFVariant& param)
{
    client.SetBaseUrl(webBaseUrl + kGatewayPath);
    client.PostCall(MakeWebServiceRequest(id, serviceName, methodName, param));
}

void CallWebServiceArray(CWebServiceClient& client, const std::string& webBaseUrl, int id,
                         const std::string& serviceName, const std::string& methodName, const AMFVariant& param)
{
    client.SetBaseUrl(webBaseUrl + kGatewayPath);
    client.PostArrayCall(MakeWebServiceRequest(id, serviceName, methodName, param));
}

void CallWebServiceBase2(CWebServiceClient& client, const std::string& docServerAddr, int id,
                         const std::string& serviceName, const std::string& methodName, const AMFVariant& param)
{
    client.SetBaseUrl2(docServerAddr + kGatewayPath);
    client.PostCallBase2(MakeWebServiceRequest(id, serviceName, methodName, param));
}
