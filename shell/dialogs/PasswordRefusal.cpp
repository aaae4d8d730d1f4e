/*
 * Sorts a failed password check by the status in its reply, takes the named wait out of the
 * refusal's words and turns both into a sentence for the user. Read starts from Kind::Other, so a
 * success or another status leaves Text empty.
 */
#include "PasswordRefusal.h"

#include "LanguageTexts.h"

#include <QRegularExpression>

namespace {

constexpr int kTooManyRequests = 429;
constexpr int kServiceUnavailable = 503;
// A wait beyond an hour is no throttle of ours: said without a number.
constexpr int kLongestWaitSeconds = 3600;

} // namespace

PasswordRefusal PasswordRefusal::Read(const AMFVariant& reply)
{
    PasswordRefusal refusal;
    if (reply["success"].AsBool())
        return refusal;
    const int status = reply["status"].AsInt();
    if (status == kServiceUnavailable) {
        refusal.m_kind = Kind::Busy;
    } else if (status == kTooManyRequests) {
        refusal.m_kind = Kind::TooManyAttempts;
        // "... try again in 3 s"
        static const QRegularExpression wait(QStringLiteral("try again in (\\d{1,6}) s"));
        const QRegularExpressionMatch match = wait.match(QString::fromStdString(reply["refusal"].AsString()));
        // Six digits fit an int; a longer run does not match and counts as no wait.
        const int seconds = match.hasMatch() ? match.captured(1).toInt() : 0;
        // 0 or 7200 becomes 0, for which Text takes the sentence without a number.
        refusal.m_seconds = seconds > 0 && seconds <= kLongestWaitSeconds ? seconds : 0;
    }
    return refusal;
}

QString PasswordRefusal::Text() const
{
    switch (m_kind) {
    case Kind::TooManyAttempts:
        return m_seconds > 0 ? g_strTooManyAttempts.arg(m_seconds) : g_strTooManyAttemptsLater;
    case Kind::Busy:
        return g_strServerBusyTryAgain;
    case Kind::Other:
        break;
    }
    return QString();
}
