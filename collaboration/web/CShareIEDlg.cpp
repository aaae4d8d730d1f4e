/*
 * Shows a shared web page under an address row, in one of two roles chosen by m_bOperate.
 * Addresses from the owner or the edit go to the browser through BrowseTo. The browser asks back
 * before it navigates, and the answer, which depends on the role, cancels the load, lets it pass,
 * or also records and publishes the address. m_strCurUrl holds the address last set by Navigate or
 * published. The controls are looked up by id each time, and a missing one is skipped.
 */
#include "CShareIEDlg.h"

#include "CExplorer_voteresult.h"
#include "LanguageTexts.h"
#include "ShareIENavigation.h"
#include "SkinKit.h"

#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;
using D = CShareIEDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_OPEN, K::PushButton, 246, 4, 50, 14},
    DialogControl{D::IDC_URL, K::Edit, 4, 4, 238, 14},
    DialogControl{D::IDC_BROWSER, K::Custom, 4, 22, 292, 174},
};

const DialogTemplate kTemplate{D::IDD, 300, 200, "MS Shell Dlg", 8, kControls};

// The address row on top, the page below it across both columns.
constexpr std::array<const char*, 4> kLayoutRows = {
    "EvaLayout, 4, 4, 2, 2",
    " zzz,X,A,",
    " 25,Url,UrlGoBtn,",
    " X,ShareIE,-,",
};

}  // namespace

CShareIEDlg::CShareIEDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {
    // Registered in the constructor so that it is in place before OnInitDialog looks the browser
    // up and connects to it.
    SetControlFactory(IDC_BROWSER, [](const DialogControl&, QWidget* owner) -> QWidget* {
        return new CExplorer_voteresult(owner);
    });
}

CShareIEDlg::~CShareIEDlg() = default;

std::span<const char* const> CShareIEDlg::LayoutRows() { return kLayoutRows; }

CExplorer_voteresult* CShareIEDlg::Browser() const { return GetControl<CExplorer_voteresult>(IDC_BROWSER); }

bool CShareIEDlg::OnInitDialog() {
    dsSkinWindow(this, 102, QStringLiteral("specialchilddialog_title"), 0);
    if (auto* open = GetControl<QPushButton>(IDC_OPEN)) {
        dsSkinWindow(open, 103, QStringLiteral("button"), 1);
        // Enter reaches Open through the edit only, once.
        open->setAutoDefault(false);
        open->setDefault(false);
        connect(open, &QPushButton::clicked, this, &CShareIEDlg::OnOpen);
    }
    if (auto* edit = GetControl<QLineEdit>(IDC_URL))
        connect(edit, &QLineEdit::returnPressed, this, &CShareIEDlg::OnOpen);
    if (CExplorer_voteresult* browser = Browser()) {
        // The slot answers through the `cancel` pointer, so it has to run inside the emit. A
        // queued call would answer too late, and the pointer might no longer be valid.
        connect(browser, &CExplorer_voteresult::BeforeNavigate2, this, &CShareIEDlg::OnBeforeNavigate2,
                Qt::DirectConnection);
        connect(browser, &CExplorer_voteresult::NewWindow3, this, &CShareIEDlg::OnNewWindow3);
    }
    ApplyLanguage();
    // m_bOperate starts false, so the address row is locked until OpenPage or SetOperateMode
    // grants control.
    ApplyOperateMode();
    RecalcLayout();
    return true;
}

void CShareIEDlg::ApplyLanguage() {
    QWidget* open = GetDlgItem(IDC_OPEN);
    if (!open)
        return;
    // The skin draws the caption if it accepts the value; the button's own text is the fallback
    // when it does not.
    if (!dsSetDrawItemValue(open, QStringLiteral("general.text"), g_RS_label_open, 1))
        if (auto* button = qobject_cast<QPushButton*>(open))
            button->setText(g_RS_label_open);
}

void CShareIEDlg::OnSize(int type, int cx, int cy) {
    CDialogBase::OnSize(type, cx, cy);
    RecalcLayout();
}

void CShareIEDlg::RecalcLayout() {
    QWidget* open = GetDlgItem(IDC_OPEN);
    QWidget* edit = GetDlgItem(IDC_URL);
    QWidget* browser = GetDlgItem(IDC_BROWSER);
    // A size event may come before the controls exist; there is nothing to arrange then.
    if (!open || !edit || !browser)
        return;
    // This runs on every resize, so the old widgets and rows are dropped first or they would pile
    // up. The names given below must match those in kLayoutRows.
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    m_Layout.AddWidget("UrlGoBtn", open);
    m_Layout.AddWidget("Url", edit);
    m_Layout.AddWidget("ShareIE", browser);
    for (const char* row : kLayoutRows)
        m_Eva.AddRow(row);
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
}

void CShareIEDlg::ApplyOperateMode() {
    if (QWidget* open = GetDlgItem(IDC_OPEN))
        open->setEnabled(m_bOperate);
    // Read-only rather than disabled, so a follower can still select and copy the address.
    if (auto* edit = GetControl<QLineEdit>(IDC_URL))
        edit->setReadOnly(!m_bOperate);
}

void CShareIEDlg::OpenPage(bool canOperate, const QString& url) {
    // The flag is set before browsing, because OnBeforeNavigate2 reads it to judge the load that
    // BrowseTo starts.
    m_bOperate = canOperate;
    ApplyOperateMode();
    if (auto* edit = GetControl<QLineEdit>(IDC_URL))
        edit->setText(url);
    BrowseTo(url);
}

void CShareIEDlg::Navigate(const QString& url) {
    m_strCurUrl = url;
    BrowseTo(url);
}

// Changes the role without loading anything. Text typed into the edit but not opened is replaced
// by the current address.
void CShareIEDlg::SetOperateMode(bool canOperate) {
    m_bOperate = canOperate;
    ApplyOperateMode();
    if (auto* edit = GetControl<QLineEdit>(IDC_URL))
        edit->setText(m_strCurUrl);
}

void CShareIEDlg::OnOpen() {
    // Enter in the edit also leads here, so the disabled button alone would not keep a follower
    // from navigating.
    if (!m_bOperate)
        return;
    if (auto* edit = GetControl<QLineEdit>(IDC_URL))
        BrowseTo(edit->text());
}

void CShareIEDlg::BrowseTo(const QString& url) {
    if (CExplorer_voteresult* browser = Browser())
        browser->Navigate(url);
}

// Called while the browser waits for the answer. `*cancel` is written only to refuse; otherwise
// the caller's value stands.
void CShareIEDlg::OnBeforeNavigate2(const QString& url, int flags, bool topLevelFrame, bool* cancel) {
    switch (ShareIENavigation::Decide(m_bOperate, flags, topLevelFrame)) {
    case ShareIENavigation::NavigationAction::Cancel:
        *cancel = true;
        return;
    case ShareIENavigation::NavigationAction::Allow:
        return;
    case ShareIENavigation::NavigationAction::AllowAndPublish:
        // The load is already under way, so the address is only recorded, shown and announced.
        // Calling BrowseTo here would start it again.
        m_strCurUrl = url;
        if (auto* edit = GetControl<QLineEdit>(IDC_URL))
            edit->setText(url);
        Q_EMIT PublishAddress(url);
        return;
    }
}

void CShareIEDlg::OnNewWindow3(const QString& url, int flags) {
    // A permitted new window opens in this same browser, replacing the page; otherwise the request
    // is dropped. Nothing is published here: that is left to OnBeforeNavigate2.
    if (ShareIENavigation::OpenNewWindowInPanel(m_bOperate, flags))
        BrowseTo(url);
}
