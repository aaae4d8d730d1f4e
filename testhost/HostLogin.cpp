/*
 * Logs the shared web client in with the account named in an environment variable and waits until
 * the login shows. Success is recognised by the client's session token changing, so the old token
 * is read before the request goes out.
 */
#include "HostLogin.h"

#include "AMFVariant.h"
#include "CWebServiceClient.h"
#include "TestTimeScale.h"
#include "WebServiceCalls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr char kVariable[] = "TESSALY_TESTHOST_LOGIN";
// The web client's own time-out is 10 s; a refused login never brings a token.
constexpr int kLoginLimitMs = 10000;

} // namespace

bool LogInFromEnvironment(QString* error)
{
    const QString value = qEnvironmentVariable(kVariable).trimmed();
    if (value.isEmpty())
        return true;
    // The fields are split at white space, so none of them can contain a blank.
    const QStringList parts = value.split(QRegularExpression(QStringLiteral("\\s+")));
    if (parts.size() != 3 || !parts[0].startsWith(QLatin1String("http://"))) {
        *error = QLatin1String(kVariable) + QStringLiteral(" is not \"<web base> <user> <password>\"");
        return false;
    }
    CWebServiceClient* client = CWebServiceClient::GetInstance();
    const std::string before = client->SessionToken();
    AMFVariant param = AMFVariant::MakeArray();
    for (const QString& argument : {parts[1], parts[2], QStringLiteral("www")})
        param.PushToArray(AMFVariant(argument.toStdString()));
    CallWebServiceArray(*client, parts[0].toStdString(), 0, "LoginMeeting", "UserLogin", param);
    // Only a login that took opens a session: its token replaces the one before.
    QDeadlineTimer deadline(TestTimeScale::Ms(kLoginLimitMs));
    for (;;) {
        // The token is looked at before the deadline, so one that arrived during the last wait
        // still counts.
        const std::string token = client->SessionToken();
        if (!token.empty() && token != before)
            return true;
        if (deadline.hasExpired()) {
            *error = QStringLiteral("the web login of ") + parts[1] + QStringLiteral(" at ") + parts[0]
                + QStringLiteral(" was refused or never answered");
            return false;
        }
        // Runs the event loop so that the client's answer can be handled while this function
        // blocks; the short sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}
