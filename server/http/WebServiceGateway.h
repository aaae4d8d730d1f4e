#pragma once

#include "WebServiceMethods.h"

#include <QByteArray>
#include <QString>

// The JSON gateway "/amfphp/json.php/Service.Method": finds the method in its
// table, parses the body into arguments and runs it. Only the methods the
// client calls exist; anything else is an unknown method.
class WebServiceGateway {
public:
    WebServiceGateway(ServerDatabase& database, const ServerOptions& options);

    // `call` is the path piece "Service.Method".
    // `peerAddress` names the caller in the log of refusals.
    MethodResult Call(const QString& call, const QByteArray& body, qint64 sessionAccount,
        const QByteArray& sessionToken = {}, const QString& peerAddress = {});
    // The reply body of a result: its JSON text, or the error text.
    static QByteArray ReplyBody(const MethodResult& result);

private:
    WebServiceMethods m_methods;
};
