/*
 * Runs the sharing page from three fields: whether a share is active, whose it is and of which
 * type. Buttons, reports from the owner and the viewing calls change these fields, and
 * RecalcLayout then passes them to ShownControlsOf and places the top row to match. The share
 * button's requests leave through m_sigShareToggled, and the owner answers with SetLocalShare or
 * OnLocalShareStopped. The controls exist only once the dialog is made, so methods that can run
 * earlier check for them first. A null media client skips the media call but not the page's own
 * change of state.
 */
#include "CAppShareAreaDlg.h"

#include "CMeetingApp.h"
#include "LanguageTexts.h"
#include "RtmpClient.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include <array>

namespace {

using K = DialogControlKind;
using AD = CAppShareAreaDlg;

constexpr std::array kAreaControls = {
    DialogControl{IDC_APPSHARE_DESKTOP, K::PushButton, 6, 3, 56, 14, "", DCS_DISABLED},
    DialogControl{IDC_APPSHARE_SHARE, K::PushButton, 72, 2, 70, 15, "", DCS_DISABLED},
    DialogControl{IDC_APPSHARE_FPS_LABEL, K::Static, 151, 4, 43, 9},
    DialogControl{IDC_APPSHARE_FPS, K::ComboBox, 201, 2, 65, 63},
    DialogControl{IDC_APPSHARE_COLOR, K::ComboBox, 281, 3, 75, 67},
    DialogControl{IDC_APPSHARE_CONTROL, K::PushButton, 367, 3, 64, 14},
    DialogControl{IDC_APPSHARE_MAXIMIZE, K::PushButton, 567, 1, 51, 14},
};

const DialogTemplate kAreaTemplate{AD::IDD, 646, 350, "宋体", 9, kAreaControls};

// Frame rates offered, each followed by the rate suffix; "20" at start.
constexpr std::array kFrameRates = {"5", "10", "15", "20", "25", "30"};
// This is an index into kFrameRates, not a rate: entry 3 is "20", so a rate inserted before it
// would shift the default.
constexpr int kDefaultFrameRate = 3;

// The top row's controls, placed by hand at y 5 to 25.
constexpr int kRowTop = 5;
constexpr int kRowHeight = 20;
constexpr int kGap = 5;
constexpr int kBoxWidth = 100;

constexpr int kControlGiven = 1; // control status: holds the control right

} // namespace

CAppShareAreaDlg::CAppShareAreaDlg(CRtmpClient* client, QWidget* parent)
    : CDialogBase(kAreaTemplate, parent), m_ViewDlg(client), m_hOldParent(parent), m_pClient(client)
{
}

CAppShareAreaDlg::~CAppShareAreaDlg() = default;

bool CAppShareAreaDlg::OnInitDialog()
{
    // The viewer is created first because the layout calls below, starting with the one in
    // ApplyLanguage, place it on the page.
    m_ViewDlg.Create(this, true);
    dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("specialchilddialog_title"));
    for (int id : {IDC_APPSHARE_SHARE, IDC_APPSHARE_CONTROL, IDC_APPSHARE_MAXIMIZE, IDC_APPSHARE_DESKTOP})
        dsSkinWindow(GetDlgItem(id), SKIN_BUTTON, QStringLiteral("button"));
    ApplyLanguage();
    EnableShareButtons(m_bShareButtonsEnabled);
    connect(GetControl<QAbstractButton>(IDC_APPSHARE_SHARE), &QAbstractButton::clicked, this, [this] { OnShareButton(); });
    connect(GetControl<QAbstractButton>(IDC_APPSHARE_DESKTOP), &QAbstractButton::clicked, this,
            [this] { OnShareDesktop(); });
    connect(GetControl<QAbstractButton>(IDC_APPSHARE_CONTROL), &QAbstractButton::clicked, this,
            [this] { OnControlButton(); });
    connect(GetControl<QAbstractButton>(IDC_APPSHARE_MAXIMIZE), &QAbstractButton::clicked, this,
            [this] { ToggleFullScreen(); });
    // Only the user's own choice reaches the media client: a refill after a
    // language switch keeps the rate and colour mode chosen before.
    connect(GetControl<QComboBox>(IDC_APPSHARE_FPS), &QComboBox::activated, this, [this] { OnFrameRateChosen(); });
    connect(GetControl<QComboBox>(IDC_APPSHARE_COLOR), &QComboBox::activated, this, [this] { OnColourChosen(); });
    RecalcLayout();
    return true;
}

