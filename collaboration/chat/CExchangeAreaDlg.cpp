/*
 * Keeps a public chat pane and one pane for each private partner behind a strip of tabs. A tab's
 * data holds the partner's id, or kPublicTabData, and this id links tab, conversation and pane,
 * while tab positions are looked up when needed. OnChatMessage passes a record to its pane and
 * opens a private tab if there is none; what a pane sends leaves through ForwardSend and
 * m_sigSend. Whatever comes before initialisation waits in m_early and is replayed by
 * OnInitDialog. A message for a pane that is not in front marks its conversation unread, and the
 * timer makes that tab flash until it is selected.
 */
#include "CExchangeAreaDlg.h"

#include "CEva.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CChatTabCtrl.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CExchangeAreaDlg::IDC_EXCHANGE_TAB, K::Custom, 2, 2, 176, 116},
};

const DialogTemplate kTemplate{CExchangeAreaDlg::IDD, 180, 120, "MS Shell Dlg", 9, kControls};

constexpr int kTabWidth = 80;
constexpr int kTabHeight = 25;
constexpr int kTabSelBitmap = 234;
constexpr int kTabNormalBitmap = 235;
constexpr int kTabFlashBitmap = 244;

} // namespace

CExchangeAreaDlg::CExchangeAreaDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    // Set in the constructor, so that it is known before the controls are created; the template
    // itself only reserves the place for a custom control.
    SetControlFactory(IDC_EXCHANGE_TAB, [](const DialogControl&, QWidget* owner) -> QWidget* {
        auto* tabs = new CChatTabCtrl(owner);
        tabs->setUsesScrollButtons(true);
        tabs->setExpanding(false);
        return tabs;
    });
}

CExchangeAreaDlg::~CExchangeAreaDlg()
{
    KillTimer(TIMER_BLINK);
}

CTabCtrlEx* CExchangeAreaDlg::Tabs() const
{
    // Looked up once and kept; as long as the strip does not exist, each call tries again and
    // gives null.
    if (!m_tabs)
        m_tabs = GetControl<CTabCtrlEx>(IDC_EXCHANGE_TAB);
    return m_tabs;
}

std::unique_ptr<CTextAreaDlg> CExchangeAreaDlg::MakePane()
{
    // The caller sets what differs between panes: mode, right to write and visibility.
    auto pane = std::make_unique<CTextAreaDlg>(nullptr, m_pPictures);
    pane->Create(this, true);
    pane->setGeometry(PaneRect());
    pane->m_sigSend.Connect(this, &CExchangeAreaDlg::ForwardSend);
    return pane;
}

bool CExchangeAreaDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 0);
    CTabCtrlEx* tabs = Tabs();
    // Added before currentChanged is connected: the first tab becomes current at once, and
    // OnTabSelected would run before the public pane exists.
    tabs->addTab(g_CM_Tab_openTalk);
    tabs->setTabData(0, QVariant::fromValue(kPublicTabData));
    tabs->SetSelBitmap(kTabSelBitmap).SetNormalBitmap(kTabNormalBitmap).SetFlashBitmap(kTabFlashBitmap);
    connect(tabs, &QTabBar::currentChanged, this, [this] { OnTabSelected(); });
    m_public.pane = MakePane();
    m_public.pane->show();
    // EnablePublicChat may have been called before there was a pane; the member kept its last
    // value.
    m_public.pane->EnableInput(m_bPublicChatEnabled);
    SetTimer(TIMER_BLINK, kBlinkMs);
    OnSize(SIZE_RESTORED, width(), height());
    // What the window handed over before the area existed, in its order.
    for (auto& item : std::exchange(m_early, {})) {
        // The list was emptied before the walk, so the replay does not change what it is walking
        // over.
        if (const auto* notice = std::get_if<EarlyNotice>(&item))
            m_public.pane->InsertNotice(QString(), notice->text);
        else
            OnChatMessage(std::get<AMFVariant>(item));
    }
    return true;
}

