/*
 * Shows the meeting's details as up to three text blocks inside one scroll container that fills
 * the page. SetMeetingInfo keeps the texts and, once OnInitDialog has made the container, builds
 * each block the first time and updates its lines on later calls. ApplyLanguage relies on the kept
 * texts to run the same path again. The dialog owns container and blocks alike.
 */
#include "CMeetingInforDlg.h"

#include "CQAWnd.h"
#include "CQAWndDlg.h"
#include "LanguageTexts.h"
#include "RcPngPicture.h"
#include "SkinKit.h"

namespace {

const DialogTemplate kMeetingInforDlgTemplate{CMeetingInforDlg::IDD, 396, 277, "MS Shell Dlg", 9,
                                              std::span<const DialogControl>()};

// The block heights in SetMeetingInfo are multiples of this: 60 for three lines, 40 for two. A
// block given another line needs 20 more.
constexpr int kLineHeight = 20;

QString ThemeLine(const std::string& meetingName)
{
    // Both values are filled in by one arg call, so a meeting name containing "%1" is shown as it
    // is and not taken for a placeholder.
    return QStringLiteral("%1 : %2").arg(g_CM_label_theme, QString::fromStdString(meetingName));
}

QAWndItem Line(int index, const QImage* picture, int bold, const QString& text)
{
    QAWndItem item;
    item.index = index;
    item.picture = picture;
    item.bold = bold;
    item.text = text;
    return item;
}

QAWndItem TextUpdate(int index, const QString& text)
{
    QAWndItem item;
    item.index = index;
    item.text = text;
    // The mask marks the text as the only part carried; picture and bold are not set here, so
    // widening the mask would require filling them in too.
    item.updateMask = QAWndItem::kUpdateText;
    return item;
}

} // namespace

CMeetingInforDlg::CMeetingInforDlg(QWidget* parent) : CDialogBase(kMeetingInforDlgTemplate, parent) {}

CMeetingInforDlg::~CMeetingInforDlg()
{
    // The blocks are children of the container's window: they go first.
    m_pInfoWnd.reset();
    m_pSpeakerWnd.reset();
    m_pAgendaWnd.reset();
}

bool CMeetingInforDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    m_pContainer = std::make_unique<CQAWndDlg>(this);
    m_pContainer->Create(this);
    if (m_pContainer) {
        for (int i = 0; i < 4; ++i)
            m_pictures[static_cast<size_t>(i)] = RcPngPicture::Load(kBackgroundPicture + i);
    }
    RecalcLayout();
    return true;
}

// Maps four consecutive IDs to the array, so kBackgroundPicture + 2 yields m_pictures[2]. An ID
// outside that range yields a shared empty image, which keeps the returned reference valid in
// every case.
const QImage& CMeetingInforDlg::Picture(int id) const
{
    static const QImage none;
    const int i = id - kBackgroundPicture;
    return i >= 0 && i < 4 ? m_pictures[static_cast<size_t>(i)] : none;
}

// Starts from nothing on each call, since rows and widgets would otherwise pile up with every
// resize. The name given to AddWidget must match the cell name in the last row. A resize before
// the container exists lays out no widget.
void CMeetingInforDlg::RecalcLayout()
{
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    if (m_pContainer)
        m_Layout.AddWidget("MeetingInforDlg", m_pContainer.get());
    m_Eva.AddRow(" EvaLayout, 4, 4, 2, 2");
    m_Eva.AddRow(" zzz,X");
    m_Eva.AddRow(" X,MeetingInforDlg,");
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
}

void CMeetingInforDlg::OnSize(int, int, int)
{
    RecalcLayout();
}

// Needs the container, which SetMeetingInfo checks beforehand. The container receives only a raw
// pointer; the caller must keep the returned owner for as long as the block is to be shown.
std::unique_ptr<CQAWnd> CMeetingInforDlg::CreateBlock(int height)
{
    auto block = std::make_unique<CQAWnd>();
    block->SetHeight(height);
    block->SetBackgroundImages(&Picture(kBackgroundPicture), nullptr);
    block->Create(m_pContainer.get(), QRect(), kLineHeight, 1);
    block->resize(m_pContainer->ClientWidth() - 4, height);
    m_pContainer->AddWnd(block.get());
    return block;
}

void CMeetingInforDlg::SetMeetingInfo(std::string meetingInfo, std::string speakerInfo, std::string scheduleInfo,
                                      std::string meetingName)
{
    // ApplyLanguage passes these very members as arguments. Taking the parameters by value means
    // they are copied before the moves overwrite them.
    m_strMeetingInfo = std::move(meetingInfo);
    m_strSpeakerInfo = std::move(speakerInfo);
    m_strScheduleInfo = std::move(scheduleInfo);
    m_strMeetingName = std::move(meetingName);
    if (!m_pContainer)
        return;
    const QString theme = ThemeLine(m_strMeetingName);
    if (!m_pInfoWnd) {
        m_pInfoWnd = CreateBlock(60);
        m_pInfoWnd->AddItem(Line(0, &Picture(kInfoPicture), 1, g_CM_label_meetinginfor));
        m_pInfoWnd->AddItem(Line(1, nullptr, 1, theme));
        m_pInfoWnd->AddItem(Line(2, nullptr, 0, QString::fromStdString(m_strMeetingInfo)));
    } else {
        m_pInfoWnd->UpdateItem(TextUpdate(0, g_CM_label_meetinginfor));
        m_pInfoWnd->UpdateItem(TextUpdate(1, theme));
    }
    if (!m_pSpeakerWnd) {
        m_pSpeakerWnd = CreateBlock(40);
        m_pSpeakerWnd->AddItem(Line(0, &Picture(kSpeakerPicture), 1, g_CM_label_Speaker));
        m_pSpeakerWnd->AddItem(Line(1, nullptr, 0, QString::fromStdString(m_strSpeakerInfo)));
    } else {
        m_pSpeakerWnd->UpdateItem(TextUpdate(0, g_CM_label_Speaker));
    }
    if (!m_pAgendaWnd) {
        m_pAgendaWnd = CreateBlock(40);
        m_pAgendaWnd->AddItem(Line(0, &Picture(kAgendaPicture), 1, g_CM_label_agenda));
        m_pAgendaWnd->AddItem(Line(1, nullptr, 0, QString::fromStdString(m_strScheduleInfo)));
    } else {
        m_pAgendaWnd->UpdateItem(TextUpdate(0, g_CM_label_agenda));
    }
}

void CMeetingInforDlg::ApplyLanguage()
{
    // The blocks hold captions in the former language; passing the kept texts through again makes
    // the update branches read the g_CM_label texts anew.
    SetMeetingInfo(m_strMeetingInfo, m_strSpeakerInfo, m_strScheduleInfo, m_strMeetingName);
}
