/*
 * Builds a small form from a fixed template and turns it into three result members when OK is
 * pressed. The constructor registers how the spin buttons are made. OnInitDialog then skins the
 * controls, sets their texts and pairs each spin with its edit. OnOK passes what the edits hold
 * through VideoCycleChoice before it ends the dialog, so callers read checked numbers.
 */
#include "CVidoeCycleDlg.h"

#include "CSpinButtonCtrl.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "VideoCycleChoice.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

using K = DialogControlKind;
using D = CVidoeCycleDlg;

// Each spin starts where its edit ends: the edits begin at x 14 and are 60 wide, so the spins sit
// at 74. Moving or widening an edit means moving its spin too.
constexpr std::array kControls = {
    DialogControl{D::IDC_GROUP, K::GroupBox, 7, 4, 170, 86},
    DialogControl{D::IDC_WINDOW_LABEL, K::Static, 14, 14, 156, 10},
    DialogControl{D::IDC_WINDOW_COUNT, K::Edit, 14, 26, 60, 13, "", DCS_NUMBER},
    DialogControl{D::IDC_WINDOW_SPIN, K::Custom, 74, 26, 10, 13},
    DialogControl{D::IDC_INTERVAL_LABEL, K::Static, 14, 44, 156, 10},
    DialogControl{D::IDC_INTERVAL, K::Edit, 14, 56, 60, 13, "", DCS_NUMBER},
    DialogControl{D::IDC_INTERVAL_SPIN, K::Custom, 74, 56, 10, 13},
    DialogControl{D::IDC_INCLUDE_SELF, K::CheckBox, 14, 74, 156, 12, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_OK, K::PushButton, 52, 96, 60, 15, "", DCS_DEFAULT},
    DialogControl{D::IDC_CANCEL, K::PushButton, 117, 96, 60, 15},
};

const DialogTemplate kTemplate{D::IDD, 184, 118, "MS Shell Dlg", 9, kControls};

} // namespace

CVidoeCycleDlg::CVidoeCycleDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    // Both spins are Custom in the template, so this factory decides their class. OnInitDialog
    // fetches them as CSpinButtonCtrl and uses the pointers unchecked.
    for (int id : {IDC_WINDOW_SPIN, IDC_INTERVAL_SPIN})
        SetControlFactory(id, [](const DialogControl&, QWidget* p) { return new CSpinButtonCtrl(p); });
}

CVidoeCycleDlg::~CVidoeCycleDlg() = default;

bool CVidoeCycleDlg::OnInitDialog()
{
    dsSkinWindow(this, SKIN_DIALOG, QStringLiteral("dialogsheet"), 1);
    for (int id : {IDC_OK, IDC_CANCEL})
        dsSkinWindow(GetDlgItem(id), SKIN_BUTTON, QString(), 1);
    dsSkinWindow(GetDlgItem(IDC_INCLUDE_SELF), SKIN_CHECKBOX, QStringLiteral("checkme.button"), 1);
    // Comes after the skinning because ApplyLanguage writes the button and check box captions into
    // skin draw items.
    ApplyLanguage();

    auto* windows = GetControl<CSpinButtonCtrl>(IDC_WINDOW_SPIN);
    windows->SetBuddy(GetControl<QLineEdit>(IDC_WINDOW_COUNT));
    windows->SetRange(VideoCycleChoice::kMinWindows, VideoCycleChoice::kMaxWindows);
    windows->SetPos(1);
    auto* interval = GetControl<CSpinButtonCtrl>(IDC_INTERVAL_SPIN);
    interval->SetBuddy(GetControl<QLineEdit>(IDC_INTERVAL));
    interval->SetRange(VideoCycleChoice::kMinInterval, VideoCycleChoice::kMaxInterval);
    // 10 is also the smallest interval accepted, so an untouched dialog returns 10 seconds.
    interval->SetPos(10);

    connect(GetControl<QAbstractButton>(IDC_OK), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(GetControl<QAbstractButton>(IDC_CANCEL), &QAbstractButton::clicked, this, [this] { OnCancel(); });
    return true;
}

void CVidoeCycleDlg::ApplyLanguage()
{
    if (auto* group = GetControl<QGroupBox>(IDC_GROUP))
        group->setTitle(QString());
    GetControl<QLabel>(IDC_WINDOW_LABEL)->setText(g_rotation_windowNumber);
    GetControl<QLabel>(IDC_INTERVAL_LABEL)->setText(g_rotation_time);
    setWindowTitle(g_TbM_label_VideoCycle);
    dsSetDrawItemValue(GetDlgItem(IDC_OK), QStringLiteral("general.text"), g_rotation_ok);
    dsSetDrawItemValue(GetDlgItem(IDC_CANCEL), QStringLiteral("general.text"), g_rotation_cancel);
    dsSetDrawItemValue(GetDlgItem(IDC_INCLUDE_SELF), QStringLiteral("checkme.text"), g_rotation_includeself);
}

void CVidoeCycleDlg::OnOK()
{
    // Reads the edits, not the spins, because typed text can lie outside a spin's range: 500
    // windows becomes 100, 500 seconds becomes 10.
    const VideoCycleChoice choice = VideoCycleChoice::FromTexts(
        GetControl<QLineEdit>(IDC_WINDOW_COUNT)->text(), GetControl<QLineEdit>(IDC_INTERVAL)->text(),
        GetControl<QCheckBox>(IDC_INCLUDE_SELF)->isChecked());
    m_nWindowCount = choice.windowCount;
    m_nInterval = choice.interval;
    m_bIncludeSelf = choice.includeSelf;
    EndDialog(IDOK);
}
