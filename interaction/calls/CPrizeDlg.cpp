#include "CPrizeDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

constexpr std::array kControls = {
    DialogControl{CPrizeDlg::IDC_RESULT, DialogControlKind::Static, 14, 14, 232, 40, ""},
    DialogControl{CPrizeDlg::IDC_CLOSE, DialogControlKind::PushButton, 105, 64, 50, 14, ""},
};

const DialogTemplate kTemplate{CPrizeDlg::IDD, 260, 88, "MS Shell Dlg", 8, kControls, ""};

} // namespace

CPrizeDlg::CPrizeDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CPrizeDlg::~CPrizeDlg() = default;

bool CPrizeDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    GetControl<QLabel>(IDC_RESULT)->setWordWrap(true);
    GetControl<QLabel>(IDC_RESULT)->setAlignment(Qt::AlignCenter);
    connect(GetControl<QPushButton>(IDC_CLOSE), &QPushButton::clicked, this, &QWidget::hide);
    ApplyLanguage();
    ShowResult(m_strResult);
    return true;
}

void CPrizeDlg::ApplyLanguage()
{
    if (!GetDlgItem(IDC_RESULT))
        return;
    setWindowTitle(g_Prize_label_Title);
    GetControl<QPushButton>(IDC_CLOSE)->setText(g_SSM_label_close);
}

void CPrizeDlg::SetDrawHost(bool host)
{
    m_bDrawHost = host;
}

void CPrizeDlg::ShowResult(const QString& text)
{
    m_strResult = text;
    if (auto* result = qobject_cast<QLabel*>(GetDlgItem(IDC_RESULT)))
        result->setText(text);
}