QRect CExchangeAreaDlg::PaneRect() const
{
    const CTabCtrlEx* tabs = Tabs();
    if (!tabs)
        return {};
    // The height comes from the dialog, since OnSize cuts the strip down to the tabs' height. With
    // the strip at 4,4 and 300 wide in a dialog 200 high, the area is 300 by 194 and the pane gets
    // 5,29 with 298 by 168.
    const QRect area(tabs->x(), tabs->y(), tabs->width(), height() - tabs->y() - 2);
    return area.adjusted(1, kTabHeight, -1, -1);
}

void CExchangeAreaDlg::OnSize(int, int cx, int cy)
{
    CTabCtrlEx* tabs = Tabs();
    if (!tabs)
        return;
    m_Layout.RemoveAllWidgets();
    m_Layout.AddWidget("ExchangeTab", tabs);
    CEva eva;
    eva.AddRow("EvaLayout, 3, 3, 2, 2");
    eva.AddRow(" zzz,X");
    eva.AddRow(" X,ExchangeTab,");
    m_Layout.SetLayout(eva);
    m_Layout.DoLayout(cx, cy);
    // The strip keeps the tabs' height; the panes take the rest of its cell.
    tabs->resize(tabs->width(), kTabHeight);
    // Read only after the layout, because PaneRect takes x, y and width from the strip just
    // placed.
    const QRect rect = PaneRect();
    if (m_public.pane)
        m_public.pane->setGeometry(rect);
    for (Conversation& conversation : m_private)
        conversation.pane->setGeometry(rect);
    update();
}

CExchangeAreaDlg::Conversation* CExchangeAreaDlg::Find(uint32_t partner)
{
    // The search is written once, in the const overload; the cast takes back only the const added
    // here.
    return const_cast<Conversation*>(std::as_const(*this).Find(partner));
}

const CExchangeAreaDlg::Conversation* CExchangeAreaDlg::Find(uint32_t partner) const
{
    // The public conversation counts as found only when it has its pane, so callers can use the
    // pane of any result. The pointer leads into the area's own conversations: do not keep it
    // across opening or closing one.
    if (partner == kPublicTabData)
        return m_public.pane ? &m_public : nullptr;
    for (const Conversation& conversation : m_private)
        if (conversation.peer == partner)
            return &conversation;
    return nullptr;
}

int CExchangeAreaDlg::TabIndex(uint32_t partner) const
{
    const CTabCtrlEx* tabs = Tabs();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->tabData(i).toUInt() == partner)
            return i;
    return -1;
}

CTextAreaDlg* CExchangeAreaDlg::Pane(uint32_t partner) const
{
    const Conversation* conversation = Find(partner);
    return conversation ? conversation->pane.get() : nullptr;
}

void CExchangeAreaDlg::ForwardSend(AMFVariant record)
{
    m_sigSend.Emit(record);
}

void CExchangeAreaDlg::OnChatMessage(const AMFVariant& record)
{
    // When the queue is full the newcomers are dropped and the earliest items stay. Notices count
    // towards the same limit.
    if (!IsInitialized()) {
        if (m_early.size() < kMaxEarlyItems)
            m_early.emplace_back(record);
        return;
    }
    // Type 0 goes to the public pane, type 2 to a private one, and other types are ignored.
    const int type = record["messagetype"].AsInt();
    if (type == 0) {
        m_public.pane->InsertMessage(record);
        if (CurrentPartner() != kPublicTabData)
            m_public.unread = true;
        return;
    }
    if (type != 2)
        return;
    // If a record has both keys, "meetbuddyID" decides; with neither there is no partner to file
    // it under.
    const char* key = record.HasKey("meetbuddyID") ? "meetbuddyID" : record.HasKey("toID") ? "toID" : nullptr;
    if (!key)
        return;
    const uint32_t peer = record[key].AsUInt();
    if (!Find(peer))
        OpenPrivateChat(peer);
    // Looked up again, because OpenPrivateChat opens nothing for an unknown user. A conversation
    // it did open is already in front, so its first message does not mark it unread.
    Conversation* conversation = peer != kPublicTabData ? Find(peer) : nullptr;
    if (!conversation)
        return;
    conversation->pane->InsertMessage(record);
    if (CurrentPartner() != peer)
        conversation->unread = true;
}