// Keeps the caption drawn by the skin and the button's own text equal. A control that is not a
// button gets only the skin value.
void CAppShareAreaDlg::SetCaption(int id, const QString& text)
{
    QWidget* control = GetDlgItem(id);
    dsSetDrawItemValue(control, QStringLiteral("general.text"), text);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

void CAppShareAreaDlg::ApplyLanguage()
{
    // The share button stands for the whole page: without it the controls are not made yet, and
    // the label and box lookups below would use null pointers. OnInitDialog calls this again once
    // they exist.
    if (!GetDlgItem(IDC_APPSHARE_SHARE))
        return;
    // The caption is chosen from the current state, so a language switch during a share still
    // leaves a stop button. The control button below follows the same idea.
    SetCaption(IDC_APPSHARE_SHARE, m_bShareActive ? g_MRC_APP_stop : g_MRC_APP_sharedApp);
    SetCaption(IDC_APPSHARE_CONTROL, m_bControlGranted ? g_MRC_APP_StopControl : g_MRC_APP_ApplyControl);
    SetCaption(IDC_APPSHARE_MAXIMIZE, g_VM_toolTip_MaxSize);
    SetCaption(IDC_APPSHARE_DESKTOP, g_MRC_APP_sharedDesktop);
    GetControl<QLabel>(IDC_APPSHARE_FPS_LABEL)->setText(g_MRC_APP_label_FPS);
    FillBoxes();
    RecalcLayout();
}

void CAppShareAreaDlg::FillBoxes()
{
    auto* rates = GetControl<QComboBox>(IDC_APPSHARE_FPS);
    rates->clear();
    for (const char* rate : kFrameRates)
        rates->addItem(QString::fromLatin1(rate) + g_MRC_APP_arr);
    rates->setCurrentIndex(kDefaultFrameRate);
    auto* colours = GetControl<QComboBox>(IDC_APPSHARE_COLOR);
    colours->clear();
    // The order is part of the meaning: OnColourChosen sends the index through EightBitColourOf,
    // which takes 0 as 8-bit colour, so this entry has to stay first.
    colours->addItem(QStringLiteral("256") + g_MRC_APP_color256);
    colours->addItem(QStringLiteral("16") + g_MRC_APP_color);
    colours->setCurrentIndex(0);
}

void CAppShareAreaDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    RecalcLayout();
}

void CAppShareAreaDlg::RecalcLayout()
{
    QWidget* share = GetDlgItem(IDC_APPSHARE_SHARE);
    // A size event can arrive before the controls are made; there is nothing to place then.
    if (!share)
        return;
    // This runs again on resizes and state changes, so the earlier widgets and rows are dropped
    // before the table is built anew.
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    m_Layout.AddWidget("ViewerArea", &m_ViewDlg);
    m_LayoutTable.AddRow("EvaLayout,4, 2, 8, 8");
    m_LayoutTable.AddRow(" zzz,X,");
    m_LayoutTable.AddRow(" 22,,");
    m_LayoutTable.AddRow(" X,ViewerArea,");
    m_Layout.SetLayout(m_LayoutTable);
    m_Layout.DoLayout(width(), height());

    // Widths of the first captions: a caption that changes later keeps its place.
    const auto widthOf = [this](int id, const QString& text) { return CMeetingApp::GetTextWidth(GetDlgItem(id), text, true); };
    const int w1 = widthOf(IDC_APPSHARE_SHARE, g_MRC_APP_sharedApp);
    // The label gets 20 less than its measured width. The lower bound keeps a short caption from
    // giving a negative width: 15 becomes 0, not -5.
    const int wL = std::max(0, widthOf(IDC_APPSHARE_FPS_LABEL, g_MRC_APP_label_FPS) - 20);
    const int wC = widthOf(IDC_APPSHARE_CONTROL, g_MRC_APP_ApplyControl);
    const int wD = widthOf(IDC_APPSHARE_DESKTOP, g_MRC_APP_sharedDesktop);
    const int wM = widthOf(IDC_APPSHARE_MAXIMIZE, g_VM_toolTip_MaxSize);

    const ShownControls shown = ShownControlsOf(State());
    struct Slot
    {
        int id;
        int width;
    };
    // The left-to-right order comes from this array, while shown decides only visibility. A
    // control added to a row of kShownRows therefore needs a slot here too, or it is never placed.
    const Slot order[] = {{IDC_APPSHARE_DESKTOP, wD},   {IDC_APPSHARE_SHARE, w1}, {IDC_APPSHARE_FPS_LABEL, wL},
                          {IDC_APPSHARE_FPS, kBoxWidth}, {IDC_APPSHARE_COLOR, kBoxWidth}, {IDC_APPSHARE_CONTROL, wC}};
    // Hidden controls take no room. If a share button 80 wide comes first, it sits at 5 and the
    // next visible control starts at 5 + 80 + 5 = 90.
    int x = kGap;
    for (const Slot& slot : order) {
        QWidget* control = GetDlgItem(slot.id);
        const bool visible = shown.Has(slot.id);
        control->setVisible(visible);
        if (!visible)
            continue;
        control->setGeometry(x, kRowTop, slot.width, kRowHeight);
        x += slot.width + kGap;
    }
    // Placed from the right edge, apart from the running x: on a page 800 wide, a button 90 wide
    // starts at 800 - 5 - 90 = 705.
    GetDlgItem(IDC_APPSHARE_MAXIMIZE)->setGeometry(width() - kGap - wM, kRowTop, wM, kRowHeight);
    GetDlgItem(IDC_APPSHARE_MAXIMIZE)->show();
    update();
}

