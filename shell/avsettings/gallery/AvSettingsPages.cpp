// Gallery pages of the audio and video settings window: each tab in local
// mode, the remote mode and the window without the video feature.
#include "AVPropReport.h"
#include "CMediaDevices.h"
#include "CMeetingApp.h"
#include "CSetDlg.h"
#include "GalleryRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>

namespace {

void ShowWindow(CSetDlg& dialog, bool local, const AMFVariant* report = nullptr)
{
    dialog.InitForUser(local, 7, report);
    const QSize size = CSetDlg::WindowSize(local, theApp.m_bUseVideo);
    dialog.setGeometry(0, 0, size.width(), size.height());
}

} // namespace

GALLERY_PAGE("dialog-avsettings")
{
    theApp.m_bUseVideo = true;
    CMediaDevices devices;
    AVSettingsHost host;
    CSetDlg dialog(devices, host);
    ShowWindow(dialog, true);
    context.Shot(QStringLiteral("devices"), dialog);

    dialog.TabControl()->setCurrentIndex(1);
    CSettab2Dlg& captions = dialog.CaptionPage();
    captions.GetControl<QLineEdit>(CSettab2Dlg::IDC_UP_TEXT)
        ->setText(context.Text(QStringLiteral("Weekly review"), QStringLiteral("周例会")));
    // click() rather than setChecked(), because only click() emits clicked as a user's tick does.
    captions.GetControl<QCheckBox>(CSettab2Dlg::IDC_UP_SHOW)->click();
    context.Shot(QStringLiteral("captions"), dialog);

    dialog.TabControl()->setCurrentIndex(2);
    context.Shot(QStringLiteral("transport"), dialog);

    AVPropReport report;
    report.camList = {"Test Pattern", "USB Camera"};
    // The second camera is the one in use, so a list that ignored the reported name would show the
    // wrong entry.
    report.camName = "USB Camera";
    report.AInList = {"default", "null"};
    report.AOutList = {"default", "null"};
    report.VideoSize = 4;
    report.VideoFps = 15;
    report.bandWidth = 5;
    // Kept in a named variable because ShowWindow passes its address on; it lives until the shot
    // is taken.
    const AMFVariant payload = report.ToVariant();
    ShowWindow(dialog, false, &payload);
    context.Shot(QStringLiteral("remote"), dialog);
}

GALLERY_PAGE("dialog-avsettings-audio-only")
{
    // The flag belongs to the whole process, so its value is kept here and put back after the shot
    // for the pages drawn later.
    const bool video = theApp.m_bUseVideo;
    theApp.m_bUseVideo = false;
    CMediaDevices devices;
    AVSettingsHost host;
    CSetDlg dialog(devices, host);
    ShowWindow(dialog, true);
    context.Shot(QStringLiteral("local"), dialog);
    theApp.m_bUseVideo = video;
}
