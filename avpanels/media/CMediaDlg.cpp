/*
 * Builds the small media panel and turns clicks and slider moves into signals for its owner. The
 * handlers ask m_state what a step means before they emit, and ShowState then copies the resulting
 * state to the buttons. Reports come the other way through SetDuration and SetPosition, and a
 * position that reaches the length goes through the same OnStop as the button. The timer runs from
 * an accepted file until a stop or a refusal, and each tick only asks the owner for a new report.
 */
#include "CMediaDlg.h"

#include "CMeetingApp.h"
#include "LanguageTexts.h"
#include "MediaFileTypes.h"
#include "MediaTimeText.h"
#include "MessageBox.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <array>

namespace {

using K = DialogControlKind;
using MD = CMediaDlg;

// Play and Stop start disabled, which agrees with the idle state that ShowState applies at the end
// of OnInitDialog.
constexpr std::array kMediaControls = {
    DialogControl{MD::IDC_PROGRESS, K::Slider, 38, 3, 156, 15},
    DialogControl{MD::IDC_NOW_TIME, K::Static, 1, 8, 36, 8},
    DialogControl{MD::IDC_END_TIME, K::Static, 196, 7, 37, 8},
    DialogControl{MD::IDC_OPEN, K::PushButton, 79, 28, 14, 14},
    DialogControl{MD::IDC_PLAY, K::PushButton, 102, 28, 13, 14, "", DCS_DISABLED},
    DialogControl{MD::IDC_STOP, K::PushButton, 124, 28, 13, 14, "", DCS_DISABLED},
};

const DialogTemplate kMediaTemplate{MD::IDD, 233, 42, "宋体", 9, kMediaControls};

// Pairs a control with the name that the rows in RecalcLayout use for it, so a renamed entry must
// be changed in both places.
struct LayoutWidget
{
    const char* name;
    int id;
};

constexpr LayoutWidget kLayoutWidgets[] = {
    {"NowTime", MD::IDC_NOW_TIME}, {"ProgressSlider", MD::IDC_PROGRESS}, {"EndTime", MD::IDC_END_TIME},
    {"OpenBtn", MD::IDC_OPEN},     {"PlayBtn", MD::IDC_PLAY},            {"StopBtn", MD::IDC_STOP},
};

QString ChooseMediaFile(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::homePath());
    dialog.setNameFilters(MediaFileTypes::NameFilters());
    // A cancelled dialog gives an empty string, which OnOpen takes as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

} // namespace

CMediaDlg::CMediaDlg(QWidget* parent) : CDialogBase(kMediaTemplate, parent), m_chooseFile(&ChooseMediaFile) {}

bool CMediaDlg::OnInitDialog()
{
    ApplyLanguage();
    dsSkinWindow(this, SKIN_DIALOG, QStringLiteral("dialogsheet"), 1);
    dsSkinWindow(GetDlgItem(IDC_PROGRESS), SKIN_SLIDER, QStringLiteral("sliderVolume"), 1);
    const struct
    {
        int id;
        const char* image;
    } buttons[] = {{IDC_OPEN, "button.Open_icon_01"}, {IDC_PLAY, "button.Pause_icon_01"},
                   {IDC_STOP, "button.Stop_icon_01"}};
    for (const auto& button : buttons) {
        dsSkinWindow(GetDlgItem(button.id), SKIN_BUTTON, QStringLiteral("image.button"), 1);
        dsSetDrawItemValue(GetDlgItem(button.id), QStringLiteral("button.image"), QString::fromLatin1(button.image));
    }
    GetControl<QLabel>(IDC_NOW_TIME)->setText(MediaTimeText::Format(0));
    GetControl<QLabel>(IDC_END_TIME)->setText(MediaTimeText::Format(0));
    auto* slider = GetControl<QAbstractSlider>(IDC_PROGRESS);
    // With a range of 0 to 0 the slider has nowhere to go until SetDuration brings a length.
    slider->setRange(0, 0);
    // valueChanged is left unconnected: SetPosition calls setValue for its reports, and while
    // playing those changes would come back as seeks.
    connect(slider, &QAbstractSlider::sliderMoved, this, [this](int position) { OnSliderMoved(position); });
    // Qt emits actionTriggered once sliderPosition has moved but before value follows, so a page
    // step of 10 from 65 reads 75 here. Value then takes sliderPosition, so a setValue(0) made by
    // OnSliderMoved survives the step. Drags are left out because sliderMoved reports them.
    connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider](int action) {
        // A page or arrow step: the position it is going to.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            OnSliderMoved(slider->sliderPosition());
    });
    connect(GetControl<QAbstractButton>(IDC_OPEN), &QAbstractButton::clicked, this, [this] { OnOpen(); });
    connect(GetControl<QAbstractButton>(IDC_PLAY), &QAbstractButton::clicked, this, [this] { OnPlay(); });
    connect(GetControl<QAbstractButton>(IDC_STOP), &QAbstractButton::clicked, this, [this] { OnStop(); });
    ShowState();
    RecalcLayout();
    return true;
}

void CMediaDlg::ApplyLanguage()
{
    setWindowTitle(g_Caption_MeetingDlg_ShareMedia);
}

