#pragma once
// The request builders the application object offers every window: each makes
// a request record, stores the base address of its server and queues the
// request on the web-service client. Replies come back to the notify window
// as WM_WEBSERVICE_REPLY, whose handler reads the record's `id`.

#include "AMFVariant.h"

#include <memory>
#include <string>

class CWebServiceClient;

// The request record: an array value with the members id, serviceName,
// methodName and a copy of param.
std::unique_ptr<AMFVariant> MakeWebServiceRequest(int id, const std::string& serviceName,
                                                  const std::string& methodName, const AMFVariant& param);

// webBaseUrl is the web server's "http://host[:port]" (UTF-8); the gateway
// path "/amfphp/json.php" is added here. One parameter, sent as field 0.
void CallWebService(CWebServiceClient& client, const std::string& webBaseUrl, int id,
                    const std::string& serviceName, const std::string& methodName, const AMFVariant& param);

// param is an array whose elements are the method's arguments, sent as the
// fields 0, 1, ...
void CallWebServiceArray(CWebServiceClient& client, const std::string& webBaseUrl, int id,
                         const std::string& serviceName, const std::string& methodName, const AMFVariant& param);

// For the document and file methods that the document-conversion server
// answers: docServerAddr is that server's address.
void CallWebServiceBase2(CWebServiceClient& client, const std::string& docServerAddr, int id,
                         const std::string& serviceName, const std::string& methodName, const AMFVariant& param);
