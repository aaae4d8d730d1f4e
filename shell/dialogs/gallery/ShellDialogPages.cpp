// Gallery pages of the shell's dialogs: login, meeting list, network settings, about box.
#include "CAboutDlg.h"
#include "CLoginMeetingDlg.h"
#include "CMeetListDlg.h"
#include "CNetworkSettingDlg.h"
#include "GalleryChecks.h"
#include "GalleryRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

// One dialog gives both shots, so the second keeps the state of the first and adds the clicks and
// texts between them.
GALLERY_PAGE("dialog-login")
{
    CLoginMeetingDlg dialog;
    dialog.Create(nullptr, false);
    dialog.setGeometry(0, 0, 355, 240);
    // The first view shows the upper part of the form only; the rest lies below the window.
    dialog.setProperty(GalleryChecks::kShowsPartOfForm, true);
    context.Shot(QStringLiteral("first"), dialog);
    // The mark holds for the first shot only; the second is taken with the taller window.
    dialog.setProperty(GalleryChecks::kShowsPartOfForm, false);
    dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_PLATFORM_USER)->click();
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_COMPANYID)->setText(QStringLiteral("www"));
    dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_PROXY)->click();
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PROXYIP)->setText(QStringLiteral("10.0.0.8"));
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PROXYPORT)->setText(QStringLiteral("3128"));
    // The network button is not pressed here, so the page sets the grown height itself: 240 + 256
    // = 496.
    dialog.setGeometry(0, 0, 355, 240 + 256);
    context.Shot(QStringLiteral("network"), dialog);
}

// The reply is built by hand with the keys MeetingGrid::ReadRow looks up, so the rows need no
// server.
GALLERY_PAGE("dialog-meetlist")
{
    CMeetListDlg dialog;
    dialog.Create(nullptr, false);
    AMFVariant grid = AMFVariant::MakeObject();
    const QStringList names = {context.Text(QStringLiteral("Demo meeting"), QStringLiteral("演示会议")),
                               context.Text(QStringLiteral("Weekly review"), QStringLiteral("周例会"))};
    for (int n = 0; n < names.size(); ++n) {
        // A reference into grid: the columns set below land in the reply itself, not in a copy.
        AMFVariant& row = grid["rows"]["__index__value__" + std::to_string(n)];
        row["__index__value__0"] = 1001 + n;
        row["__index__value__1"] = 1001 + n;
        row["__index__value__3"] = names[n].toStdString();
        // ReadRow adds columns 15 and 16, so the first row counts 3 users and the second 4.
        row["__index__value__15"] = 2 + n;
        row["__index__value__16"] = 1;
    }
    dialog.FillList(grid);
    dialog.GetDlgItem(CMeetListDlg::IDC_REFRESH)->setEnabled(true);
    context.Shot(QStringLiteral("rows"), dialog);
}

GALLERY_PAGE("dialog-network")
{
    CNetworkSettingDlg dialog;
    // Set before Create, as no control is filled by hand afterwards: the first shot shows what the
    // dialog took from these members.
    dialog.m_nNetType = 1;
    dialog.m_strProxyIP = "10.0.0.8";
    dialog.m_strProxyPort = "3128";
    dialog.m_strUserName = "alice";
    dialog.m_strPassword = "secret";
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("http"), dialog);
    dialog.GetControl<QComboBox>(CNetworkSettingDlg::IDC_NETTYPE)->setCurrentIndex(0);
    context.Shot(QStringLiteral("none"), dialog);
}

GALLERY_PAGE("dialog-about")
{
    CAboutDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("about"), dialog);
}
