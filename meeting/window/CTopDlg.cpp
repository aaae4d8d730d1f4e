/*
 * Runs the meeting's top button bar: it skins and places the buttons, opens their popup menus and
 * turns clicks and menu commands into signals for its owner. State comes back through setters such
 * as SetSpeakState and SetChairman, which store the value and touch the controls only once the
 * dialog is initialized. ApplyLanguage replays the stored state to renew the texts, and
 * LayoutButtons recomputes the positions. Menu choices arrive as WM_COMMAND in OnMessage and are
 * sorted out by OnCommand. The bar also acts as the menu painter.
 */
#include "CTopDlg.h"

#include "CMeetingApp.h"
#include "IMeetingCore.h"
#include "CToolTipCtrlEx.h"
#include "LanguageTexts.h"
#include "MenuSkin.h"
#include "SkinKit.h"
#include "TopBarMenus.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// The layout places the buttons; the rectangles only give them a first size.
constexpr std::array kTopDlgControls = {
    DialogControl{CTopDlg::IDC_TOOLS, DialogControlKind::PushButton, 2, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_LAYOUT, DialogControlKind::PushButton, 64, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_CHAIRMAN, DialogControlKind::PushButton, 126, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_SETTINGS, DialogControlKind::PushButton, 188, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_SPEAK, DialogControlKind::PushButton, 250, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_CONTROL, DialogControlKind::PushButton, 312, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_LANGUAGE, DialogControlKind::PushButton, 374, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_MUSIC, DialogControlKind::PushButton, 436, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_LIVE, DialogControlKind::PushButton, 700, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_RECORD, DialogControlKind::PushButton, 762, 2, 60, 16, ""},
    DialogControl{CTopDlg::IDC_TIME, DialogControlKind::PushButton, 600, 2, 60, 16, "", DCS_HIDDEN},
    DialogControl{CTopDlg::IDC_CLOSE_SYS, DialogControlKind::PushButton, 830, 3, 16, 14, "", DCS_HIDDEN},
};

const DialogTemplate kTopDlgTemplate{CTopDlg::IDD, 851, 20, "MS Shell Dlg", 9, kTopDlgControls};

// What one button needs for skinning and placing: SkinButtons applies style, redraw and image, and
// LayoutButtons registers the button with the layout under layoutName.
struct ButtonSkin {
    int id;
    const char* layoutName;
    const char* style;
    int redraw;
    const char* image; // "special.image"; null for none
};

// Has one entry for each control of the template. A new button needs an entry in both tables,
// because this one gets it skinned and handed to the layout. Speak and control have no image here
// since theirs changes with their state.
constexpr std::array kButtons = {
    ButtonSkin{CTopDlg::IDC_TOOLS, "ToolsBtn", "special.button", 1, "button.applychairman"},
    ButtonSkin{CTopDlg::IDC_LAYOUT, "LayoutBtn", "special.button", 1, "button.layout"},
    ButtonSkin{CTopDlg::IDC_CHAIRMAN, "ChairFuncBtn", "special.button", 1, "button.Chairman.New"},
    ButtonSkin{CTopDlg::IDC_SETTINGS, "ConfigBtn", "special.button", 1, "button.setting"},
    ButtonSkin{CTopDlg::IDC_SPEAK, "SpeakBtn", "special.button", 1, nullptr},
    ButtonSkin{CTopDlg::IDC_CONTROL, "ControlBtn", "special.button", 1, nullptr},
    ButtonSkin{CTopDlg::IDC_LANGUAGE, "LanguageBtn", "special.button", 0, "button.language"},
    ButtonSkin{CTopDlg::IDC_MUSIC, "MusicBtn", "special.button", 0, "button.bkmusic"},
    ButtonSkin{CTopDlg::IDC_LIVE, "LiveBtn", "Link.button", 1, nullptr},
    ButtonSkin{CTopDlg::IDC_RECORD, "RecordBtn", "Link.button", 1, nullptr},
    ButtonSkin{CTopDlg::IDC_TIME, "TimeBtn", "time.button", 0, nullptr},
    ButtonSkin{CTopDlg::IDC_CLOSE_SYS, "CloseSysBtn", "general.image.button", 1, nullptr},
};

// Menu colours: background, window text, highlight text, button shadow.
constexpr int kMenuBackground = 4;
constexpr int kMenuText = 8;
constexpr int kMenuHighlightText = 14;
constexpr int kMenuShadow = 16;

const QString kStatus = QStringLiteral("button.status");
const QString kPressed = QStringLiteral("stardard.button.down");
const QString kNormal = QStringLiteral("stardard.button.nor");

} // namespace

