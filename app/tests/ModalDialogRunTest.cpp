// The sign-in path as Qt sees it: the login dialog hides while the meeting
// list runs, and only later, when the version check has answered, ends with
// OK. Its modal run must give that OK, not the 0 of a loop that ended when
// the dialog hid.

#include "ModalDialogRun.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QApplication* App()
{
    static int argc = 1;
    static char name[] = "tessaly_startup_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

constexpr int kOk = 1;
constexpr int kCancel = 2;

// What the login dialog does once the server accepted the password: hide,
// run the list, then end with `end` at once (the list was cancelled) or
// after a while (the version check's reply).
void SignIn(QDialog& login, int listResult, int end, bool later)
{
    login.hide();
    QDialog list;
    QTimer::singleShot(20, &list, [&list, listResult] { list.done(listResult); });
    list.exec();
    if (!later) {
        login.done(end);
        return;
    }
    QTimer::singleShot(100, &login, [&login, end] { login.done(end); });
}

TEST(ModalDialogRunTest, AHiddenDialogRunsUntilItEnds)
{
    App();
    struct Case {
        const char* name;
        int listResult;
        int end;
        bool later;
    };
    const Case cases[] = {
        {"Join, then the version check's OK", kOk, kOk, true},
        {"the list closed: cancelled at once", kCancel, kCancel, false},
        {"a visible dialog's OK", kOk, kOk, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog login;
        QTimer::singleShot(20, &login, [&login, &c] { SignIn(login, c.listResult, c.end, c.later); });
        EXPECT_EQ(ModalDialogRun::RunToItsEnd(login, [&login] { return login.exec(); }), c.end);
    }
}

} // namespace