void CExchangeAreaDlg::OpenPrivateChat(uint32_t userId)
{
    if (!IsInitialized() || userId == kPublicTabData)
        return;
    if (Find(userId)) {
        // The user chose a conversation that is open: it comes to the front.
        SelectPane(userId);
        return;
    }
    CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant)
        return;
    if (participant->IsPrivateChatOpen()) {
        // The mark outlived its tab (the area was made anew): a new tab is wanted.
        participant->SetPrivateChatOpen(false);
    }
    CTabCtrlEx* tabs = Tabs();
    Conversation conversation;
    conversation.peer = userId;
    conversation.pane = MakePane();
    conversation.pane->SetMode(CTextAreaDlg::ModePrivate, userId);
    // The pane takes the private right as it stands now, not as it stood at join.
    conversation.pane->EnableInput(m_bPrivateChatEnabled);
    // Stored before its tab becomes current, since ShowSelectedPane finds the pane in m_private.
    m_private.push_back(std::move(conversation));
    const int index = tabs->addTab(participant->GetNickName());
    // The id must be in place before the tab is made current: the visible pane is chosen by it.
    tabs->setTabData(index, QVariant::fromValue(userId));
    participant->SetPrivateChatOpen(true);
    // While this is set, OnTabSelected only switches panes and leaves the unread marks and
    // flashing alone.
    m_bSelecting = true;
    tabs->setCurrentIndex(index);
    m_bSelecting = false;
    ShowSelectedPane();
}

void CExchangeAreaDlg::ShowSelectedPane()
{
    const uint32_t current = Tabs() ? Tabs()->tabData(Tabs()->currentIndex()).toUInt() : kPublicTabData;
    if (m_public.pane)
        m_public.pane->setVisible(current == kPublicTabData);
    // Partners are unique in m_private, so at most one private pane is visible.
    for (Conversation& conversation : m_private)
        conversation.pane->setVisible(conversation.peer == current);
}

void CExchangeAreaDlg::OnTabSelected()
{
    ShowSelectedPane();
    if (m_bSelecting)
        return;
    CTabCtrlEx* tabs = Tabs();
    const int index = tabs->currentIndex();
    // The unread mark goes together with the flash; left set, it would make OnTimer start the
    // flashing again.
    if (Conversation* conversation = Find(tabs->tabData(index).toUInt()))
        conversation->unread = false;
    tabs->SetTabFlash(index, 0);
    tabs->update();
}

void CExchangeAreaDlg::SelectPane(uint32_t partner)
{
    const int index = TabIndex(partner);
    if (index < 0)
        return;
    // setCurrentIndex gives no signal for the tab that is already current, so its marks are
    // cleared by a direct call.
    if (Tabs()->currentIndex() == index)
        OnTabSelected();
    else
        Tabs()->setCurrentIndex(index);
}

uint32_t CExchangeAreaDlg::CurrentPartner() const
{
    const CTabCtrlEx* tabs = Tabs();
    // Without a current tab the public chat counts as the partner, so SendInput then uses the
    // public pane.
    return tabs && tabs->currentIndex() >= 0 ? tabs->tabData(tabs->currentIndex()).toUInt() : kPublicTabData;
}

bool CExchangeAreaDlg::TabHasNoCloseButton(int index) const
{
    const CTabCtrlEx* tabs = Tabs();
    // An index outside the strip counts as a tab without a close button, which makes CloseTab
    // ignore it.
    if (!tabs || index < 0 || index >= tabs->count())
        return true;
    return tabs->tabData(index).toUInt() == kPublicTabData;
}

void CExchangeAreaDlg::CloseTab(int index)
{
    if (TabHasNoCloseButton(index))
        return;
    CTabCtrlEx* tabs = Tabs();
    // Read before the tab is deleted: the rest of the method needs the id, and the index is void
    // afterwards.
    const uint32_t peer = tabs->tabData(index).toUInt();
    // This destroys the partner's pane and its lines with it; opening the chat again starts with
    // an empty pane.
    std::erase_if(m_private, [&](const Conversation& conversation) { return conversation.peer == peer; });
    // Deleting a tab can make a neighbour current for a moment; the flag keeps that neighbour's
    // unread mark from being cleared.
    m_bSelecting = true;
    tabs->DeleteTab(index);
    tabs->setCurrentIndex(TabIndex(kPublicTabData));
    m_bSelecting = false;
    // Called directly as well, because no signal comes if the public tab was current all along.
    ShowSelectedPane();
    // The user may be gone by now, in which case there is no mark to clear.
    if (CParticipant* participant = CParticipantManager::GetInstance()->FindUser(peer))
        participant->SetPrivateChatOpen(false);
}

