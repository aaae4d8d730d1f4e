#include "CTopDlg.h"

#include "SkinKit.h"

#include <QAbstractButton>

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CTopDlg::IDC_CLOSE_SYS, K::PushButton, 830, 3, 16, 14, "X"},
};

const DialogTemplate kTemplate{CTopDlg::IDD, 851, 20, "MS Shell Dlg", 9, kControls};

} // namespace

CTopDlg::CTopDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CTopDlg::~CTopDlg() = default;

bool CTopDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("faketoolbar"), 1);
    if (auto* close = GetControl<QAbstractButton>(IDC_CLOSE_SYS)) {
        dsSkinWindow(close, 103, QStringLiteral("general.image.button"), 1);
        dsSetDrawItemValue(close, QStringLiteral("button.image"), QStringLiteral("#stardard.sysclose.button"));
        connect(close, &QAbstractButton::clicked, this, [this] { m_sigExit.Emit(); });
    }
    return true;
}

void CTopDlg::OnSize(int, int cx, int cy)
{
    // The close button sits at the right end until the bar's own layout exists.
    if (QWidget* close = GetDlgItem(IDC_CLOSE_SYS))
        close->setGeometry(cx - cy, 0, cy, cy);
}

void CTopDlg::EnableTools(bool enable)
{
    m_bToolsEnabled = enable;
}

void CTopDlg::SetMediaDuration(int64_t length)
{
    m_nMediaDuration = length;
}

void CTopDlg::SetMediaPosition(int64_t position)
{
    m_nMediaPosition = position;
}
