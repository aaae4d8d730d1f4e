/*
 * Decides whether a press dials, hangs up or is refused, and keeps the dialled number so that the
 * hang-up names the same one.
 */
#include "PhoneCall.h"

QString PhoneCall::DialledNumber(const QString& number)
{
    // Drops one leading zero only: "0123" becomes "27452123" and "00123" becomes "274520123".
    const QString local = number.startsWith(QLatin1Char('0')) ? number.mid(1) : number;
    return QString::fromLatin1(kPrefix) + local;
}

PhoneCall::Press PhoneCall::OnCallButton(const QString& number, const QString& nickname)
{
    Press press;
    if (m_bInCall) {
        press.kind = Press::HangUp;
        press.dialled = m_strDialled;
    } else {
        // The default kind is Refused, so returning here leaves both flag and number untouched.
        if (number.isEmpty())
            return press;
        press.kind = Press::Call;
        const QString name = nickname.trimmed();
        press.nickname = name.isEmpty() ? number : name;
        press.nicknameFromNumber = name.isEmpty();
        m_strDialled = DialledNumber(number);
        press.dialled = m_strDialled;
    }
    m_bInCall = !m_bInCall;
    return press;
}

void PhoneCall::SetCallState(int state)
{
    if (state == 2)
        m_bInCall = false;
    else if ((state == 1 || state == 3) && !m_strDialled.isEmpty())
        m_bInCall = true;
}
