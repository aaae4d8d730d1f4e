/*
 * Runs one chat pane: it lays out the boxes, turns the typed text into a ChatRecord and shows the
 * records and notices handed to it. OnInitDialog wires the button, the font chooser and the
 * feedback list, and OnSize picks a grid from the mode and product type. Send emits its record
 * through m_sigSend and does not touch the receive box, so a line shows only once InsertMessage is
 * given it. Received lines share a cached format, a cached time text and one open batch, which
 * ScrollToEndLater closes on the next turn of the event loop.
 */
#include "CTextAreaDlg.h"

#include "CEva.h"
#include "CMyRichEditCtrl.h"
#include "CParticipantManager.h"
#include "ChatFormatStyle.h"
#include "ChatFormatText.h"
#include "ChatMessageWalker.h"
#include "DialogLayoutControls.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using K = DialogControlKind;
using T = CTextAreaDlg;
using LayoutName = LayoutControlName;

// The font button and the "to" label overlap near x 4 here. That works because the grids built in
// OnSize never name both of them in one mode.
constexpr std::array kControls = {
    DialogControl{T::IDC_RICHEDIT_RECV, K::Custom, 2, 2, 546, 80, "", DCS_READONLY | DCS_MULTILINE},
    DialogControl{T::IDC_STATIC_TOUSER, K::Static, 4, 86, 30, 10},
    DialogControl{T::IDC_USER_CBX, K::ComboBox, 36, 84, 60, 60},
    DialogControl{T::IDC_STATIC_FEEDBACK, K::Static, 100, 86, 30, 10},
    DialogControl{T::IDC_FEEDBACK_CBX, K::ComboBox, 132, 84, 60, 60},
    DialogControl{T::IDC_FONT, K::PushButton, 4, 84, 16, 12},
    DialogControl{T::IDC_RICHEDIT_SEND, K::Custom, 2, 98, 500, 40, "", DCS_MULTILINE},
    DialogControl{T::IDC_SEND, K::PushButton, 504, 98, 44, 40},
};

const DialogTemplate kTemplate{T::IDD, 550, 142, "MS Shell Dlg", 8, kControls};

// OnSize's rows refer to the controls by these strings, so a name changed here must change there
// too.
constexpr std::array kLayoutNames = {
    LayoutName{T::IDC_RICHEDIT_RECV, "RichEditRecv"},    LayoutName{T::IDC_RICHEDIT_SEND, "RichEditSend"},
    LayoutName{T::IDC_SEND, "SendTextBtn"},              LayoutName{T::IDC_FONT, "FontBtn"},
    LayoutName{T::IDC_STATIC_TOUSER, "StaticToUser"},    LayoutName{T::IDC_USER_CBX, "UserCbx"},
    LayoutName{T::IDC_STATIC_FEEDBACK, "StaticFeedBack"}, LayoutName{T::IDC_FEEDBACK_CBX, "FeedBackCbx"},
};

// The feedback entries, first the "choose" entry that sends nothing.
const std::array kFeedbackTexts = {&g_TBM_label_Select, &g_TBM_label_clap, &g_TBM_label_oppose, &g_TBM_label_fast,
                                   &g_TBM_label_slow};

// The face the font dialog's empty choice becomes, as other clients expect.
const QString kPuaFace = QStringLiteral("宋体-PUA");

// The local time, read from the time zone once a second: the header shows
// seconds, and asking the zone for every line of a burst costs more than
// inserting the line.
QDateTime CachedLocalClock()
{
    // Each thread keeps its own pair, so the cache needs no lock.
    thread_local qint64 second = -1;
    thread_local QDateTime local;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Compared for difference, not for a later time, so a system clock set back also refreshes the
    // value.
    if (now / 1000 != second) {
        second = now / 1000;
        // The milliseconds are dropped: 5999 and 5001 both give 5000. Calls within one second
        // therefore return equal times, which lets InsertMessage see that its header text still
        // holds.
        local = QDateTime::fromMSecsSinceEpoch(second * 1000);
    }
    return local;
}

