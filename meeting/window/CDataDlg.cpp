#include "CDataDlg.h"

#include <QLabel>

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CDataDlg::IDC_MEETING_INFO, K::Static, 4, 4, 300, 200},
};

const DialogTemplate kTemplate{CDataDlg::IDD, 310, 210, "MS Shell Dlg", 9, kControls};

} // namespace

CDataDlg::CDataDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CDataDlg::~CDataDlg() = default;

bool CDataDlg::OnInitDialog()
{
    if (auto* info = GetControl<QLabel>(IDC_MEETING_INFO)) {
        info->setWordWrap(true);
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        info->setText(m_strMeetingInfoText);
    }
    return true;
}

void CDataDlg::OnSize(int, int cx, int cy)
{
    if (QWidget* info = GetDlgItem(IDC_MEETING_INFO))
        info->setGeometry(8, 8, qMax(0, cx - 16), qMax(0, cy - 16));
}

void CDataDlg::SetMeetingInfo(const std::string& meetingInfo, const std::string& speakerInfo,
                              const std::string& scheduleInfo, const std::string& meetingName)
{
    QStringList lines;
    for (const std::string* text : {&meetingName, &meetingInfo, &speakerInfo, &scheduleInfo}) {
        if (!text->empty())
            lines.push_back(QString::fromStdString(*text));
    }
    m_strMeetingInfoText = lines.join(QLatin1Char('\n'));
    if (auto* info = GetControl<QLabel>(IDC_MEETING_INFO))
        info->setText(m_strMeetingInfoText);
}

void CDataDlg::CallWhiteboard(const std::string& name, const AMFVariant&)
{
    m_strLastWhiteboardCall = name;
}

void CDataDlg::SetQuestionList(const AMFVariant&) {}
void CDataDlg::AddQuestion(const AMFVariant&) {}
void CDataDlg::AddAnswer(const AMFVariant&, const AMFVariant&) {}
void CDataDlg::AddFileToList(const AMFVariant&) {}
void CDataDlg::SetVoteGrid(const AMFVariant&) {}
void CDataDlg::ShowVote(const AMFVariant&) {}
void CDataDlg::SetMeetingRecords(const AMFVariant&) {}
void CDataDlg::SetWhiteboardTabTitle(const QString&) {}
void CDataDlg::OnLocalShareStopped() {}
