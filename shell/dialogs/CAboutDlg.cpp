/*
 * Lays out the about box from a static template and completes it at opening time. OnInitDialog
 * fills in what the template cannot hold, the version text and the picture, then ties OK to
 * accept.
 */
#include "CAboutDlg.h"

#include "SkinKit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <array>

namespace {

constexpr std::array kControls = {
    DialogControl{CAboutDlg::IDC_ICON, DialogControlKind::Picture, 11, 17, 20, 20},
    DialogControl{CAboutDlg::IDC_VERSION, DialogControlKind::Static, 40, 10, 119, 8, ""},
    DialogControl{CAboutDlg::IDC_COPYRIGHT, DialogControlKind::Static, 40, 25, 119, 8, "Copyright (C) 2026"},
    DialogControl{IDOK, DialogControlKind::PushButton, 178, 7, 50, 16, "OK", DCS_DEFAULT},
};

const DialogTemplate kTemplate{CAboutDlg::IDD, 235, 55, "MS Shell Dlg", 8, kControls, "About Tessaly"};

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

QString CAboutDlg::VersionText()
{
    // TESSALY_VERSION has to expand to a string literal, because QStringLiteral builds its data at
    // compile time.
    return QStringLiteral("Tessaly, Version %1").arg(QStringLiteral(TESSALY_VERSION));
}

bool CAboutDlg::OnInitDialog()
{
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    GetControl<QLabel>(IDC_VERSION)->setText(VersionText());
    auto* icon = GetControl<QLabel>(IDC_ICON);
    // Without an application icon the style's information icon stands in, so the picture label is
    // not left blank.
    const QIcon picture = QApplication::windowIcon().isNull()
                              ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)
                              : QApplication::windowIcon();
    icon->setPixmap(picture.pixmap(icon->size()));
    connect(GetControl<QPushButton>(IDOK), &QPushButton::clicked, this, &CDialogBase::accept);
    GetDlgItem(IDOK)->setFocus();
    return true;
}