CMyRichEditCtrl* MakeBox(const DialogControl& control, QWidget* owner)
{
    auto* box = new CMyRichEditCtrl(owner);
    box->setReadOnly(control.style & DCS_READONLY);
    return box;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. The Qt
// formats are made from m_cfHeader, m_pfHeader and m_pfText, so those must stay declared first.
CTextAreaDlg::CTextAreaDlg(QWidget* parent, const ChatPictureTable* pictures)
    : CDialogBase(kTemplate, parent),
      m_cfSend(ChatFormatText::DefaultSendFormat()),
      m_cfHeader(ChatFormatText::HeaderFormat()),
      m_pfHeader(ChatFormatStyle::HeaderParagraph()),
      m_pfText(ChatFormatStyle::TextParagraph()),
      m_qtHeader(ChatFormatStyle::ToQt(m_cfHeader)),
      m_qtHeaderBlock(ChatFormatStyle::ToQt(m_pfHeader)),
      m_qtTextBlock(ChatFormatStyle::ToQt(m_pfText)),
      m_pPictures(pictures),
      m_clock(CachedLocalClock)
{
    // Both boxes are K::Custom entries in the template, and MakeBox supplies the widget for them.
    SetControlFactory(IDC_RICHEDIT_RECV, MakeBox);
    SetControlFactory(IDC_RICHEDIT_SEND, MakeBox);
}

CTextAreaDlg::~CTextAreaDlg() = default;

// Only a found box is remembered. A call made before the control exists returns null and the next
// call looks again, and the QPointer goes back to null by itself if the box is deleted.
CMyRichEditCtrl* CTextAreaDlg::ReceiveBox() const
{
    if (!m_receiveBox)
        m_receiveBox = GetControl<CMyRichEditCtrl>(IDC_RICHEDIT_RECV);
    return m_receiveBox;
}
CMyRichEditCtrl* CTextAreaDlg::SendBox() const { return GetControl<CMyRichEditCtrl>(IDC_RICHEDIT_SEND); }

// Before the dialog is initialised the values are only stored. Afterwards the layout runs again at
// the present size, because the grid depends on the mode.
void CTextAreaDlg::SetMode(int mode, uint32_t peer)
{
    m_nMode = mode;
    m_nPeer = peer;
    if (IsInitialized())
        OnSize(SIZE_RESTORED, width(), height());
}

bool CTextAreaDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    if (auto* font = GetControl<QPushButton>(IDC_FONT)) {
        dsSkinWindow(font, 103, QStringLiteral("imfont.button"), 0);
        connect(font, &QPushButton::clicked, this, [this] { ChooseFont(); });
    }
    if (auto* send = GetControl<QPushButton>(IDC_SEND)) {
        send->setAutoDefault(false);
        connect(send, &QPushButton::clicked, this, [this] { Send(); });
    }
    if (auto* label = GetControl<QLabel>(IDC_STATIC_TOUSER))
        label->setText(g_TBM_label_To);
    if (auto* label = GetControl<QLabel>(IDC_STATIC_FEEDBACK))
        label->setText(g_TBM_label_feedback);
    if (auto* users = GetControl<QComboBox>(IDC_USER_CBX)) {
        users->addItem(g_TBM_label_All);
        users->setCurrentIndex(0);
    }
    if (auto* feedback = GetControl<QComboBox>(IDC_FEEDBACK_CBX)) {
        // The list is filled and set to its first entry before the signal is connected, so the
        // setup itself never emits m_sigFeedback.
        for (const QString* text : kFeedbackTexts)
            feedback->addItem(*text);
        feedback->setCurrentIndex(0);
        connect(feedback, &QComboBox::currentIndexChanged, this, [this, feedback](int index) {
            // Index 0 is the "choose" entry and -1 is what Qt reports for no selection; neither is
            // feedback.
            if (index > 0)
                m_sigFeedback.Emit(feedback->currentText());
        });
    }
    if (CMyRichEditCtrl* box = SendBox()) {
        box->SetOwner(this);
        box->SetTextLimit(kSendLimit);
        box->SetSendKeyMode(0);
        box->SetDefaultCharFormat(m_cfSend);
    }
    if (CMyRichEditCtrl* box = ReceiveBox()) {
        box->SetOwner(this);
        box->SetParagraphLimit(kReceiveParagraphs);
        box->LayOutOnlyWhatIsSeen();
        box->SetAutoUrlDetect(true);
        box->SetDefaultCharFormat(m_cfSend);
    }
    ApplyLanguage();
    // EnableInput may have been called before the send box existed, when it could only store the
    // flag. This applies the stored state to the box.
    EnableInput(m_bInputEnabled);
    return true;
}