bool CExchangeAreaDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Both messages carry the tab's index in wParam; the second is a question, answered with 1 for
    // a tab that has no close button.
    if (message == WM_TABEX_CLOSETAB) {
        CloseTab(static_cast<int>(wParam));
        result = 0;
        return true;
    }
    if (message == WM_TABEX_NOCLOSEBUTTON) {
        result = TabHasNoCloseButton(static_cast<int>(wParam)) ? 1 : 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CExchangeAreaDlg::OnTimer(int id)
{
    if (id != TIMER_BLINK)
        return;
    CTabCtrlEx* tabs = Tabs();
    // The timer only switches flashing on, from the unread marks; OnTabSelected switches it off.
    if (m_public.unread)
        tabs->SetTabFlash(TabIndex(kPublicTabData), 1);
    for (const Conversation& conversation : m_private)
        if (conversation.unread)
            tabs->SetTabFlash(TabIndex(conversation.peer), 1);
}

void CExchangeAreaDlg::ShowNotice(const QString&, const QString& text)
{
    // The area keeps its own list of notices, cut to kMaxLines from the oldest end, whether or not
    // the pane exists yet.
    m_notices.push_back(text);
    if (m_notices.size() > CTextAreaDlg::kMaxLines)
        m_notices.removeFirst();
    if (!IsInitialized()) {
        if (m_early.size() < kMaxEarlyItems)
            m_early.emplace_back(EarlyNotice{text});
        return;
    }
    m_public.pane->InsertNotice(QString(), text);
}

void CExchangeAreaDlg::EnablePublicChat(bool enable)
{
    m_bPublicChatEnabled = enable;
    if (m_public.pane)
        m_public.pane->EnableInput(enable);
}

void CExchangeAreaDlg::EnablePrivateChat(bool enable)
{
    // Kept for panes opened later too: OpenPrivateChat applies it to each new one.
    m_bPrivateChatEnabled = enable;
    for (Conversation& conversation : m_private)
        conversation.pane->EnableInput(enable);
}

void CExchangeAreaDlg::ApplyLanguage()
{
    // Only the public tab has a translated caption; private tabs keep the nickname they were
    // opened with.
    if (CTabCtrlEx* tabs = Tabs(); tabs && tabs->count() > 0)
        tabs->setTabText(TabIndex(kPublicTabData), g_CM_Tab_openTalk);
    if (m_public.pane)
        m_public.pane->ApplyLanguage();
    for (Conversation& conversation : m_private)
        conversation.pane->ApplyLanguage();
}

bool CExchangeAreaDlg::SendInput()
{
    CTextAreaDlg* pane = Pane(CurrentPartner());
    return pane && pane->Send();
}

QStringList CExchangeAreaDlg::Lines(uint32_t partner) const
{
    // An unknown partner gives an empty list, the same as a pane without lines.
    const CTextAreaDlg* pane = Pane(partner);
    return pane ? pane->Lines() : QStringList();
}

int64_t CExchangeAreaDlg::ShownLineCount(uint32_t partner) const
{
    const CTextAreaDlg* pane = Pane(partner);
    return pane ? pane->ShownCount() : 0;
}

std::vector<uint32_t> CExchangeAreaDlg::PrivatePartners() const
{
    // In the order the chats were opened, since new ones are appended and closing keeps the order
    // of the rest.
    std::vector<uint32_t> partners;
    for (const Conversation& conversation : m_private)
        partners.push_back(conversation.peer);
    return partners;
}

bool CExchangeAreaDlg::IsPaneBlinking(uint32_t partner) const
{
    const Conversation* conversation = Find(partner);
    // Reports the unread mark itself, so it is true from the message on, before the timer has
    // started the flashing.
    return conversation && conversation->unread;
}

QString CExchangeAreaDlg::PaneTitle(uint32_t partner) const
{
    const int index = TabIndex(partner);
    return index < 0 ? QString() : Tabs()->tabText(index);
}