// --- the own share ---

void CAppShareAreaDlg::OnShareButton()
{
    if (m_bShareActive) {
        // Control is taken back before the stop is announced, so the participant is told while the
        // share still counts as active.
        if (m_bControlGranted)
            TakeControlBack();
        m_ViewDlg.SetStatusText(QString(), true);
        SetCaption(IDC_APPSHARE_SHARE, g_MRC_APP_sharedApp);
    }
    m_bShareActive = !m_bShareActive;
    // The flag is flipped before the signal and the layout runs after it. If the owner answers
    // within the signal, for instance with SetLocalShare and -1 for a cancelled chooser, the
    // layout already reflects that answer.
    m_sigShareToggled.Emit(m_bShareActive);
    RecalcLayout();
}

void CAppShareAreaDlg::OnShareDesktop()
{
    if (m_pClient)
        m_pClient->StartScreenCapture(3, 0, 0);
    SetLocalShare(g_MRC_APP_desktop, 0);
    EnableShareButtons(false);
}

void CAppShareAreaDlg::SetLocalShare(const QString& name, int shareType)
{
    // Type -1 means that no share came about. It only undoes the early flip made by OnShareButton;
    // the caption needs no reset because starting did not change it.
    if (shareType == -1) {
        m_bShareActive = false;
        RecalcLayout();
        return;
    }
    // The three fields are set together before the layout, since ShownControlsOf needs all of
    // them: active, own and type 1 brings up the frame-rate, colour and control items, while an
    // own share of another type shows just the share button.
    m_bShareActive = true;
    m_nShareType = shareType;
    m_bOwnShare = true;
    RecalcLayout();
    SetCaption(IDC_APPSHARE_SHARE, g_MRC_APP_stop);
    QString status = g_MRC_APP_label_nowShared1 + name + g_MRC_APP_label_nowShared2;
    // Only a host share hands control over: the page says so rather than
    // leave the sharer looking for the control button.
    if (shareType != 1)
        status += QStringLiteral("\n") + g_strShareControlHint.arg(g_APP_label_TypeLow.trimmed());
    m_ViewDlg.SetStatusText(status, true);
}

// Records a stop that has already happened. It does not raise m_sigShareToggled, which would ask
// the owner to stop the share a second time.
void CAppShareAreaDlg::OnLocalShareStopped()
{
    m_bShareActive = false;
    RecalcLayout();
    SetCaption(IDC_APPSHARE_SHARE, g_MRC_APP_sharedApp);
    m_ViewDlg.SetStatusText(QString(), true);
}

void CAppShareAreaDlg::StopSharing()
{
    // OnShareButton toggles, so without this check a call on an idle page would start a share. The
    // ownership test keeps a watched share from being stopped as if it were the user's own.
    if (m_bShareActive && m_bOwnShare)
        OnShareButton();
}

void CAppShareAreaDlg::OnControlStatusChanged(int status)
{
    // The test is for equality, not for non-zero: a status of 2 disables the buttons just as 0
    // does.
    EnableShareButtons(status == kControlGiven);
}

void CAppShareAreaDlg::EnableShareButtons(bool enable)
{
    m_bShareButtonsEnabled = enable;
    // Both lookups may find nothing before the page is made; the flag stored above is then applied
    // by OnInitDialog.
    if (QWidget* share = GetDlgItem(IDC_APPSHARE_SHARE))
        share->setEnabled(enable);
    if (QWidget* desktop = GetDlgItem(IDC_APPSHARE_DESKTOP))
        desktop->setEnabled(enable);
}

void CAppShareAreaDlg::OnFrameRateChosen()
{
    const QString text = GetControl<QComboBox>(IDC_APPSHARE_FPS)->currentText();
    // The item text is the number plus the translated suffix, so the suffix used for cutting must
    // be the one FillBoxes appended. A text without leading digits gives 0, and the client then
    // keeps its earlier rate.
    const int rate = FrameRateOf(text.toStdString(), g_MRC_APP_arr.toStdString());
    if (m_pClient && rate > 0)
        m_pClient->SetShareFrameRate(rate);
}