void CTextAreaDlg::ApplyLanguage()
{
    if (auto* font = GetControl<QPushButton>(IDC_FONT))
        font->setToolTip(g_TB_toolTip_fontTypeComboBox);
    if (auto* send = GetControl<QPushButton>(IDC_SEND)) {
        // The caption is given twice, trimmed to the button and untrimmed to the skin's
        // "general.text" item, so a change of wording has to reach both.
        send->setText(g_CM_label_Send.trimmed());
        dsSetDrawItemValue(send, QStringLiteral("general.text"), g_CM_label_Send);
    }
}

// Rebuilds the whole grid on each call, since the mode, the product type and the label widths may
// all have changed. SetProductType only stores its value, which takes effect at the next call
// here. A size that arrives before the receive box exists is ignored.
void CTextAreaDlg::OnSize(int, int cx, int cy)
{
    if (!ReceiveBox())
        return;
    SetLayoutControls(m_Layout, *this, kLayoutNames);
    CEva eva;
    eva.AddRow("EvaLayout,2, 2, 2, 2");
    if (m_nMode == ModeQuestion) {
        // The labels take their text's width: "フィードバック" is wider than 35 pixels.
        auto labelWidth = [this](int id) {
            // The 8 pixels are room beside the text: a 20 pixel text gives 28 and is raised to 35,
            // a 60 pixel text gives 68. A missing label counts as 35.
            const auto* label = GetControl<QLabel>(id);
            return std::max(35, label ? label->fontMetrics().horizontalAdvance(label->text()) + 8 : 0);
        };
        // With label widths of 35 and 90 this row reads " zzz,2,35,60,90,65,X,40,". The rows below
        // must keep the same column order.
        eva.AddRow(QStringLiteral(" zzz,2,%1,60,%2,65,X,40,")
                       .arg(labelWidth(IDC_STATIC_TOUSER))
                       .arg(labelWidth(IDC_STATIC_FEEDBACK))
                       .toStdString());
        eva.AddRow(" X,  RichEditRecv,-,-,-,-,-,-,");
        // Product type 1 gets a row of 20 holding the receiver and feedback controls; others get a
        // row of 2 that names no control.
        eva.AddRow(m_nProductType == 1 ? " 20, ,StaticToUser,UserCbx,StaticFeedBack,FeedBackCbx,,,"
                                       : " 2, ,-,-,-,-,,,");
        eva.AddRow(" 50, RichEditSend,-,-,-,-,-,SendTextBtn,");
    } else {
        // The public and private modes share this grid, the only one that places the font button.
        eva.AddRow(" zzz,2,A,X,40,");
        eva.AddRow(" X,  RichEditRecv,-,-,-,");
        eva.AddRow(" 20, ,FontBtn,,,");
        eva.AddRow(" 50, RichEditSend,-,-,SendTextBtn,");
    }
    m_Layout.SetLayout(eva);
    m_Layout.DoLayout(cx, cy);
}

