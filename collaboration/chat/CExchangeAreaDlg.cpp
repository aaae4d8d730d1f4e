#include "CExchangeAreaDlg.h"

#include "CParticipant.h"
#include "CParticipantManager.h"
#include "ChatLineText.h"
#include "LanguageTexts.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CExchangeAreaDlg::IDC_CHAT_TABS, K::Tab, 0, 0, 180, 12, "", 0},
    DialogControl{CExchangeAreaDlg::IDC_PUBLIC_PANE, K::Custom, 0, 12, 180, 92, "", 0},
    DialogControl{CExchangeAreaDlg::IDC_CHAT_INPUT, K::Edit, 0, 106, 140, 14, "", 0},
    DialogControl{CExchangeAreaDlg::IDC_CHAT_SEND, K::PushButton, 142, 106, 38, 14, "Send", 0},
};

const DialogTemplate kTemplate{CExchangeAreaDlg::IDD, 180, 120, "MS Shell Dlg", 9, kControls};

constexpr int kTabHeight = 24;
constexpr int kInputHeight = 26;
constexpr int kSendWidth = 64;
constexpr int kGap = 2;
// A tab with an unread private line shows in red until it is selected.
const QColor kBlinkColour(0xC0, 0x00, 0x00);

// A plain-text view lays out only the lines it shows, so a burst of lines
// costs little however long the pane is.
QPlainTextEdit* MakeView(QWidget* parent)
{
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->document()->setMaximumBlockCount(CExchangeAreaDlg::kMaxPaneLines);
    return view;
}

} // namespace

CExchangeAreaDlg::CExchangeAreaDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    SetControlFactory(IDC_PUBLIC_PANE, [](const DialogControl&, QWidget* owner) -> QWidget* { return MakeView(owner); });
}

CExchangeAreaDlg::~CExchangeAreaDlg() = default;

