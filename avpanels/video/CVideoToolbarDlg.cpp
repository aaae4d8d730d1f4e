/*
 * Runs the bar of one tile: the participant's name with the current bit rate, the buttons and the
 * live label. The main-video, full-screen and close buttons ask for permission at the click and
 * then emit a signal with the user id and video index; the bar itself moves no window.
 * m_bMainVideo and m_bFullScreen remember which way the next toggle goes, and m_nLiveState which
 * live text is shown. Live updates reach the same main-video toggle as the button does, but
 * without the request to publish.
 */
#include "CVideoToolbarDlg.h"

#include "CMeetingApp.h"
#include "CParticipant.h"
#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "RtmpClient.h"
#include "SkinKit.h"
#include "VideoMeetingState.h"
#include "VideoToolbarRules.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>

#include <array>

namespace {

using K = DialogControlKind;
using D = CVideoToolbarDlg;

// The bit-rate static starts hidden; UpdateBitrate writes the rate into the name label instead.
// The live status is a button only for its link look and starts disabled.
constexpr std::array kControls = {
    DialogControl{D::IDC_USER_NAME, K::Static, 2, 2, 80, 10},
    DialogControl{D::IDC_CONFIG, K::PushButton, 84, 1, 12, 12},
    DialogControl{D::IDC_MAIN_VIDEO, K::PushButton, 98, 1, 12, 12},
    DialogControl{D::IDC_FULL_SCREEN, K::PushButton, 112, 1, 12, 12},
    DialogControl{D::IDC_CLOSE, K::PushButton, 126, 1, 12, 12},
    DialogControl{D::IDC_BITRATE, K::Static, 140, 2, 30, 10, "", DCS_HIDDEN},
    DialogControl{D::IDC_LIVE_STATUS, K::PushButton, 140, 1, 40, 12, "", DCS_DISABLED},
};

const DialogTemplate kTemplate{D::IDD, 180, 14, "MS Shell Dlg", 9, kControls};

struct LayoutName
{
    int id;
    const char* name;
};

// RecalcLayout registers the controls under these names, and the layout rows refer to controls by
// name, so a changed name here must change in the rows too.
constexpr std::array kLayoutNames = {
    LayoutName{D::IDC_USER_NAME, "UserNameLabel"}, LayoutName{D::IDC_CONFIG, "ConfigBtn"},
    LayoutName{D::IDC_MAIN_VIDEO, "MainVideoBtn"}, LayoutName{D::IDC_FULL_SCREEN, "FullScreenBtn"},
    LayoutName{D::IDC_CLOSE, "CloseBtn"},          LayoutName{D::IDC_BITRATE, "BW"},
    LayoutName{D::IDC_LIVE_STATUS, "LiveStatusBtn"},
};

struct ImageButton
{
    int id;
    const char* image;
};

constexpr std::array kImageButtons = {
    ImageButton{D::IDC_CONFIG, "#button.videoadjust.03"},
    ImageButton{D::IDC_MAIN_VIDEO, "#button.videozoomin.03"},
    ImageButton{D::IDC_FULL_SCREEN, "#button.videofull.03"},
    ImageButton{D::IDC_CLOSE, "#button.videoclose.03"},
};

} // namespace

CVideoToolbarDlg::CVideoToolbarDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent), m_core(core)
{
}

CVideoToolbarDlg::~CVideoToolbarDlg() = default;