CTopDlg::CTopDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTopDlgTemplate, parent), m_core(core) {}

// InitMenuPainter makes this bar the global menu painter, and a pointer left behind would outlive
// the object. The test keeps a painter that somebody else has installed since.
CTopDlg::~CTopDlg()
{
    if (g_pMenuPainter == this)
        SetMenuPainter(nullptr);
}

// The order matters: the menus must be loaded before the language mark and the menu texts can be
// set, and the speak state must be reset before the tooltip takes its first text from it.
bool CTopDlg::OnInitDialog()
{
    SkinButtons();
    dsEnableMenuNoBorder(false);
    LoadMenus();
    InitLanguageMenu();
    // Speak, live and control start from 0 here, whatever was set before. The chairman, record and
    // enable flags are not reset and keep earlier values.
    m_nSpeakState = 0;
    m_nLiveState = 0;
    m_nControlState = 0;
    // The media-share panel comes with media sharing; until then its command stays grey.
    ApplyLanguage();

    m_pToolTip = new CToolTipCtrlEx(this);
    m_pToolTip->RemoveBorder();
    m_pToolTip->SetTipTextColor(0x000000);
    m_pToolTip->SetTipBkColor(0xFFFFFF);
    if (QWidget* speak = GetDlgItem(IDC_SPEAK)) {
        m_pToolTip->AddTool(speak, SpeakToolTip());
        // Lets eventFilter see the speak button's mouse events and relay them to the tooltip.
        speak->installEventFilter(this);
    }
    InitMenuPainter();
    RefreshCommandItems();
    return true;
}

// Skins the buttons and also connects their clicks, so it may run only once per bar: a second call
// would connect every handler again, and one press would then emit its signal twice.
void CTopDlg::SkinButtons()
{
    dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("faketoolbar"), 1);
    for (const ButtonSkin& button : kButtons) {
        QWidget* window = GetDlgItem(button.id);
        dsSkinWindow(window, SKIN_BUTTON, QString::fromLatin1(button.style), button.redraw);
        if (button.image)
            dsSetDrawItemValue(window, QStringLiteral("special.image"), QString::fromLatin1(button.image));
    }
    dsSetDrawItemValue(GetDlgItem(IDC_CLOSE_SYS), QStringLiteral("button.image"),
                       QStringLiteral("#stardard.sysclose.button"));
    dsSetDrawItemValue(GetDlgItem(IDC_SPEAK), QStringLiteral("special.image"), QStringLiteral("button.applyspeak"));
    dsSetDrawItemValue(GetDlgItem(IDC_CONTROL), QStringLiteral("special.image"), QStringLiteral("button.Presenter_1"));

    // Skips an id that has no button. With the bar as context object, the connections end when it
    // is destroyed.
    auto onClick = [this](int id, auto handler) {
        if (auto* button = GetControl<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_TOOLS, [this] { OnToolsButton(); });
    onClick(IDC_LAYOUT, [this] {
        // The marks are set again from the bar's own members each time the menu opens, so they are
        // right even if items were taken out and put back meanwhile. The two follow items are
        // enabled for the chairman only.
        QMenu* menu = Menu(TopBarMenus::IDR_LAYOUT);
        if (m_nLayoutMode >= 0 && m_nLayoutMode <= 2)
            CheckMenuRadioItem(menu, GetMenuItemID(menu, m_nLayoutMode));
        CheckMenuItem(menu, TopBarMenus::ID_FOLLOW_LAYOUT, m_bFollowLayout);
        CheckMenuItem(menu, TopBarMenus::ID_FOLLOW_VIDEO, m_bFollowVideo);
        EnableMenuItem(menu, TopBarMenus::ID_FOLLOW_LAYOUT, m_bChairman);
        EnableMenuItem(menu, TopBarMenus::ID_FOLLOW_VIDEO, m_bChairman);
        ShowMenu(IDC_LAYOUT, TopBarMenus::IDR_LAYOUT);
    });
    onClick(IDC_CHAIRMAN, [this] { OnChairmanButton(); });
    onClick(IDC_SETTINGS, [this] { m_sigSettings.Emit(); });
    onClick(IDC_SPEAK, [this] { OnSpeakButton(); });
    onClick(IDC_CONTROL, [this] { m_sigControlRequest.Emit(); });
    onClick(IDC_LANGUAGE, [this] { ShowMenu(IDC_LANGUAGE, TopBarMenus::IDR_LANGUAGE); });
    onClick(IDC_MUSIC, [this] { m_sigBackgroundMusic.Emit(); });
    onClick(IDC_LIVE, [this] { ShowMenu(IDC_LIVE, TopBarMenus::IDR_LIVE); });
    onClick(IDC_RECORD, [this] { ShowMenu(IDC_RECORD, TopBarMenus::IDR_RECORD, true); });
    onClick(IDC_CLOSE_SYS, [this] { m_sigExit.Emit(); });
}

