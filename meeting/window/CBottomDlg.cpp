/*
 * Runs the meeting window's bottom bar: BottomBarText forms the texts, this code measures them,
 * and the resulting rows go through CEva into m_Layout, which places the controls. The setters
 * keep their raw input (clock seconds, live state, a function for the status line) beside the
 * shown strings, so that ApplyLanguage can form the texts again by replaying that input. The same
 * fields decide what is visible: an empty clock string or a negative live state takes no room.
 * RecalcLayout brings these fields and the meeting's feature switches together, and does nothing
 * until the dialog is initialised.
 */
#include "CBottomDlg.h"

#include "CEva.h"
#include "CMeetingApp.h"
#include "CRtmpAudioDevice.h"
#include "DialogLayoutControls.h"
#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "RtmpClient.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCursor>
#include <QMenu>
#include <QProgressBar>

#include <array>

namespace {

using LayoutName = LayoutControlName;

// These positions are only a start: RecalcLayout places the controls anew from the layout rows.
// The end time begins hidden because it has no text until a clock tick brings a remaining time.
constexpr std::array kBottomDlgControls = {
    DialogControl{CBottomDlg::IDC_MEETING_NAME, DialogControlKind::PushButton, 2, 5, 120, 14, "", DCS_DISABLED},
    DialogControl{CBottomDlg::IDC_MIC, DialogControlKind::PushButton, 126, 5, 14, 14},
    DialogControl{CBottomDlg::IDC_MIC_LEVEL, DialogControlKind::Progress, 142, 9, 50, 6},
    DialogControl{CBottomDlg::IDC_SPEAKER, DialogControlKind::PushButton, 196, 5, 14, 14},
    DialogControl{CBottomDlg::IDC_VOLUME, DialogControlKind::Slider, 212, 5, 66, 14},
    DialogControl{CBottomDlg::IDC_START_TIME, DialogControlKind::PushButton, 282, 5, 90, 14, "", DCS_DISABLED},
    DialogControl{CBottomDlg::IDC_END_TIME, DialogControlKind::PushButton, 374, 5, 90, 14, "", DCS_DISABLED | DCS_HIDDEN},
    DialogControl{CBottomDlg::IDC_LIVE_STATUS, DialogControlKind::PushButton, 466, 5, 66, 14, "", DCS_DISABLED},
    DialogControl{CBottomDlg::IDC_ROOM_INFO, DialogControlKind::PushButton, 536, 5, 170, 14, "", DCS_DISABLED},
    DialogControl{CBottomDlg::IDC_TEXT_CHAT, DialogControlKind::PushButton, 710, 5, 58, 14},
};

const DialogTemplate kBottomDlgTemplate{CBottomDlg::IDD, 770, 24, "MS Shell Dlg", 9, kBottomDlgControls};

// SetLayoutControls hands the controls to m_Layout under these names, so the rows from
// BottomBarText::LayoutRows have to spell them the same way.
constexpr std::array kLayoutNames = {
    LayoutName{CBottomDlg::IDC_MEETING_NAME, "MeetingNameBtn"}, LayoutName{CBottomDlg::IDC_ROOM_INFO, "RoomInfoText"},
    LayoutName{CBottomDlg::IDC_TEXT_CHAT, "TextChatBtn"},       LayoutName{CBottomDlg::IDC_MIC_LEVEL, "ProVolume"},
    LayoutName{CBottomDlg::IDC_VOLUME, "VolSlider"},            LayoutName{CBottomDlg::IDC_MIC, "MacBtn"},
    LayoutName{CBottomDlg::IDC_SPEAKER, "VolBtn"},              LayoutName{CBottomDlg::IDC_START_TIME, "StartTime"},
    LayoutName{CBottomDlg::IDC_END_TIME, "EndTime"},            LayoutName{CBottomDlg::IDC_LIVE_STATUS, "LiveStatus"},
};

// Push buttons used as plain text fields: OnInitDialog skins them alike and disables them, so they
// take no clicks.
constexpr std::array kDefaultStyleLabels = {CBottomDlg::IDC_MEETING_NAME, CBottomDlg::IDC_ROOM_INFO, CBottomDlg::IDC_START_TIME,
                                            CBottomDlg::IDC_END_TIME, CBottomDlg::IDC_LIVE_STATUS};

// The first clock texts of each kind re-lay the bar out once per process:
// their widths are known only from then on.
bool g_bClockLaidOut = false;
// Goes with ticks that show one text only, g_bClockLaidOut with ticks that show two. Both stay set
// for a second bar in the same process; its first tick still re-lays it out, because its
// m_strClockFirst is empty then.
bool g_bStartLaidOut = false;

} // namespace