void CMediaDlg::RecalcLayout()
{
    // Emptying both first lets the method run again without piling the same widgets and rows on
    // the earlier ones.
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    for (const LayoutWidget& widget : kLayoutWidgets)
        m_Layout.AddWidget(widget.name, GetDlgItem(widget.id));
    // The time columns are measured with 00:00:00, as Format gives its texts this same shape.
    const QString zero = MediaTimeText::Format(0);
    const int nowWidth = CMeetingApp::GetTextWidth(GetDlgItem(IDC_NOW_TIME), zero, true);
    const int endWidth = CMeetingApp::GetTextWidth(GetDlgItem(IDC_END_TIME), zero, true);
    m_LayoutTable.AddRow("EvaLayout, 4,2, 8, 8");
    m_LayoutTable.AddRow(
        QString::asprintf("zzz,%d,X,%d,%d,%d,X,%d", nowWidth, 16, 16, 16, endWidth).toStdString().c_str());
    m_LayoutTable.AddRow("25,-,-,-,-,-,-,-,");
    m_LayoutTable.AddRow("X,NowTime,ProgressSlider,-,-,-,-,EndTime,");
    m_LayoutTable.AddRow("X,,,OpenBtn,PlayBtn,StopBtn,,,");
    m_Layout.SetLayout(m_LayoutTable);
    m_Layout.DoLayout(width(), height());
}

// m_bPlaying is a copy of the state, so a change to m_state needs this call after it, or the flag
// and the buttons fall behind.
void CMediaDlg::ShowState()
{
    const MediaPanel::View view = m_state.View();
    GetDlgItem(IDC_PLAY)->setEnabled(view.playEnabled);
    GetDlgItem(IDC_STOP)->setEnabled(view.stopEnabled);
    dsSetDrawItemValue(GetDlgItem(IDC_PLAY), QStringLiteral("button.image"), QString::fromLatin1(view.playImage));
    m_bPlaying = m_state.Playing();
}

void CMediaDlg::OnOpen()
{
    const QString path = m_chooseFile ? m_chooseFile(this) : QString();
    // A cancelled choice leaves before m_state is touched, so a share already running goes on.
    if (path.isEmpty())
        return;
    const bool accepted = MediaFileTypes::IsAccepted(path);
    // Open keeps the old state when the type is refused, so only the message appears and a running
    // or paused share is not disturbed.
    if (m_state.Open(accepted) != MediaPanel::Call::Start) {
        MessageBox(this, g_MRC_Media_alert, g_Caption_MeetingDlg_Prompt);
        return;
    }
    // The timer starts before the signal: if the owner calls ShareRefused from inside the emit,
    // its KillTimer must find the timer already set, or an idle panel would go on polling.
    SetTimer(kPollTimer, 1000);
    ShowState();
    // Last: the owner may answer with ShareRefused at once.
    m_sigStartShare.Emit(path);
}

void CMediaDlg::ShareRefused(const QString& path)
{
    m_state.Refused();
    KillTimer(kPollTimer);
    // Resets both labels, the slider and m_nDuration, while OnStop keeps the position text. No
    // stop signal goes out, since the owner never started this file.
    SetDuration(0);
    ShowState();
    MessageBox(this, g_strMediaCannotPlay.arg(QFileInfo(path).fileName()), g_Caption_MeetingDlg_Prompt);
}

void CMediaDlg::OnPlay()
{
    switch (m_state.TogglePlay()) {
    case MediaPanel::Call::Pause:
        m_sigPauseShare.Emit();
        break;
    case MediaPanel::Call::Resume:
        m_sigResumeShare.Emit();
        break;
    default:
        break;
    }
    ShowState();
}

void CMediaDlg::OnStop()
{
    // m_nDuration stays set after a stop, so a late end report leads here again, and this check
    // keeps it from emitting a second stop.
    if (m_state.Stop() != MediaPanel::Call::Stop)
        return;
    m_sigStopShare.Emit();
    // The position label keeps its text; the end label and the slider reset.
    GetControl<QLabel>(IDC_END_TIME)->setText(MediaTimeText::Format(0));
    GetControl<QAbstractSlider>(IDC_PROGRESS)->setValue(0);
    KillTimer(kPollTimer);
    ShowState();
}

void CMediaDlg::OnSliderMoved(int position)
{
    int after = 0;
    if (m_state.SliderMoved(position, &after) == MediaPanel::Call::Seek) {
        m_sigSeekShare.Emit(position);
        return;
    }
    // Reached while idle or paused, where after is 0, so the handle jumps back to the start.
    GetControl<QAbstractSlider>(IDC_PROGRESS)->setValue(after);
}

void CMediaDlg::SetDuration(int seconds)
{
    // Keeps the value as given, even a negative one: -5 makes the range 0 to 0 and the end label
    // 00:00:00, and the test for more than 0 in SetPosition then never sees an end.
    m_nDuration = seconds;
    auto* slider = GetControl<QAbstractSlider>(IDC_PROGRESS);
    if (!slider)
        return;
    slider->setRange(0, seconds < 0 ? 0 : seconds);
    GetControl<QLabel>(IDC_END_TIME)->setText(MediaTimeText::Format(seconds));
    slider->setValue(0);
    GetControl<QLabel>(IDC_NOW_TIME)->setText(MediaTimeText::Format(0));
}

void CMediaDlg::SetPosition(int seconds)
{
    auto* slider = GetControl<QAbstractSlider>(IDC_PROGRESS);
    if (!slider)
        return;
    // Qt limits the value to the slider's range, so the length should be set first: with a range
    // of 0 to 0 the handle stays at 0 while the label still shows the time.
    slider->setValue(seconds);
    GetControl<QLabel>(IDC_NOW_TIME)->setText(MediaTimeText::Format(seconds));
    // The media client reports the whole length only at the file's end: the
    // share is over, and the panel stops as its Stop button does.
    if (m_nDuration > 0 && seconds >= m_nDuration)
        OnStop();
}

void CMediaDlg::OnCancel()
{
    // The system close: the owner hides the panel; the window and the share stay.
    m_sigClosed.Emit();
}

void CMediaDlg::OnTimer(int id)
{
    if (id == kPollTimer)
        m_sigPollShare.Emit();
}
