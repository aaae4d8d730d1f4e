#pragma once
// The window's look on the user's command: the video panel full screen on
// another monitor and back (wiring row 21), and the language of every text
// while the meeting runs (row 22).

#include "CSignalReceiver.h"

#include <QRect>
#include <QString>

class CMeetingMainDlg;

// Takes the top bar's signals itself (a CSignalReceiver).
class DisplayController : public CSignalReceiver
{
public:
    explicit DisplayController(CMeetingMainDlg& window);

    // On: the video panel leaves the window as a captioned, resizable window
    // on the monitor LiveMeetingRules::FullScreenMonitor picks (the window's
    // own when it is the only one); off: it goes back into the window's layout.
    void ToggleFullScreen(bool full);
    // Loads the locale's texts and has each open window read them again, in
    // a fixed order; the top bar marks the new locale once all ran.
    void ChangeLanguage(const QString& locale);

private:
    CMeetingMainDlg& m_window;
    // The panel's place in the window while it is on its own.
    QRect m_rcPanelInWindow;
};
