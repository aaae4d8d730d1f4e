#pragma once

#include "WebServiceMethods.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The JSON gateway "/amfphp/json.php/Service.Method": finds the method in its
// table, parses the body into arguments and runs it. Only the methods the
// client calls exist; anything else is an unknown method.
class WebServiceGateway {
public:
    WebServiceGateway(ServerDatabase& database, const ServerOptions& options);

    using Answer = std::function<void(const MethodResult&)>;

    // `call` is the path piece "Service.Method".
    // `peerAddress` names the caller in the log of refusals. `answer` gets
    // the result once: most methods answer before Call returns; a password
    // check answers later, from the event loop, when its key is derived.
    void Call(const QString& call, const QByteArray& body, qint64 sessionAccount, const QByteArray& sessionToken,
        const QString& peerAddress, Answer answer);
    // The reply body of a result: its JSON text, or the error text.
    static QByteArray ReplyBody(const MethodResult& result);

private:
    WebServiceMethods m_methods;
};