// Stores the outer menu of each template by its id; the popup that is shown is the first submenu,
// which Menu() returns. The sync video menu sits inside the chairman popup, so it can be fetched
// only after the loop.
void CTopDlg::LoadMenus()
{
    for (const MenuTemplate* menu : {&TopBarMenus::Live(), &TopBarMenus::Record(), &TopBarMenus::Chairman(),
                                     &TopBarMenus::Layout(), &TopBarMenus::Tools(), &TopBarMenus::ApplyChairman(),
                                     &TopBarMenus::Language()})
        m_Menus[menu->id] = LoadMenuTemplate(*menu, this);
    m_pSyncVideoMenu = GetSubMenu(Menu(TopBarMenus::IDR_CHAIRMAN), TopBarMenus::kSyncVideoPosition);
}

// Null for an id that has not been loaded, which includes any call before LoadMenus.
QMenu* CTopDlg::Menu(int templateId) const
{
    const auto found = m_Menus.find(templateId);
    return found == m_Menus.end() ? nullptr : GetSubMenu(found->second, 0);
}

namespace {

// Ties a menu command to its locale and is read both ways: SetLocale looks for the command of a
// locale, OnLanguageMenu for the locale of a command. Adding a language also needs its case in
// OnCommand.
struct LanguageCommand
{
    int command;
    const char* locale;
};

constexpr LanguageCommand kLanguageCommands[] = {
    {TopBarMenus::ID_LANGUAGE_CN, "zh_CN"},
    {TopBarMenus::ID_LANGUAGE_TW, "zh_TW"},
    {TopBarMenus::ID_LANGUAGE_EN, "en_US"},
};

} // namespace

void CTopDlg::InitLanguageMenu()
{
    SetLocale(CMeetingApp::GetLocaleName());
}

// Clears all the marks before setting one. This matters for a locale outside the table: ja_JP, for
// example, leaves no language marked, where otherwise the previous one would stay marked.
void CTopDlg::SetLocale(const QString& locale)
{
    m_strLocale = locale;
    QMenu* menu = Menu(TopBarMenus::IDR_LANGUAGE);
    for (const LanguageCommand& language : kLanguageCommands)
        CheckMenuItem(menu, language.command, false);
    for (const LanguageCommand& language : kLanguageCommands) {
        if (m_strLocale == QLatin1String(language.locale))
            CheckMenuRadioItem(menu, language.command);
    }
}

void CTopDlg::InitMenuPainter()
{
    InitMenuSkin(MENU_SKIN_FLATBORDER, 8, false);
    SetMenuPainter(this);
    // Colours are COLORREF values, with blue in the high byte and red in the low one: 0xFEF4E9 is
    // red E9, green F4, blue FE, a very light blue. Written as RGB the channels would be swapped.
    SetMenuSysColor(kMenuBackground, 0xFEF4E9);
    SetMenuSysColor(kMenuText, 0x000000);
    SetMenuSysColor(kMenuHighlightText, 0xFFFFFF);
    SetMenuSysColor(kMenuShadow, 0x826446);
}

bool CTopDlg::PaintFrameBorder(QPainter&, const QRect&)
{
    return false;
}

// The only one of the four paint hooks that draws: it fills the band with the shadow colour set in
// InitMenuPainter and returns true. The other three draw nothing and return false.
bool CTopDlg::PaintSideBand(QPainter& painter, const QRect& band, int)
{
    painter.fillRect(band, ColorrefToQColor(GetMenuSysColor(kMenuShadow)));
    return true;
}

bool CTopDlg::PaintClientBackground(QPainter&, const QRect&, const QRect&)
{
    return false;
}

bool CTopDlg::PaintFrameBackground(QPainter&, const QRect&)
{
    return false;
}

// --- labels ---

void CTopDlg::SetButtonLabel(int id, const QString& text)
{
    dsSetDrawItemValue(GetDlgItem(id), QStringLiteral("special.text"), text);
}

void CTopDlg::SetButtonImage(int id, const QString& image)
{
    dsSetDrawItemValue(GetDlgItem(id), QStringLiteral("special.image"), image);
}

void CTopDlg::SetButtonPressed(int id, bool pressed)
{
    dsSetDrawItemValue(GetDlgItem(id), kStatus, pressed ? kPressed : kNormal);
}

