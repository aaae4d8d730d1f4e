// The about box: its template, its texts and that OK closes it.
#include "CAboutDlg.h"
#include "ShellDialogTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(AboutDlg, ShowsNameAndVersionAndClosesWithOk)
{
    EnsureDialogTestApplication();
    CAboutDlg dialog;
    EXPECT_EQ(dialog.TemplateId(), 100);
    // DoModal does not return until the dialog closes, so the checks are queued first and run
    // inside its event loop. The click on OK comes last, because it ends the loop the checks run
    // in.
    QTimer::singleShot(0, &dialog, [&dialog] {
        EXPECT_TRUE(dialog.GetControl<QLabel>(CAboutDlg::IDC_VERSION)->text().startsWith(QStringLiteral("Tessaly, Version ")));
        EXPECT_FALSE(dialog.GetControl<QLabel>(CAboutDlg::IDC_ICON)->pixmap().isNull());
        dialog.GetControl<QPushButton>(IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Tessaly"));
}

} // namespace