void CAppShareAreaDlg::OnColourChosen()
{
    if (m_pClient)
        m_pClient->SetShareColorMode(EightBitColourOf(GetControl<QComboBox>(IDC_APPSHARE_COLOR)->currentIndex()));
}

// --- remote control ---

void CAppShareAreaDlg::OnControlButton()
{
    if (m_bControlGranted) {
        TakeControlBack();
        return;
    }
    // A missing picker counts as a cancelled one: 0 is no participant, and nothing is sent.
    const uint32_t picked = m_pickUser ? m_pickUser(this) : 0;
    if (picked != 0)
        GiveControl(picked);
}

void CAppShareAreaDlg::GiveControl(uint32_t userId)
{
    // The id is kept because TakeControlBack has to address the same participant later.
    m_nControlUserID = userId;
    m_sigRemoteControl.Emit(userId, false);
    m_bControlGranted = true;
    SetCaption(IDC_APPSHARE_CONTROL, g_MRC_APP_StopControl);
}

// Addresses the participant stored by GiveControl. The id is not cleared afterwards, so
// m_bControlGranted, not the id, tells whether control is out.
void CAppShareAreaDlg::TakeControlBack()
{
    m_sigRemoteControl.Emit(m_nControlUserID, true);
    m_bControlGranted = false;
    SetCaption(IDC_APPSHARE_CONTROL, g_MRC_APP_ApplyControl);
}

// --- watching another participant's share ---

void CAppShareAreaDlg::StartViewing(const AMFVariant& share)
{
    m_ViewDlg.SetStatusText(QString(), false);
    const AppShareViewing viewing = AppShareViewingOf(share);
    m_strHost = viewing.host;
    // The field keeps the announced number whole, while JoinAppShare receives the 16-bit
    // viewing.port.
    m_nPort = share["m_port"].AsUInt();
    m_nHostID = viewing.hostId;
    // The local id is asked for at each start, as it belongs to the meeting and not to the page;
    // without a callback it is 0.
    m_nLocalUserID = m_localUserId ? m_localUserId() : 0;
    m_strShareKey = share["m_SessionID"].AsString();
    m_nShareType = viewing.shareType;
    // Active but not own selects the watching situation, so the layout hides the top row except
    // for the maximise button.
    m_bShareActive = true;
    m_bOwnShare = false;
    RecalcLayout();
    m_ViewDlg.SetShareType(m_nShareType);
    m_ViewDlg.SetHostId(m_nHostID);
    if (!m_pClient)
        return;
    if (viewing.join)
        m_pClient->JoinAppShare(viewing.shareId, viewing.hostId, m_nLocalUserID, viewing.host, viewing.port,
                                m_ViewDlg.MediaWindow(), 1);
    else
        m_pClient->PlayVideo(int(viewing.hostId), viewing.streamName, m_ViewDlg.MediaWindow(), 10000, 0, false);
}

void CAppShareAreaDlg::StopViewing()
{
    // The stop call must match the start: a non-zero type was joined, type 0 was played as a
    // stream. The type and host id are therefore read here before the id is cleared below.
    if (m_pClient) {
        if (m_nShareType != 0)
            m_pClient->LeaveAppShare();
        else
            m_pClient->StopVideo(int(m_nHostID), "liveV" + std::to_string(m_nHostID) + "-10000", 10000);
    }
    m_nHostID = 0;
    m_nLocalUserID = 0;
    m_bShareActive = false;
    m_ViewDlg.SetHostId(0);
    RecalcLayout();
    m_ViewDlg.SetStatusText(QString(), true);
}

// --- full screen ---

void CAppShareAreaDlg::ToggleFullScreen()
{
    if (!m_bFullScreen) {
        // The parent is remembered before the page becomes a window, so that leaving full screen
        // puts it back in the same place.
        m_hOldParent = parentWidget();
        m_bFullScreen = true;
        // Still a window of the meeting window's: it runs modal, and a window
        // that is not its own is blocked by it (never active, no Escape).
        setParent(m_hOldParent, Qt::Window | Qt::FramelessWindowHint);
        showFullScreen();
        return;
    }
    m_bFullScreen = false;
    // Changing the parent hides a widget, so the show call that follows is what makes the page
    // visible again.
    setParent(m_hOldParent, Qt::Widget);
    show();
    m_sigRestored.Emit();
}

void CAppShareAreaDlg::OnCancel()
{
    // The check matters because ToggleFullScreen works both ways: without it, Escape on the
    // embedded page would enter full screen.
    if (m_bFullScreen)
        ToggleFullScreen();
}