// Callers pass one text and leave the other empty: normal for the idle look, highlight for the
// active one. Both skin values are written each time, so the text of the previous state is
// emptied. If both were given, highlight would win as the button's text.
void CTopDlg::SetLinkText(int id, const QString& normal, const QString& highlight)
{
    QWidget* button = GetDlgItem(id);
    dsSetDrawItemValue(button, QStringLiteral("Link.text"), normal);
    dsSetDrawItemValue(button, QStringLiteral("Red.Link.text"), highlight);
    // The visible text is the one that is filled.
    if (auto* push = qobject_cast<QAbstractButton*>(button))
        push->setText(highlight.isEmpty() ? normal : highlight);
}

// Does nothing before initialization; OnInitDialog calls it once the menus are there, so texts set
// too early are not lost.
void CTopDlg::ApplyLanguage()
{
    if (!IsInitialized())
        return;
    SetLiveState(m_nLiveState);
    RefreshRecordControls();
    SetButtonLabel(IDC_CHAIRMAN, g_TBM_label_chairman);
    SetButtonLabel(IDC_LAYOUT, g_TbM_label_layout);
    SetButtonLabel(IDC_SETTINGS, g_TBM_label_setting);
    SetButtonLabel(IDC_TOOLS, g_TBM_label_chairManFunc);
    SetButtonLabel(IDC_LANGUAGE, g_SSM_label_language);
    // The setters relabel the two request buttons and keep their enabled state.
    const bool speakEnabled = GetDlgItem(IDC_SPEAK)->isEnabled();
    const bool controlEnabled = GetDlgItem(IDC_CONTROL)->isEnabled();
    // Both setters work out the enabled state anew. Without the values saved above, a change of
    // language would switch on a speak button that OnSpeakButton has just switched off to await an
    // answer.
    SetSpeakState(m_nSpeakState);
    SetControlState(m_nControlState);
    GetDlgItem(IDC_SPEAK)->setEnabled(speakEnabled);
    GetDlgItem(IDC_CONTROL)->setEnabled(controlEnabled);
    SetBackgroundMusicState(m_bBkMusicPlaying);
    QMenu* layout = Menu(TopBarMenus::IDR_LAYOUT);
    SetMenuItemText(layout, TopBarMenus::ID_LAYOUT_DATA, g_TBM_label_modeName_data);
    SetMenuItemText(layout, TopBarMenus::ID_LAYOUT_SYNTHETIC, g_TBM_label_modeName_synthetic);
    SetMenuItemText(layout, TopBarMenus::ID_LAYOUT_VIDEO, g_TBM_label_modeName_video);
    SetMenuItemText(layout, TopBarMenus::ID_FOLLOW_LAYOUT, g_Top_Menu_FollowLayout);
    SetMenuItemText(layout, TopBarMenus::ID_FOLLOW_VIDEO, g_Top_Menu_FollowVideo);
    ApplyMenuLanguage();
    // Comes last because the widths are measured from the new texts.
    LayoutButtons();
}

// State 0 is no request, 1 is speaking and 2 is a request still waiting. Any other state gives an
// empty tip.
QString CTopDlg::SpeakToolTip() const
{
    switch (m_nSpeakState) {
    case 0: return g_TOOLTIP_Speaker_Request;
    case 1: return g_TOOLTIP_Speaker_Allow;
    case 2: return g_TOOLTIP_Speaker_Pending;
    default: return QString();
    }
}

// --- layout ---

void CTopDlg::OnSize(int, int, int)
{
    LayoutButtons();
}