bool CVideoToolbarDlg::OnInitDialog()
{
    // The skin draws the video buttons as light strokes for the dark video
    // surround, so the bar takes the video panel's dark sheet.
    dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("videochilddialog"), 1);
    // Light text on the dark bar ("videostatic" keeps the default dark text).
    dsSkinWindow(GetDlgItem(IDC_USER_NAME), SKIN_STATIC, QStringLiteral("static.general"), 1);
    dsSkinWindow(GetDlgItem(IDC_BITRATE), SKIN_STATIC, QStringLiteral("static.general"), 1);
    for (const ImageButton& button : kImageButtons) {
        dsSkinWindow(GetDlgItem(button.id), SKIN_BUTTON, QStringLiteral("general.image.button"), 1);
        dsSetDrawItemValue(GetDlgItem(button.id), QStringLiteral("button.image"), QString::fromLatin1(button.image));
    }
    dsSkinWindow(GetDlgItem(IDC_LIVE_STATUS), SKIN_BUTTON, QStringLiteral("Link.button"), 1);
    dsSetDrawItemValue(GetDlgItem(IDC_LIVE_STATUS), QStringLiteral("Link.text"), g_ULM_menu_WaiteLive);
    GetDlgItem(IDC_LIVE_STATUS)->setEnabled(false);

    connect(GetControl<QAbstractButton>(IDC_CONFIG), &QAbstractButton::clicked, this, [this] { OnConfigButton(); });
    connect(GetControl<QAbstractButton>(IDC_MAIN_VIDEO), &QAbstractButton::clicked, this,
            [this] { OnMainVideoButton(); });
    connect(GetControl<QAbstractButton>(IDC_FULL_SCREEN), &QAbstractButton::clicked, this,
            [this] { OnFullScreenButton(); });
    connect(GetControl<QAbstractButton>(IDC_CLOSE), &QAbstractButton::clicked, this, [this] { OnCloseButton(); });
    ApplyLanguage();
    // The bit rate first appears when this timer ticks; until then the label shows the plain name,
    // if SetVideo found one.
    SetTimer(TIMER_BITRATE, kBitratePeriod);
    m_nLiveState = 0;
    return true;
}

void CVideoToolbarDlg::ApplyLanguage()
{
    dsSetToolTip(GetDlgItem(IDC_CONFIG), g_VM_title_setting);
    dsSetToolTip(GetDlgItem(IDC_MAIN_VIDEO), g_VM_toolTip_MainVideo);
    dsSetToolTip(GetDlgItem(IDC_FULL_SCREEN), g_VM_toolTip_MaxSize);
    dsSetToolTip(GetDlgItem(IDC_CLOSE), g_SSM_label_close);
    // The live text is chosen again from the last known state, so a change of language does not
    // reset the label to waiting.
    ShowLiveLabel(m_nLiveState == 1);
}

void CVideoToolbarDlg::ShowLiveLabel(bool live)
{
    QWidget* label = GetDlgItem(IDC_LIVE_STATUS);
    if (!label)
        return;
    // The two texts are separate draw items of one control. The one not wanted is emptied first,
    // or both would be set at once.
    if (live) {
        dsSetDrawItemValue(label, QStringLiteral("Link.text"), QString());
        dsSetDrawItemValue(label, QStringLiteral("Red.Link.text"), g_ULM_menu_Living);
    } else {
        dsSetDrawItemValue(label, QStringLiteral("Red.Link.text"), QString());
        dsSetDrawItemValue(label, QStringLiteral("Link.text"), g_ULM_menu_WaiteLive);
    }
}

void CVideoToolbarDlg::SetVideo(int userId, bool isLocal, int videoIndex)
{
    m_nUserID = userId;
    m_bLocal = isLocal;
    m_nVideoIndex = videoIndex;
    // The ids are stored even if the participant is not known yet; a later timer tick finds him
    // and fills in the name.
    if (const CParticipant* user = VideoMeetingState::FindUser(userId)) {
        if (auto* name = GetControl<QLabel>(IDC_USER_NAME))
            name->setText(user->GetNickName());
    }
}

QString CVideoToolbarDlg::UserNameText() const
{
    auto* name = GetControl<QLabel>(IDC_USER_NAME);
    return name ? name->text() : QString();
}

void CVideoToolbarDlg::OnSize(int, int, int)
{
    RecalcLayout();
}

void CVideoToolbarDlg::RecalcLayout()
{
    if (!IsInitialized())
        return;
    // The rows depend on the kind of user and product, so controls and rows are rebuilt on each
    // pass. That is why SetLiveState, which can change m_bLiveUser, ends with a new layout.
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    for (const LayoutName& entry : kLayoutNames)
        m_Layout.AddWidget(entry.name, GetDlgItem(entry.id));
    const int liveWidth = CMeetingApp::GetTextWidth(GetDlgItem(IDC_LIVE_STATUS), g_ULM_menu_WaiteLive, false);
    for (const std::string& row :
         VideoToolbarRules::LayoutRows(m_bLocal, m_core.ProductType(), m_bLiveUser, liveWidth))
        m_LayoutTable.AddRow(row);
    m_Layout.SetLayout(m_LayoutTable);
    m_Layout.DoLayout(width(), height());
    update();
}