CBottomDlg::CBottomDlg(const IMeetingCore& core, QWidget* parent) : CDialogBase(kBottomDlgTemplate, parent), m_core(core) {}

CBottomDlg::~CBottomDlg() = default;

// Asked of the core on each use and not kept, so a client that comes or goes later is noticed. The
// result is null while there is no media client, and the callers test for that.
CRtmpAudioDevice* CBottomDlg::AudioDevice() const
{
    CRtmpClient* client = m_core.MediaClient();
    return client ? client->GetAudioDevice() : nullptr;
}

bool CBottomDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("faketoolbar"), 1);
    for (int id : kDefaultStyleLabels) {
        dsSkinWindow(GetDlgItem(id), 103, QString(), 1);
        GetDlgItem(id)->setEnabled(false);
    }
    dsSkinWindow(GetDlgItem(IDC_TEXT_CHAT), 103, QStringLiteral("SplitButtonInfo.Button"), 1);
    dsSetDrawItemValue(GetDlgItem(IDC_TEXT_CHAT), QStringLiteral("specialborder.image"), QStringLiteral("button.textchat"));
    dsSkinWindow(GetDlgItem(IDC_MIC_LEVEL), 105, QStringLiteral("progressdemo2"), 1);
    dsSkinWindow(GetDlgItem(IDC_VOLUME), 105, QStringLiteral("sliderVolume"), 1);
    dsSkinWindow(GetDlgItem(IDC_MIC), 103, QStringLiteral("general.image.button"), 1);
    dsSetDrawItemValue(GetDlgItem(IDC_MIC), QStringLiteral("button.image"), QStringLiteral("#button.user_state_Mic"));
    dsSkinWindow(GetDlgItem(IDC_SPEAKER), 103, QStringLiteral("general.image.button"), 1);
    dsSetDrawItemValue(GetDlgItem(IDC_SPEAKER), QStringLiteral("button.image"), QStringLiteral("#button.user_speaker"));

    if (auto* level = GetControl<QProgressBar>(IDC_MIC_LEVEL)) {
        level->setRange(0, 100);
        level->setValue(0);
        level->setTextVisible(false);
    }
    if (auto* slider = GetControl<QAbstractSlider>(IDC_VOLUME)) {
        slider->setRange(0, 100);
        // Dragging arrives through sliderMoved; key, wheel and page steps arrive through
        // actionTriggered. A setValue call on a slider that is not held down emits neither, so
        // SyncVolume does not send the device its own volume back.
        connect(slider, &QAbstractSlider::sliderMoved, this, [this](int position) { OnVolumeSlider(position); });
        // When actionTriggered is emitted, sliderPosition already holds the new place but value()
        // still the old one, hence the read of sliderPosition.
        connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider](int) {
            OnVolumeSlider(slider->sliderPosition());
        });
    }
    connect(GetControl<QAbstractButton>(IDC_MIC), &QAbstractButton::clicked, this, [this] { OnMicButton(); });
    connect(GetControl<QAbstractButton>(IDC_SPEAKER), &QAbstractButton::clicked, this, [this] { OnSpeakerButton(); });
    QAbstractButton* chat = GetControl<QAbstractButton>(IDC_TEXT_CHAT);
    // The clicked signal carries no position, so the cursor's place is mapped into the button for
    // the arrow test in OnTextChatButton.
    connect(chat, &QAbstractButton::clicked, this, [this, chat] { OnTextChatButton(chat->mapFromGlobal(QCursor::pos()).x()); });

    m_pChatMenu = new QMenu(this);
    m_pChatMenu->setObjectName(QStringLiteral("ChatMenu"));
    // The order matters: ApplyLanguage sets the captions by index, 0 for the left side and 1 for
    // the bottom. The actions stay without text until then.
    for (int command : {ID_CHAT_LEFT_SIDE, ID_CHAT_BOTTOM}) {
        QAction* action = m_pChatMenu->addAction(QString());
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { OnChatMenuCommand(command); });
    }
    ApplyLanguage();
    return true;
}