// Builds the layout from scratch on each call: it registers the buttons again, measures their
// labels, gets the rows for the product's features and the local role, and fits them into the
// present size. Because the rows depend on m_bChairman, a new role shows in the arrangement only
// after another call. A resize can arrive before the controls exist, hence the first test.
void CTopDlg::LayoutButtons()
{
    if (!GetDlgItem(IDC_TOOLS) || !IsInitialized())
        return;
    m_Layout.RemoveAllWidgets();
    for (const ButtonSkin& button : kButtons)
        m_Layout.AddWidget(button.layoutName, GetDlgItem(button.id));
    auto textWidth = [this](int id, const QString& text) { return CMeetingApp::GetTextWidth(GetDlgItem(id), text, true); };
    TopBarWidths widths;
    widths.tools = textWidth(IDC_TOOLS, g_TBM_label_chairManFunc);
    widths.layout = textWidth(IDC_LAYOUT, g_TbM_label_layout);
    widths.chairman = textWidth(IDC_CHAIRMAN, g_TBM_label_chairman);
    widths.settings = textWidth(IDC_SETTINGS, g_TBM_label_setting);
    // Each request button is as wide as the label it shows: the waiting label
    // is longer than the stop label in some languages and would be cut.
    widths.speak = textWidth(IDC_SPEAK, m_nSpeakState == 0   ? g_CBM_label_speech
                                        : m_nSpeakState == 2 ? g_CBM_label_speakWaiting
                                                             : g_CBM_label_Stopspeak);
    widths.control = textWidth(IDC_CONTROL, m_nControlState == 0   ? g_TBM_label_ApplySpeaker
                                            : m_nControlState == 2 ? g_CBM_label_speakWaiting
                                                                   : g_TBM_label_CancelSpeaker);
    widths.language = textWidth(IDC_LANGUAGE, g_SSM_label_language);
    widths.music = textWidth(IDC_MUSIC, g_Top_label_StartStopBK);
    // The live and record buttons change their text without a new layout:
    // wide enough for each of their texts.
    widths.live = std::max({textWidth(IDC_LIVE, g_ULM_menu_StartLive), textWidth(IDC_LIVE, g_ULM_menu_Living),
                            textWidth(IDC_LIVE, g_BOTTOMDLG_btn_LivePause)});
    widths.record = std::max(textWidth(IDC_RECORD, g_TBM_label_MeetingRecord), textWidth(IDC_RECORD, g_TBM_label_Recording));
    TopBarFeatures features;
    const MeetingFeatures meeting = m_core.Features();
    features.useVideo = meeting.video;
    features.useAudio = meeting.audio;
    features.useDocList = meeting.docList;
    features.useBkMusic = meeting.backgroundMusic;
    features.productType = m_core.ProductType();
    m_LayoutRows = TopBarLayout::Rows(features, m_bChairman, widths);
    CEva eva;
    for (const std::string& row : m_LayoutRows)
        eva.AddRow(row);
    m_Layout.SetLayout(eva);
    m_Layout.DoLayout(width(), height());
}

// --- state setters ---

void CTopDlg::SetLiveState(int state)
{
    if (IsInitialized()) {
        QMenu* live = Menu(TopBarMenus::IDR_LIVE);
        // 0 means not started, 1 live, and anything else paused. The button tells the present
        // state while the menu item offers the next action: in state 1 the button shows
        // g_ULM_menu_Living and the item g_ULM_menu_StopLive.
        if (state == 0) {
            SetLinkText(IDC_LIVE, g_ULM_menu_StartLive, QString());
            SetMenuItemText(live, TopBarMenus::ID_LIVE, g_ULM_menu_StartLive);
        } else if (state == 1) {
            SetLinkText(IDC_LIVE, QString(), g_ULM_menu_Living);
            SetMenuItemText(live, TopBarMenus::ID_LIVE, g_ULM_menu_StopLive);
        } else {
            SetLinkText(IDC_LIVE, g_BOTTOMDLG_btn_LivePause, QString());
            SetMenuItemText(live, TopBarMenus::ID_LIVE, g_ULM_menu_ReStartLive);
        }
        SetButtonPressed(IDC_LIVE, state == 1);
        GetDlgItem(IDC_LIVE)->update();
    }
    m_nLiveState = state;
}

void CTopDlg::SetServerRecordState(int state)
{
    // A repeated report of the same state ends here and causes no redraw.
    if (state == m_nServerRecordState)
        return;
    m_nServerRecordState = state;
    RefreshRecordControls();
}

void CTopDlg::SetLocalRecordState(bool recording)
{
    if (recording == m_bLocalRecording)
        return;
    m_bLocalRecording = recording;
    RefreshRecordControls();
    // The tools menu's recording item reads the same state.
    if (m_core.ProductType() == 0)
        SetRecordRight(m_bRecordRight);
}

// Derives texts, pressed look and enabled state from the stored members alone, so a caller changes
// its member first and then calls this.
void CTopDlg::RefreshRecordControls()
{
    if (!IsInitialized())
        return;
    QMenu* record = Menu(TopBarMenus::IDR_RECORD);
    SetMenuItemText(record, TopBarMenus::ID_RECORD_LOCAL,
                    m_bLocalRecording ? g_ULM_menu_recordlocal_stop : g_ULM_menu_recordlocal_start);
    SetMenuItemText(record, TopBarMenus::ID_RECORD_SERVER,
                    m_nServerRecordState == 1 ? g_ULM_menu_recordserver_stop : g_ULM_menu_recordserver_start);
    EnableMenuItem(record, TopBarMenus::ID_RECORD_LOCAL, m_bRecordRight);
    EnableMenuItem(record, TopBarMenus::ID_RECORD_SERVER, m_bChairman);
    // One running recording is enough, and only server state 1 counts as running. If the local
    // recording stops while the server still records, the button keeps its active look.
    const bool recording = m_bLocalRecording || m_nServerRecordState == 1;
    if (recording)
        SetLinkText(IDC_RECORD, QString(), g_TBM_label_Recording);
    else
        SetLinkText(IDC_RECORD, g_TBM_label_MeetingRecord, QString());
    SetButtonPressed(IDC_RECORD, recording);
    // Either right opens the button because the menu serves both: the local item needs the record
    // right, the server item the chairman. A chairman without the record right can open the menu
    // but finds the local item grey.
    GetDlgItem(IDC_RECORD)->setEnabled(m_bToolsEnabled && (m_bChairman || m_bRecordRight) && IsButtonWired(IDC_RECORD));
    GetDlgItem(IDC_RECORD)->update();
}

