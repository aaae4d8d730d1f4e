// The library's entry. With IMeeting.cpp this is all that leaves
// libCalvex.so; everything else is hidden.

#include "CMeetingDlg.h"

#include <QApplication>

namespace {

QString FromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

extern "C" IMeeting* CreateMeeting(messenger::CRtmpClient* client, const wchar_t* url, const wchar_t* param)
{
    // A window needs the host's application object and a client to start.
    if (!client || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // Never freed: the messenger may ask GetResult after WM_MEETING_CLOSED.
    auto* dialog = new CMeetingDlg(client, FromWide(url), FromWide(param));
    return dialog;
}