// Each state text is replayed only if it was set before, so a bar without a clock tick or a live
// state stays without one.
void CBottomDlg::ApplyLanguage()
{
    if (QWidget* chat = GetDlgItem(IDC_TEXT_CHAT)) {
        dsSetDrawItemValue(chat, QStringLiteral("specialborder.text"), g_CM_label_textChat);
        static_cast<QAbstractButton*>(chat)->setText(g_CM_label_textChat);
    }
    if (m_pChatMenu) {
        const QList<QAction*> actions = m_pChatMenu->actions();
        actions[0]->setText(g_Chat_Menu_LeftSide);
        actions[1]->setText(g_Chat_Menu_DownSide);
    }
    // Sets the text directly and not through ShowStatus, which would start the notice's 30 seconds
    // again on a language switch.
    if (m_statusText)
        SetItemText(IDC_ROOM_INFO, m_statusText());
    if (m_bClockShown)
        SetClockText(m_nClockFirst, m_nClockSecond);
    if (m_nLiveState >= 0)
        SetLiveState(m_nLiveState);
    // The chat button's and the clock's widths follow their texts.
    RecalcLayout();
}

void CBottomDlg::OnSize(int, int, int)
{
    RecalcLayout();
}

int CBottomDlg::TextWidth(int id, const QString& text) const
{
    return CMeetingApp::GetTextWidth(GetDlgItem(id), text, false);
}

// Works in a fixed order: name the controls, measure the texts, build the rows, place, then set
// visibility. It has to run whenever a field appears, goes, or changes a measured width.
void CBottomDlg::RecalcLayout()
{
    if (!IsInitialized())
        return;
    SetLayoutControls(m_Layout, *this, kLayoutNames);

    // A field with nothing to say takes no room and shows no empty box: the
    // clock before its first tick, the remaining time of a meeting whose end
    // is far off, the live state (and the name's column it spans) outside a
    // live meeting; the status line keeps its room but shows no box without
    // a notice.
    const bool startShown = !m_strClockFirst.isEmpty();
    const bool endShown = !m_strClockSecond.isEmpty();
    const bool liveShown = m_nLiveState >= 0;
    BottomBarWidths widths;
    widths.chat = TextWidth(IDC_TEXT_CHAT, g_CM_label_textChat) + 17;
    widths.start = startShown ? TextWidth(IDC_START_TIME, m_strClockFirst) : 0;
    widths.end = endShown ? TextWidth(IDC_END_TIME, m_strClockSecond) : 0;
    widths.name = liveShown ? TextWidth(IDC_MEETING_NAME, m_strMeetingName) : 0;
    // Keeps the struct's default of 100 and is not measured, so going from one live state to
    // another needs no new layout; SetLiveState relies on this.
    widths.live = liveShown ? widths.live : 0;
    // Read afresh on each run, so a changed feature switch shows in the bar with the next layout.
    const MeetingFeatures features = m_core.Features();
    const bool chatShown = features.textChat && !m_bLocalUserAudit;
    const std::vector<std::string> rows = BottomBarText::LayoutRows(features.audio, chatShown, widths);
    CEva eva;
    for (const std::string& row : rows)
        eva.AddRow(row);
    m_Layout.SetLayout(eva);
    m_Layout.DoLayout(width(), height());
    // Controls the text leaves out are not placed: keep them out of sight.
    GetDlgItem(IDC_TEXT_CHAT)->setVisible(chatShown);
    GetDlgItem(IDC_START_TIME)->setVisible(startShown);
    GetDlgItem(IDC_END_TIME)->setVisible(endShown);
    GetDlgItem(IDC_LIVE_STATUS)->setVisible(liveShown);
    GetDlgItem(IDC_ROOM_INFO)->setVisible(!ItemText(IDC_ROOM_INFO).isEmpty());
    for (int id : {IDC_MIC, IDC_SPEAKER, IDC_VOLUME, IDC_MIC_LEVEL})
        GetDlgItem(id)->setVisible(features.audio);
}

