/*
 * Turns a connection status into an action and the texts that go with it. Decide compares the
 * status code with three known codes, and for a refusal it lets the application value choose the
 * message; any other code ends as Retry. ConnectedServerNotice supplies the notice of the success
 * case. Nothing is kept between calls.
 */
#include "ConnectStatusDecision.h"

#include "DecimalText.h"
#include "LanguageTexts.h"

#include <QStringList>

QString ConnectStatusDecision::ConnectedServerNotice(const std::string& serverAddress)
{
    const QStringList parts = QString::fromStdString(serverAddress).split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    return UiText(g_ConnectServet_Text) + parts.last() + UiText(g_ConnectServet_Server);
}

ConnectStatusDecision ConnectStatusDecision::Decide(const AMFVariant& status, const std::string& serverAddress,
                                                    bool proxyEnabled)
{
    const AMFVariant& info = status["invoke"]["parameters"][1u];
    ConnectStatusDecision decision;
    // A code that is not text becomes empty, matches none of the comparisons below and so ends as
    // Retry.
    decision.code = info["code"].Type() == VT_String ? info["code"].AsString() : std::string();
    const AMFVariant& application = info["application"];

    if (decision.code == "NetConnection.Connect.Success") {
        decision.action = Action::Connected;
        decision.notice = ConnectedServerNotice(serverAddress);
        return decision;
    }
    if (decision.code == "NetConnection.Connect.Rejected") {
        decision.action = Action::Rejected;
        decision.title = UiText(g_MRC_alert_title);
        // The number 10 and the text "10" pick the same case. Text without a leading number, such
        // as "meeting over", reads 0 and reaches the default, which shows that text itself.
        switch (ReadDecimalInt(application)) {
        case 3:
            decision.message = UiText(g_MRC_S2C_muchPeople);
            break;
        case 10:
            decision.message = UiText(g_MRC_S2C_roomLocked);
            break;
        case 12:
            decision.message = UiText(g_MRC_S2C_meetingIsEnd);
            break;
        case kRefusedBusy:
            // Given up after the retries, the nearest word is the full room's.
            decision.action = Action::Busy;
            decision.message = UiText(g_MRC_S2C_muchPeople);
            decision.waiting = UiText(g_strServerBusy);
            break;
        default:
            decision.message = QString::fromStdString(application.Type() == VT_String || application.IsNumber()
                                                          ? application.AsString()
                                                          : std::string());
            break;
        }
        // A refusal never shows an empty box.
        if (decision.message.isEmpty())
            decision.message = UiText(g_MRC_S2C_connectFail);
        return decision;
    }
    if (decision.code == "NetConnection.Connect.Failed") {
        // The message is set for both actions, because cancelling the network settings shows it
        // too.
        decision.action = proxyEnabled ? Action::AskNetworkSettings : Action::Failed;
        decision.message = UiText(g_MRC_S2C_connectFail);
        return decision;
    }
    decision.action = Action::Retry;
    decision.message = UiText(g_MRC_S2C_connectRetry);
    return decision;
}