void CTopDlg::SetSpeakState(int state)
{
    // The state is the index into the image and label arrays, so a value outside 0 to 2 must not
    // get in. It leaves the old look in place but is still stored below.
    if (IsInitialized() && state >= 0 && state <= 2) {
        static const char* const kImages[] = {"button.applyspeak", "button.speaking", "button.speakpending"};
        const QString labels[] = {g_CBM_label_speech, g_CBM_label_Stopspeak, g_CBM_label_speakWaiting};
        SetButtonPressed(IDC_SPEAK, state != 0);
        SetButtonImage(IDC_SPEAK, QString::fromLatin1(kImages[state]));
        SetButtonLabel(IDC_SPEAK, labels[state]);
    }
    m_nSpeakState = state;
    if (!IsInitialized())
        return;
    // The first ApplyLanguage in OnInitDialog comes through here before the tooltip is created.
    if (m_pToolTip)
        m_pToolTip->UpdateTipText(SpeakToolTip(), GetDlgItem(IDC_SPEAK));
    GetDlgItem(IDC_SPEAK)->update();
    // This gives the button back after OnSpeakButton has switched it off, provided the tools are
    // on and EnableSpeakButton allows it.
    GetDlgItem(IDC_SPEAK)->setEnabled(m_bToolsEnabled && m_bSpeakButton);
    // The new label may be wider or narrower than the last, and the button is sized to the label
    // it shows.
    LayoutButtons();
}

// The states are numbered as for speaking: 0 idle, 1 active, 2 waiting. The image numbers do not
// follow them: waiting uses Presenter_2 and active Presenter_3. An unknown value keeps the old
// look but is stored.
void CTopDlg::SetControlState(int state)
{
    if (IsInitialized()) {
        if (state == 0) {
            SetButtonPressed(IDC_CONTROL, false);
            SetButtonImage(IDC_CONTROL, QStringLiteral("button.Presenter_1"));
            SetButtonLabel(IDC_CONTROL, g_TBM_label_ApplySpeaker);
        } else if (state == 2) {
            SetButtonPressed(IDC_CONTROL, true);
            SetButtonImage(IDC_CONTROL, QStringLiteral("button.Presenter_2"));
            SetButtonLabel(IDC_CONTROL, g_CBM_label_speakWaiting);
        } else if (state == 1) {
            SetButtonPressed(IDC_CONTROL, true);
            SetButtonImage(IDC_CONTROL, QStringLiteral("button.Presenter_3"));
            SetButtonLabel(IDC_CONTROL, g_TBM_label_CancelSpeaker);
        }
    }
    m_nControlState = state;
    if (!IsInitialized())
        return;
    GetDlgItem(IDC_CONTROL)->update();
    GetDlgItem(IDC_CONTROL)->setEnabled(m_bToolsEnabled);
    LayoutButtons();
}

void CTopDlg::SetBackgroundMusicState(bool playing)
{
    m_bBkMusicPlaying = playing;
    if (IsInitialized())
        SetButtonLabel(IDC_MUSIC, playing ? g_Top_label_StartStopBK : g_Top_label_StartPlayBK);
}

void CTopDlg::SetChairman(bool chairman)
{
    m_bChairman = chairman;
    if (!IsInitialized())
        return;
    // For this product type the live and record buttons depend on the role, so both are worked out
    // again. In other types this method leaves them alone.
    if (m_core.ProductType() == 1) {
        GetDlgItem(IDC_LIVE)->setEnabled(m_bToolsEnabled && chairman && IsButtonWired(IDC_LIVE));
        RefreshRecordControls();
    }
    if (m_core.Features().backgroundMusic)
        LayoutButtons();
    // Gaining the role opens the layout button. Losing it changes nothing here: m_bLayoutButton
    // keeps its value until EnableLayoutButton is called again.
    if (chairman)
        EnableLayoutButton(true, true);
}

