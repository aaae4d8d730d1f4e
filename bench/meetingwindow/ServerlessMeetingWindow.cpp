/*
 * Sets the process-wide message box handler and meeting address first, then creates and sizes a
 * meeting window that the caller owns.
 */
#include "ServerlessMeetingWindow.h"

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "MessageBox.h"

std::unique_ptr<CMeetingMainDlg> ServerlessMeetingWindow(QSize size)
{
    SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
    theApp.m_strMeetingAddress = QStringLiteral("ivra://127.0.0.1:1/1001/Ann/0/0/45/1/0/");
    auto window = std::make_unique<CMeetingMainDlg>();
    window->Create(nullptr, false);
    window->resize(size);
    return window;
}