void CBottomDlg::SetItemText(int id, const QString& text)
{
    if (auto* button = GetControl<QAbstractButton>(id))
        button->setText(text);
}

QString CBottomDlg::ItemText(int id) const
{
    auto* button = GetControl<QAbstractButton>(id);
    return button ? button->text() : QString();
}

// The text is copied into the function first, since the caller's string may be gone when the line
// is formed again. If it is a table entry, that function is replaced by one that reads the entry
// through its address.
void CBottomDlg::SetStatusText(const QString& text)
{
    m_statusText = [text] { return text; };
    if (const QString* entry = BottomBarText::TableEntry(text))
        m_statusText = [entry] { return *entry; };
    ShowStatus();
}

// Forms the line from m_statusText and ties the timer to it: each notice that is not empty sets
// the 30000 ms anew, while an empty line needs no timer and stops it.
void CBottomDlg::ShowStatus()
{
    const QString text = m_statusText ? m_statusText() : QString();
    SetItemText(IDC_ROOM_INFO, text);
    // Its box goes with its notice, as the other empty fields'.
    GetDlgItem(IDC_ROOM_INFO)->setVisible(!text.isEmpty());
    if (text.isEmpty())
        KillTimer(ID_STATUS_TIMER);
    else
        SetTimer(ID_STATUS_TIMER, kStatusLifetimeMs);
}

void CBottomDlg::OnTimer(int id)
{
    if (id != ID_STATUS_TIMER)
        return CDialogBase::OnTimer(id);
    // The notice has been read or missed by now; it no longer says what is.
    m_statusText = nullptr;
    // With the function cleared the text comes out empty, so this call hides the box and also
    // kills the timer, which would otherwise go on firing.
    ShowStatus();
}

QString CBottomDlg::StatusText() const
{
    return ItemText(IDC_ROOM_INFO);
}

// Levels that still arrive while muted are dropped, so the bar stays at the 0 that OnMicButton
// gave it.
void CBottomDlg::SetMicLevel(int level)
{
    if (m_bMicMuted)
        return;
    // The scaled level is truncated: 55 gives 71.5 and shows as 71.
    if (auto* bar = GetControl<QProgressBar>(IDC_MIC_LEVEL))
        bar->setValue(static_cast<int>(level * 1.3));
}

// The opposite direction to OnVolumeSlider: the device's value moves the slider. Without a device
// the slider stays where it is.
void CBottomDlg::SyncVolume()
{
    CRtmpAudioDevice* device = AudioDevice();
    auto* slider = GetControl<QAbstractSlider>(IDC_VOLUME);
    if (device && slider)
        slider->setValue(device->GetVolume());
}

void CBottomDlg::OnVolumeSlider(int position)
{
    if (CRtmpAudioDevice* device = AudioDevice())
        device->SetVolume(position);
}

// The flag flips first, and the device, the icon and the level bar then follow it. Without a
// device the icon still changes with the flag.
void CBottomDlg::OnMicButton()
{
    m_bMicMuted = !m_bMicMuted;
    if (CRtmpAudioDevice* device = AudioDevice())
        device->MuteMicrophone(m_bMicMuted);
    dsSetDrawItemValue(GetDlgItem(IDC_MIC), QStringLiteral("button.image"),
                       m_bMicMuted ? QStringLiteral("#button.user_state_Mic.close") : QStringLiteral("#button.user_state_Mic"));
    // SetMicLevel ignores input from now on, so the last level would stay on the bar if it were
    // not cleared here.
    if (m_bMicMuted) {
        if (auto* bar = GetControl<QProgressBar>(IDC_MIC_LEVEL))
            bar->setValue(0);
    }
}