// The master switch for the nine buttons listed; music, time and close are not touched. The flag
// is stored because the other setters combine it with their own conditions. Switching on first
// enables all nine and then takes back those whose own state forbids it, so that order must stay.
void CTopDlg::EnableTools(bool enable)
{
    m_bToolsEnabled = enable;
    if (!IsInitialized())
        return;
    for (int id : {IDC_TOOLS, IDC_CHAIRMAN, IDC_LAYOUT, IDC_SETTINGS, IDC_RECORD, IDC_LIVE, IDC_SPEAK, IDC_CONTROL,
                   IDC_LANGUAGE})
        GetDlgItem(id)->setEnabled(enable);
    if (enable) {
        // Switched on, each button keeps what its own state allows.
        GetDlgItem(IDC_LAYOUT)->setEnabled(m_bLayoutButton);
        GetDlgItem(IDC_SPEAK)->setEnabled(m_bSpeakButton);
        for (int id : {IDC_LIVE, IDC_RECORD, IDC_LANGUAGE})
            if (!IsButtonWired(id))
                GetDlgItem(id)->setEnabled(false);
    }
}

// The wish is remembered while the tools are off, and EnableTools applies it when they come on
// again.
void CTopDlg::EnableSpeakButton(bool enable)
{
    m_bSpeakButton = enable;
    if (IsInitialized())
        GetDlgItem(IDC_SPEAK)->setEnabled(enable && m_bToolsEnabled);
}

// Both arguments must be true, and only their combination is kept. After a call with true and
// false, EnableTools(true) still leaves the button grey.
void CTopDlg::EnableLayoutButton(bool allowed, bool enable)
{
    m_bLayoutButton = allowed && enable;
    if (IsInitialized())
        GetDlgItem(IDC_LAYOUT)->setEnabled(m_bLayoutButton && m_bToolsEnabled);
}

// The mode is also the item's position in the menu, so the first three items must stay in the
// order data, synthetic, video that OnLayoutMenu uses. It emits no signal, so the owner can report
// a mode without getting it back as a request.
void CTopDlg::SetLayoutModeCheck(int mode)
{
    m_nLayoutMode = mode;
    QMenu* menu = Menu(TopBarMenus::IDR_LAYOUT);
    if (mode >= 0 && mode <= 2)
        CheckMenuRadioItem(menu, GetMenuItemID(menu, mode));
}

void CTopDlg::SetFollowLayoutCheck(bool on)
{
    m_bFollowLayout = on;
    CheckMenuItem(Menu(TopBarMenus::IDR_LAYOUT), TopBarMenus::ID_FOLLOW_LAYOUT, on);
}

void CTopDlg::SetFollowVideoCheck(bool on)
{
    m_bFollowVideo = on;
    CheckMenuItem(Menu(TopBarMenus::IDR_LAYOUT), TopBarMenus::ID_FOLLOW_VIDEO, on);
}

void CTopDlg::ClearFollowChecks()
{
    SetFollowLayoutCheck(false);
    SetFollowVideoCheck(false);
}

void CTopDlg::SetMediaDuration(int64_t seconds, int64_t)
{
    // Kept for the media-share panel, which forwards once it exists.
    m_nMediaDuration = seconds;
}

void CTopDlg::SetMediaPosition(int64_t seconds, int64_t)
{
    m_nMediaPosition = seconds;
}

// --- buttons and commands ---

void CTopDlg::ShowMenu(int buttonId, int templateId, bool rightAligned)
{
    QWidget* button = GetDlgItem(buttonId);
    QMenu* menu = Menu(templateId);
    if (!button || !menu)
        return;
    RefreshWiredItems(menu);
    const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
    // QRect's right and bottom are the last pixels inside, so 1 is added to get just past the
    // button. For a button at 100, 10 with size 60 by 16, the left corner becomes 100, 26 and the
    // right one 160, 26.
    const QPoint corner = rightAligned ? rect.bottomRight() + QPoint(1, 1) : rect.bottomLeft() + QPoint(0, 1);
    dsTrackPopupMenu(menu, TPM_RIGHTBUTTON, corner.x(), corner.y(), this);
}

void CTopDlg::OnSpeakButton()
{
    // The intent only: the window asks for the floor or withdraws, by the
    // local participant's floor state, through the server door.
    m_sigSpeakRequest.Emit();
    // Enabled again by the next SetSpeakState, so a second press cannot send twice.
    GetDlgItem(IDC_SPEAK)->setEnabled(false);
}

