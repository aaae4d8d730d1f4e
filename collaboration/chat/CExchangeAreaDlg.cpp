#include "CExchangeAreaDlg.h"

#include <QTextEdit>

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CExchangeAreaDlg::IDC_PUBLIC_PANE, K::Edit, 0, 0, 180, 120, "", DCS_MULTILINE | DCS_READONLY},
};

const DialogTemplate kTemplate{CExchangeAreaDlg::IDD, 180, 120, "MS Shell Dlg", 9, kControls};

} // namespace

CExchangeAreaDlg::CExchangeAreaDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CExchangeAreaDlg::~CExchangeAreaDlg() = default;

bool CExchangeAreaDlg::OnInitDialog()
{
    for (const QString& line : m_notices)
        PublicPane()->append(line);
    return true;
}

void CExchangeAreaDlg::OnSize(int, int cx, int cy)
{
    if (QTextEdit* pane = PublicPane())
        pane->setGeometry(0, 0, cx, cy);
}

QTextEdit* CExchangeAreaDlg::PublicPane() const
{
    return GetControl<QTextEdit>(IDC_PUBLIC_PANE);
}

void CExchangeAreaDlg::ShowNotice(const QString&, const QString& text)
{
    m_notices.push_back(text);
    if (QTextEdit* pane = PublicPane())
        pane->append(text);
}