bool CExchangeAreaDlg::OnInitDialog()
{
    m_public.view = PublicPane();
    // Lines given before the views existed were counted then; they only
    // still have to show.
    for (const QString& line : m_public.lines)
        m_public.waiting.push_back({line, std::nullopt, true});
    for (auto& [partner, pane] : m_private) {
        pane.view = MakeView(this);
        for (const QString& line : pane.lines)
            pane.waiting.push_back({line, std::nullopt, true});
    }
    ScheduleShow();
    if (QTabBar* tabs = Tabs())
        connect(tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    if (QLineEdit* input = Input()) {
        input->setMaxLength(kMaxInputLength);
        connect(input, &QLineEdit::returnPressed, this, [this] { SendInput(); });
    }
    if (QPushButton* send = SendButton()) {
        // Enter in the input sends once, through the input alone.
        send->setAutoDefault(false);
        send->setDefault(false);
        connect(send, &QPushButton::clicked, this, [this] { SendInput(); });
    }
    ApplyLanguage();
    return true;
}

void CExchangeAreaDlg::ApplyLanguage()
{
    m_public.title = g_CM_Tab_openTalk;
    if (QPushButton* send = SendButton())
        send->setText(g_CM_label_Send.trimmed());
    RefreshTabs();
}

void CExchangeAreaDlg::OnSize(int, int cx, int cy)
{
    const int paneHeight = std::max(0, cy - kTabHeight - kInputHeight - kGap);
    if (QTabBar* tabs = Tabs())
        tabs->setGeometry(0, 0, cx, kTabHeight);
    const uint32_t current = CurrentPartner();
    auto place = [&](Pane& pane, uint32_t partner) {
        if (!pane.view)
            return;
        pane.view->setGeometry(0, kTabHeight, cx, paneHeight);
        pane.view->setVisible(partner == current);
    };
    place(m_public, 0);
    for (auto& [partner, pane] : m_private)
        place(pane, partner);
    const int inputTop = kTabHeight + paneHeight + kGap;
    if (QLineEdit* input = Input())
        input->setGeometry(0, inputTop, std::max(0, cx - kSendWidth - kGap), kInputHeight);
    if (QPushButton* send = SendButton())
        send->setGeometry(std::max(0, cx - kSendWidth), inputTop, kSendWidth, kInputHeight);
}

QTabBar* CExchangeAreaDlg::Tabs() const { return GetControl<QTabBar>(IDC_CHAT_TABS); }
QPlainTextEdit* CExchangeAreaDlg::PublicPane() const { return GetControl<QPlainTextEdit>(IDC_PUBLIC_PANE); }
QLineEdit* CExchangeAreaDlg::Input() const { return GetControl<QLineEdit>(IDC_CHAT_INPUT); }
QPushButton* CExchangeAreaDlg::SendButton() const { return GetControl<QPushButton>(IDC_CHAT_SEND); }

CExchangeAreaDlg::Pane* CExchangeAreaDlg::FindPane(uint32_t partner)
{
    return const_cast<Pane*>(std::as_const(*this).FindPane(partner));
}

const CExchangeAreaDlg::Pane* CExchangeAreaDlg::FindPane(uint32_t partner) const
{
    if (partner == 0)
        return &m_public;
    for (const auto& [id, pane] : m_private)
        if (id == partner)
            return &pane;
    return nullptr;
}

QString CExchangeAreaDlg::PartnerName(uint32_t partner) const
{
    if (const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(partner))
        if (!participant->GetNickName().isEmpty())
            return participant->GetNickName();
    return QString::number(partner);
}

CExchangeAreaDlg::Pane& CExchangeAreaDlg::OpenPane(uint32_t partner, const QString& title)
{
    if (Pane* pane = FindPane(partner))
        return *pane;
    Pane pane;
    pane.title = title.isEmpty() ? PartnerName(partner) : title;
    if (IsInitialized())
        pane.view = MakeView(this);
    m_private.emplace_back(partner, std::move(pane));
    RefreshTabs();
    return m_private.back().second;
}

void CExchangeAreaDlg::AppendLine(Pane& pane, const QString& line, const std::string& format)
{
    pane.lines.push_back(line);
    if (pane.lines.size() > kMaxPaneLines)
        pane.lines.removeFirst();
    if (!pane.view) {
        ++pane.shown;
        return;
    }
    pane.waiting.push_back({line, ChatLineText::Colour(format)});
    ScheduleShow();
}

void CExchangeAreaDlg::ScheduleShow()
{
    if (std::exchange(m_bShowQueued, true))
        return;
    QMetaObject::invokeMethod(this, [this] { ShowWaitingLines(); }, Qt::QueuedConnection);
}

void CExchangeAreaDlg::ShowWaitingLines()
{
    m_bShowQueued = false;
    ShowWaitingLines(m_public);
    for (auto& [partner, pane] : m_private)
        ShowWaitingLines(pane);
}

void CExchangeAreaDlg::ShowWaitingLines(Pane& pane)
{
    if (!pane.view || pane.waiting.empty())
        return;
    QTextDocument* document = pane.view->document();
    // The view keeps the newest lines only: older waiting ones would be
    // dropped again at once.
    const size_t first = pane.waiting.size() > static_cast<size_t>(kMaxPaneLines) ? pane.waiting.size() - kMaxPaneLines : 0;
    for (const WaitingLine& line : pane.waiting)
        pane.shown += line.counted ? 0 : 1;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // One edit for all waiting lines: the view updates and repaints once.
    cursor.beginEditBlock();
    for (size_t i = first; i < pane.waiting.size(); ++i) {
        const WaitingLine& line = pane.waiting[i];
        if (!document->isEmpty())
            cursor.insertBlock();
        // Peer text is inserted as plain text: markup in a line stays visible text.
        QTextCharFormat charFormat;
        if (line.colour)
            charFormat.setForeground(ColorrefToQColor(*line.colour));
        cursor.insertText(line.text, charFormat);
    }
    cursor.endEditBlock();
    pane.waiting.clear();
    pane.view->setTextCursor(cursor);
    pane.view->ensureCursorVisible();
}

void CExchangeAreaDlg::OnChatMessage(const AMFVariant& record)
{
    const unsigned type = record["messagetype"].AsUInt();
    const std::string format = record["messageformat"].AsString();
    const QString line = ChatLineText::Line(record);
    if (type == 0) {
        AppendLine(m_public, line, format);
        return;
    }
    if (type != 2)
        return;
    // An own line carries its target; a received one names its sender.
    const bool own = record.HasKey("toID");
    const uint32_t partner = own ? record["toID"].AsUInt() : record["meetbuddyID"].AsUInt();
    if (partner == 0)
        return;
    const QString title = own ? QString() : QString::fromStdString(record["nickname"].AsString());
    Pane& pane = OpenPane(partner, title);
    AppendLine(pane, line, format);
    if (CurrentPartner() != partner && !pane.blinking) {
        pane.blinking = true;
        RefreshTabs();
    }
}

void CExchangeAreaDlg::OpenPrivateChat(uint32_t userId)
{
    if (userId == 0)
        return;
    OpenPane(userId, QString());
    SelectPane(userId);
}

void CExchangeAreaDlg::ShowNotice(const QString&, const QString& text)
{
    m_notices.push_back(text);
    AppendLine(m_public, text, {});
}

void CExchangeAreaDlg::EnablePublicChat(bool enable)
{
    m_bPublicChatEnabled = enable;
    RefreshInput();
}

void CExchangeAreaDlg::EnablePrivateChat(bool enable)
{
    m_bPrivateChatEnabled = enable;
    RefreshInput();
}

uint32_t CExchangeAreaDlg::CurrentPartner() const
{
    const QTabBar* tabs = Tabs();
    const int index = tabs ? tabs->currentIndex() : 0;
    if (index <= 0 || static_cast<size_t>(index) > m_private.size())
        return 0;
    return m_private[static_cast<size_t>(index - 1)].first;
}

void CExchangeAreaDlg::SelectPane(uint32_t partner)
{
    QTabBar* tabs = Tabs();
    if (!tabs)
        return;
    int index = 0;
    for (size_t i = 0; i < m_private.size(); ++i)
        if (m_private[i].first == partner)
            index = static_cast<int>(i) + 1;
    if (tabs->currentIndex() == index)
        OnTabChanged(index);
    else
        tabs->setCurrentIndex(index);
}

void CExchangeAreaDlg::OnTabChanged(int)
{
    if (m_bRefreshingTabs)
        return;
    const uint32_t current = CurrentPartner();
    if (Pane* pane = FindPane(current); pane && pane->blinking) {
        pane->blinking = false;
        RefreshTabs();
    }
    OnSize(SIZE_RESTORED, width(), height());
    RefreshInput();
}

void CExchangeAreaDlg::RefreshTabs()
{
    QTabBar* tabs = Tabs();
    if (!tabs)
        return;
    m_bRefreshingTabs = true;
    const int current = tabs->currentIndex();
    while (tabs->count() < static_cast<int>(m_private.size()) + 1)
        tabs->addTab(QString());
    tabs->setTabText(0, m_public.title);
    for (size_t i = 0; i < m_private.size(); ++i) {
        const Pane& pane = m_private[i].second;
        const int index = static_cast<int>(i) + 1;
        tabs->setTabText(index, pane.title);
        tabs->setTabTextColor(index, pane.blinking ? kBlinkColour : QColor());
    }
    if (current >= 0)
        tabs->setCurrentIndex(current);
    m_bRefreshingTabs = false;
    RefreshInput();
}

void CExchangeAreaDlg::RefreshInput()
{
    const bool enabled = CurrentPartner() == 0 ? m_bPublicChatEnabled : m_bPrivateChatEnabled;
    if (QLineEdit* input = Input())
        input->setEnabled(enabled);
    if (QPushButton* send = SendButton())
        send->setEnabled(enabled);
}

void CExchangeAreaDlg::SendInput()
{
    QLineEdit* input = Input();
    if (!input)
        return;
    const uint32_t partner = CurrentPartner();
    if (!(partner == 0 ? m_bPublicChatEnabled : m_bPrivateChatEnabled))
        return;
    const QString text = input->text();
    if (text.trimmed().isEmpty())
        return;
    AMFVariant record = AMFVariant::MakeObject();
    record["message"] = text.toStdString();
    record["messageformat"] = "";
    record["messagetype"] = partner == 0 ? 0 : 2;
    record["toID"] = static_cast<unsigned>(partner);
    input->clear();
    m_sigSend.Emit(record);
}

QStringList CExchangeAreaDlg::Lines(uint32_t partner) const
{
    const Pane* pane = FindPane(partner);
    return pane ? pane->lines : QStringList();
}

int64_t CExchangeAreaDlg::ShownLineCount(uint32_t partner) const
{
    const Pane* pane = FindPane(partner);
    return pane ? pane->shown : 0;
}

std::vector<uint32_t> CExchangeAreaDlg::PrivatePartners() const
{
    std::vector<uint32_t> partners;
    for (const auto& [partner, pane] : m_private)
        partners.push_back(partner);
    return partners;
}

bool CExchangeAreaDlg::IsPaneBlinking(uint32_t partner) const
{
    const Pane* pane = FindPane(partner);
    return pane && pane->blinking;
}

QString CExchangeAreaDlg::PaneTitle(uint32_t partner) const
{
    const Pane* pane = FindPane(partner);
    return pane ? pane->title : QString();
}