void CTopDlg::OnLayoutMenu(int command)
{
    CheckMenuRadioItem(Menu(TopBarMenus::IDR_LAYOUT), command);
    // Data gives 0, video 2 and the remaining command, synthetic, 1. OnCommand sends only these
    // three here.
    const int mode = command == TopBarMenus::ID_LAYOUT_DATA ? 0 : command == TopBarMenus::ID_LAYOUT_VIDEO ? 2 : 1;
    m_nLayoutMode = mode;
    m_sigLayoutMode.Emit(mode);
}

void CTopDlg::OnFollowCommand(int command)
{
    // The bar's own flag, not the menu's mark, says what holds: the items
    // leave the menu outside the live product, and the mark goes with them.
    if (command == TopBarMenus::ID_FOLLOW_LAYOUT) {
        // The setter flips the member first, so the signal carries the new value: from false, the
        // first press marks the item and emits true.
        SetFollowLayoutCheck(!m_bFollowLayout);
        m_sigFollow.Emit(FollowCommand::Layout, m_bFollowLayout);
    } else {
        SetFollowVideoCheck(!m_bFollowVideo);
        m_sigFollow.Emit(FollowCommand::Video, m_bFollowVideo);
    }
}

void CTopDlg::OnLanguageMenu(int command)
{
    // The fallback for a command missing from the table; the three that OnCommand passes are all
    // in it.
    QString locale = QStringLiteral("en_US");
    for (const LanguageCommand& language : kLanguageCommands) {
        if (language.command == command)
            locale = QLatin1String(language.locale);
    }
    if (locale == m_strLocale)
        return;
    // The bar takes the locale once the window has switched (SetLocale);
    // until then the mark stays on the language the texts are in.
    m_sigLanguage.Emit(locale);
    // If the receiver called SetLocale during the signal, m_strLocale is already the new one and
    // this only confirms it. If it refused, the mark returns to the language still in use.
    SetLocale(m_strLocale);
}

void CTopDlg::OnCommand(int command)
{
    switch (command) {
    case TopBarMenus::ID_LAYOUT_DATA:
    case TopBarMenus::ID_LAYOUT_SYNTHETIC:
    case TopBarMenus::ID_LAYOUT_VIDEO:
        OnLayoutMenu(command);
        return;
    case TopBarMenus::ID_FOLLOW_LAYOUT:
    case TopBarMenus::ID_FOLLOW_VIDEO:
        OnFollowCommand(command);
        return;
    case TopBarMenus::ID_LANGUAGE_CN:
    case TopBarMenus::ID_LANGUAGE_TW:
    case TopBarMenus::ID_LANGUAGE_EN:
        OnLanguageMenu(command);
        return;
    case TopBarMenus::ID_LIVE:
        // The current state goes along, so the receiver can tell whether the press means start,
        // stop or resume. The bar's own state changes only through SetLiveState.
        m_sigLive.Emit(m_nLiveState);
        return;
    case TopBarMenus::ID_RECORD_LOCAL:
        m_sigLocalRecord.Emit();
        return;
    case TopBarMenus::ID_RECORD_SERVER:
        m_sigServerRecord.Emit();
        return;
    default:
        // Other commands are passed on only within the bar's own id range; the rest are dropped
        // without notice.
        if (command >= TopBarMenus::ID_MENU_FIRST && command <= TopBarMenus::ID_MENU_LAST)
            OnMenuCommand(command);
        return;
    }
}

// The whole wParam is taken as the command id, so it must carry no notification code in its high
// word. Each WM_COMMAND counts as handled, even one that OnCommand ignores.
bool CTopDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_COMMAND) {
        OnCommand(static_cast<int>(wParam));
        result = 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

// Translates the speak button's mouse events into the window messages the tooltip understands,
// then passes the event on to the base class.
bool CTopDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pToolTip && watched == GetDlgItem(IDC_SPEAK)) {
        UINT message = 0;
        switch (event->type()) {
        case QEvent::MouseMove: message = CToolTipCtrlEx::WM_MOUSEMOVE; break;
        case QEvent::MouseButtonPress: message = CToolTipCtrlEx::WM_LBUTTONDOWN; break;
        case QEvent::MouseButtonRelease: message = CToolTipCtrlEx::WM_LBUTTONUP; break;
        default: break;
        }
        if (message != 0) {
            // The cast is valid because message is set only for the three mouse event types above.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The tip text is renewed before the relay, so a tip that opens now matches the
            // current speak state.
            m_pToolTip->UpdateTipText(SpeakToolTip(), GetDlgItem(IDC_SPEAK));
            m_pToolTip->RelayMouseEvent(message, GetDlgItem(IDC_SPEAK), mouse->globalPosition().toPoint());
        }
    }
    return CDialogBase::eventFilter(watched, event);
}