void CBottomDlg::OnSpeakerButton()
{
    m_bSpeakerMuted = !m_bSpeakerMuted;
    if (CRtmpAudioDevice* device = AudioDevice())
        device->MuteSpeaker(m_bSpeakerMuted);
    dsSetDrawItemValue(GetDlgItem(IDC_SPEAKER), QStringLiteral("button.image"),
                       m_bSpeakerMuted ? QStringLiteral("#button.user_speaker.close") : QStringLiteral("#button.user_speaker"));
}

// The button is split by position only: at a width of 77, x from 57 on opens the placement menu
// and x up to 56 asks for the chat.
void CBottomDlg::OnTextChatButton(int x)
{
    QWidget* button = GetDlgItem(IDC_TEXT_CHAT);
    if (x >= button->width() - kArrowWidth) {
        // The menu is anchored at the button's right edge, 50 pixels above its top, since the bar
        // lies at the window's bottom.
        const QPoint at = button->mapToGlobal(QPoint(button->width(), -50));
        dsTrackPopupMenu(m_pChatMenu, 0, at.x(), at.y(), this);
        return;
    }
    m_sigTextChat.Emit();
}

void CBottomDlg::OnChatMenuCommand(int command)
{
    if (command == ID_CHAT_LEFT_SIDE)
        m_sigChatPlacement.Emit(0);
    else if (command == ID_CHAT_BOTTOM)
        m_sigChatPlacement.Emit(1);
}

// Keeps both numbers for ApplyLanguage, then updates the fields. An ordinary tick changes texts
// only; a layout is run when a field comes or goes, or on the process's first tick of its kind.
void CBottomDlg::SetClockText(int first, int second)
{
    m_nClockFirst = first;
    m_nClockSecond = second;
    m_bClockShown = true;
    const BottomClockTexts texts = BottomBarText::ClockTexts(first, second);
    // A field that comes or goes changes the bar's columns.
    const bool fieldsChanged = m_strClockFirst.isEmpty() || (texts.showSecond && m_strClockSecond.isEmpty());
    // Stored only now, because fieldsChanged had to see the old string: an empty one means the
    // field was not shown yet.
    m_strClockFirst = texts.first;
    SetItemText(IDC_START_TIME, texts.first);
    GetDlgItem(IDC_START_TIME)->setVisible(true);
    if (texts.showSecond) {
        m_strClockSecond = texts.second;
        SetItemText(IDC_END_TIME, texts.second);
        GetDlgItem(IDC_END_TIME)->setVisible(true);
    } else if (second != 0 && !m_strClockSecond.isEmpty()) {
        // The end moved far off: no remaining time, and no room kept for it.
        m_strClockSecond.clear();
        SetItemText(IDC_END_TIME, QString());
        RecalcLayout();
    }
    // A reference, so that setting laidOut below marks the flag of the kind of tick just shown.
    bool& laidOut = texts.showSecond ? g_bClockLaidOut : g_bStartLaidOut;
    if (!laidOut || fieldsChanged) {
        laidOut = true;
        RecalcLayout();
    }
}

// Only the step from no state (negative) to a state adds the column and gives the meeting name its
// width, so only that step needs a layout.
void CBottomDlg::SetLiveState(int state)
{
    const bool appears = m_nLiveState < 0;
    m_nLiveState = state;
    SetItemText(IDC_LIVE_STATUS, BottomBarText::LiveStateText(state));
    if (appears)
        RecalcLayout();
}

// The name's column is measured from its text, so each new name needs a layout. Until a live state
// is set the column has width 0.
void CBottomDlg::SetMeetingName(const QString& name)
{
    m_strMeetingName = name;
    SetItemText(IDC_MEETING_NAME, name);
    RecalcLayout();
}

// If the core has no progress for this transfer, the line keeps what it shows. Otherwise both
// numbers are captured by value, so a language switch can form the same progress again, and each
// call renews the notice's lifetime.
void CBottomDlg::ShowUploadProgress(int transferId)
{
    long long done = 0;
    long long total = 0;
    if (!m_core.UploadProgress(transferId, done, total))
        return;
    m_statusText = [done, total] { return BottomBarText::UploadProgressText(done, total); };
    ShowStatus();
}