// WM_CHAT_SEND takes the same path as the send button. It counts as handled even when Send returns
// false, so the base class never sees it.
bool CTextAreaDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_CHAT_SEND) {
        Send();
        result = 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

// Only the send box is disabled; the send button stays clickable, and Send refuses by testing the
// box. The flag is kept even when there is no box yet.
void CTextAreaDlg::EnableInput(bool enable)
{
    m_bInputEnabled = enable;
    if (CMyRichEditCtrl* box = SendBox())
        box->setEnabled(enable);
}

bool CTextAreaDlg::InputEnabled() const
{
    return m_bInputEnabled;
}

// Checks everything that can refuse the line before it clears the box, so a false return leaves
// the typed text in place. A private line with peer 0 skips the lookup of the participant.
bool CTextAreaDlg::Send()
{
    CMyRichEditCtrl* box = SendBox();
    if (!box || !box->isEnabled() || box->GetText().isEmpty())
        return false;
    // The text must be taken before ClearAll below empties the box.
    const QString text = box->ObjectsToText();
    // A peer who has left gets nothing; the typed line stays in the box so
    // it is not lost (it can go to the public pane instead).
    if (m_nMode == ModePrivate && m_nPeer != 0 && !CParticipantManager::GetInstance()->FindUser(m_nPeer)) {
        MessageBox(this, g_CM_label_userOffline, QString(), MB_OK);
        return false;
    }
    box->ClearAll();
    box->setFocus();
    ChatRecord line;
    line.message = text;
    // One format goes with the whole line, taken from m_cfSend and not from the box's contents.
    line.messageFormat = CMyRichEditCtrl::CharFormatToText(m_cfSend).toStdString();
    // A mode that is neither public nor question is sent as private.
    line.messageType = m_nMode == ModePublic ? ChatRecord::Public
        : m_nMode == ModeQuestion            ? ChatRecord::Question
                                             : ChatRecord::Private;
    line.toID = m_nPeer;
    m_sigSend.Emit(line.ToVariant());
    return true;
}

void CTextAreaDlg::ChooseFont()
{
    bool chosen = false;
    QFont initial(ChatFormatStyle::Family(m_cfSend.szFaceName));
    // yHeight is in twips, 20 to a point: 180 gives 9 points. A height of zero or less would not
    // make a usable font size, so 9 points stands in.
    initial.setPointSizeF(m_cfSend.yHeight > 0 ? m_cfSend.yHeight / 20.0 : 9.0);
    initial.setBold(m_cfSend.dwEffects & CFE_BOLD);
    initial.setItalic(m_cfSend.dwEffects & CFE_ITALIC);
    initial.setUnderline(m_cfSend.dwEffects & CFE_UNDERLINE);
    // Cancel here ends the whole choice and leaves m_cfSend as it was; the colour dialog is then
    // not opened.
    const QFont font = QFontDialog::getFont(&chosen, initial, this);
    if (!chosen)
        return;
    // Qt's font dialog has no colour: the colour dialog follows, and its
    // Cancel keeps the colour there was.
    const QColor colour = QColorDialog::getColor(ColorrefToQColor(m_cfSend.crTextColor), this);
    ApplyFont(font, colour.isValid() ? QColorToColorref(colour) : m_cfSend.crTextColor);
}

// Folds a chosen font and colour into m_cfSend, which Send writes out with each line, then gives
// the send box the same format so that typing looks like what is sent.
void CTextAreaDlg::ApplyFont(const QFont& font, COLORREF colour)
{
    CHARFORMAT2W chosen = ChatFormatStyle::FromFont(font, colour, m_cfSend);
    // The trimmed copy only decides whether the face counts as empty. A face with other text in it
    // is kept as the dialog gave it.
    const QString face = chosen.szFaceName.trimmed();
    if (face.isEmpty() || face == kPuaFace)
        chosen.szFaceName = kPuaFace;
    // The send format takes exactly what its text carries, as receivers read it.
    CMyRichEditCtrl::TextToCharFormat(CMyRichEditCtrl::CharFormatToText(chosen), m_cfSend);
    if (CMyRichEditCtrl* box = SendBox())
        box->SetDefaultCharFormat(m_cfSend);
}

// Both values go into one arg call, so a nickname that contains "%2" is not itself filled in. An
// empty nickname leaves the text starting with the space before the bracket, which InsertMessage
// relies on.
QString CTextAreaDlg::HeaderText(const QString& nickname, const QDateTime& time)
{
    return QStringLiteral("%1 (%2)").arg(nickname, time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// Starts from the header format, so an empty messageFormat shows the line in the header's look.
// The colour is judged against the box's real background, or white when there is no box, and an
// unreadable one becomes the header's colour.
CHARFORMAT2W CTextAreaDlg::ReceivedFormat(const std::string& messageFormat) const
{
    CHARFORMAT2W format = m_cfHeader;
    format.cbSize = 116;
    ChatFormatText::ReadUtf8(messageFormat, format);
    const CMyRichEditCtrl* box = ReceiveBox();
    const COLORREF background = box ? QColorToColorref(box->palette().color(QPalette::Base)) : RGB(255, 255, 255);
    return ChatFormatStyle::ClampReceived(format, background, m_cfHeader.crTextColor);
}

// m_nShown goes on counting after the list is full: after 10001 lines it is 10001 while m_lines
// holds 10000.
void CTextAreaDlg::AddLine(const QString& line)
{
    ++m_nShown;
    m_lines.push_back(line);
    if (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
}

// The line is recorded before the box is looked up, so Lines and ShownCount stay right even
// without a box.
void CTextAreaDlg::InsertMessage(const AMFVariant& record)
{
    const ChatRecord line = ChatRecord::FromVariant(record);
    AddLine(line.nickname + QStringLiteral(": ") + line.message);
    CMyRichEditCtrl* box = ReceiveBox();
    if (!box)
        return;
    // A sender keeps one format for many lines: it is read and clamped once.
    if (!m_receivedFormat || m_receivedFormatText != line.messageFormat) {
        // The optional is tested as well as the text, because a first line with an empty format
        // text equals the initial m_receivedFormatText and would find no format made.
        m_receivedFormatText = line.messageFormat;
        m_receivedFormat = ChatFormatStyle::ToQt(ReceivedFormat(line.messageFormat));
    }
    // The time's text changes once a second; a burst reuses it.
    const QDateTime now = m_clock();
    if (now != m_headerTime || m_headerTimeText.isEmpty()) {
        // The text is made with an empty nickname so that lines of different senders can share it;
        // the nickname is put in front at the append. The test for an empty text covers a clock
        // whose first time equals the unset m_headerTime.
        m_headerTime = now;
        m_headerTimeText = HeaderText(QString(), now);
    }
    // The whole message is one edit: the document trims its oldest
    // paragraphs and tells its views once, not once per run.
    static const ChatPictureTable kNoPictures;
    // The lines of one turn of the event loop are one edit too, closed with
    // the scroll: a shown box lays a burst out once instead of once a line.
    if (!m_bScrollPending)
        box->BeginBatch();
    box->AppendMessage(line.nickname + m_headerTimeText, m_qtHeader, m_qtHeaderBlock,
                       ChatMessageWalker::Walk(line.message, m_pPictures ? *m_pPictures : kNoPictures), *m_receivedFormat,
                       m_qtTextBlock);
    // This must follow the BeginBatch test above, since it sets m_bScrollPending, the flag that
    // tells whether a batch is already open.
    ScrollToEndLater();
}

void CTextAreaDlg::ScrollToEndLater()
{
    // One scroll per turn of the event loop, however many lines came in it.
    if (std::exchange(m_bScrollPending, true))
        return;
    // Three lines in one turn open one batch, append three times and queue this call once. With
    // the dialog as context, Qt drops the queued call if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the box is touched, so the next line opens a new batch and queues a
            // new scroll.
            m_bScrollPending = false;
            if (CMyRichEditCtrl* box = ReceiveBox()) {
                // The batch is closed first so that the scroll goes to an end that includes its
                // lines.
                box->EndBatch();
                box->ScrollToEnd();
            }
        },
        Qt::QueuedConnection);
}

// A notice is recorded without a "name: " prefix and shown in the header's format. It neither
// opens a batch nor asks for ScrollToEndLater.
void CTextAreaDlg::InsertNotice(const QString&, const QString& notice)
{
    AddLine(notice);
    if (CMyRichEditCtrl* box = ReceiveBox())
        box->InsertText(notice, &m_cfHeader, &m_pfHeader, true, 0);
}