// The permission is looked up at each click and not cached, so a change of rights takes effect
// without any update of the bar.
bool CVideoToolbarDlg::IsActionAllowed() const
{
    return VideoToolbarRules::IsActionAllowed(VideoMeetingState::Permission(m_core, m_nUserID, m_nVideoIndex));
}

void CVideoToolbarDlg::OnConfigButton()
{
    m_sigVideoSettings.Emit();
}

void CVideoToolbarDlg::OnMainVideoButton()
{
    if (!IsActionAllowed())
        return;
    ToggleMainVideo(true);
}

void CVideoToolbarDlg::OnFullScreenButton()
{
    if (!IsActionAllowed())
        return;
    // The signal carries no on or off value, so the receiver has to toggle in step with this flag,
    // which also tells the Escape key whether there is a full screen to leave.
    m_bFullScreen = !m_bFullScreen;
    m_sigFullScreen.Emit(m_nUserID, m_nVideoIndex);
}

void CVideoToolbarDlg::OnCloseButton()
{
    if (!IsActionAllowed())
        return;
    m_sigCloseVideo.Emit(m_nUserID, m_nVideoIndex);
}

// Shared by the button, which passes true for publish, and by live updates, which pass false. The
// flag flips first, so everything after it works with the new state.
void CVideoToolbarDlg::ToggleMainVideo(bool publish)
{
    m_bMainVideo = !m_bMainVideo;
    // The sync mode, the local user's role as chairman and the caller's wish together decide
    // whether the others are told.
    const bool onBus =
        VideoToolbarRules::PublishesMainVideo(m_core.SyncVideoMode(), VideoMeetingState::LocalIsChairman(), publish);
    if (onBus)
        m_core.PublishMainVideo(static_cast<uint32_t>(m_nUserID), m_nVideoIndex, m_bMainVideo);
    // The image shows what the next click does: zoom out while this is the main video, zoom in
    // otherwise.
    if (m_bMainVideo) {
        dsSetDrawItemValue(GetDlgItem(IDC_MAIN_VIDEO), QStringLiteral("button.image"),
                           QStringLiteral("button.videozoomout.03"));
    } else {
        dsSetDrawItemValue(GetDlgItem(IDC_MAIN_VIDEO), QStringLiteral("button.image"),
                           QStringLiteral("button.videozoomin.03"));
    }
    // Sent last, so a receiver that toggles this bar again finds flag and image already in
    // agreement.
    m_sigMainVideo.Emit(m_nUserID, m_nVideoIndex);
}

void CVideoToolbarDlg::SetLiveState(int state)
{
    m_nLiveState = state;
    const CParticipant* user = VideoMeetingState::FindUser(m_nUserID);
    // Looked up afresh, and false when the participant is no longer found.
    m_bLiveUser = user && user->IsLiveUser();
    ShowLiveLabel(state == 1);
    ToggleMainVideo(false);
    RecalcLayout();
}

void CVideoToolbarDlg::SetLiveMain(int state)
{
    m_nLiveState = state;
    ShowLiveLabel(state == 1);
    // Toggles only on a difference. With the bar not main, state 1 makes it main and a second 1
    // changes nothing; a later 0 turns it back.
    if ((state == 1) != m_bMainVideo)
        ToggleMainVideo(false);
}

void CVideoToolbarDlg::OnTimer(int id)
{
    if (id == TIMER_BITRATE)
        UpdateBitrate();
}

void CVideoToolbarDlg::UpdateBitrate()
{
    CRtmpClient* client = m_core.MediaClient();
    int kbps = 0;
    // The own camera shows what is being sent, another participant's what is received. Without a
    // media client the rate stays 0.
    if (client)
        kbps = m_bLocal ? client->GetSendBitrate() : client->GetReceiveBitrate(m_nUserID, 0);
    const CParticipant* user = VideoMeetingState::FindUser(m_nUserID);
    // For a participant who is gone the label keeps its last text.
    if (!user)
        return;
    if (auto* name = GetControl<QLabel>(IDC_USER_NAME))
        name->setText(VideoToolbarRules::BitrateLabel(user->GetNickName(), kbps));
}

void CVideoToolbarDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter must not press a default button of the bar.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (m_bFullScreen)
            OnFullScreenButton();
        // Accepted even when there is nothing to leave, so that Escape does not reach the base
        // class.
        event->accept();
        return;
    }
    CDialogBase::keyPressEvent(event);
}
