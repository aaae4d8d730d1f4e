// Gallery pages of the chat: the pane in its public, private and question
// layouts, and the chat area with a private tab blinking.
#include "CExchangeAreaDlg.h"
#include "CMyRichEditCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTextAreaDlg.h"
#include "ChatFormatText.h"
#include "GalleryRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Fills the fields of a received line. A sender id is set and toID is left out, so the pane takes
// it for a peer's line, and an omitted format becomes an empty text.
AMFVariant Line(const QString& nickname, const QString& message, int type, uint32_t sender, const QString& format = {})
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = nickname.toStdString();
    record["message"] = message.toStdString();
    record["messageformat"] = format.toStdString();
    record["messagetype"] = type;
    record["meetbuddyID"] = sender;
    return record;
}

// Changes the default send format and writes it as format text. The default mask already holds the
// bold and colour bits, so setting the effect and the colour is enough.
QString RedBold()
{
    CHARFORMAT2W format = ChatFormatText::DefaultSendFormat();
    format.dwEffects = CFE_BOLD;
    format.crTextColor = RGB(200, 0, 0);
    return ChatFormatText::Write(format);
}

// Needs a pane that is already created. The fixed clock is set before the first line goes in, so
// the time shown does not vary from run to run.
void FillPane(GalleryContext& context, CTextAreaDlg& pane)
{
    pane.SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); });
    pane.InsertNotice(QString(), context.Text(QStringLiteral("Connected to server 1"), QStringLiteral("已连接服务器 1")));
    pane.InsertMessage(Line(context.Text(QStringLiteral("Chen"), QStringLiteral("陈主持")),
                            context.Text(QStringLiteral("Good morning, everybody. See www.example.org, please."),
                                         QStringLiteral("大家早上好。请看 www.example.org。")),
                            0, 21));
    pane.InsertMessage(Line(QStringLiteral("Bob"), context.Text(QStringLiteral("The meeting ends at noon."),
                                                                QStringLiteral("会议中午结束。")),
                            0, 22, RedBold()));
    pane.SendBox()->setPlainText(context.Text(QStringLiteral("Thanks!"), QStringLiteral("谢谢！")));
    // Lets queued layout and paint work finish before the caller takes its picture.
    QCoreApplication::processEvents();
}

} // namespace

GALLERY_PAGE("chat-pane")
{
    struct Layout
    {
        const char* state;
        int mode;
        int productType;
    };
    // The question layout is shown with product type 1, the other two with 0.
    const Layout layouts[] = {{"public", CTextAreaDlg::ModePublic, 0},
                              {"private", CTextAreaDlg::ModePrivate, 0},
                              {"question", CTextAreaDlg::ModeQuestion, 1}};
    for (const Layout& layout : layouts) {
        // A new pane for each layout, so no lines or settings carry over from the one before.
        CTextAreaDlg pane;
        pane.SetProductType(layout.productType);
        // Partner 22 is the sender of Bob's line in FillPane; the other modes have no partner and
        // pass 0.
        pane.SetMode(layout.mode, layout.mode == CTextAreaDlg::ModePrivate ? 22 : 0);
        pane.Create(nullptr, false);
        pane.resize(420, 300);
        FillPane(context, pane);
        context.Shot(QString::fromLatin1(layout.state), pane);
    }
}

GALLERY_PAGE("chat-area")
{
    // Bob has to be in the roster before his private line arrives, because a private line from an
    // unknown sender opens no tab.
    AMFVariant bob = AMFVariant::MakeObject();
    bob["m_MeetBuddyID"] = 22;
    bob["m_NickName"] = "Bob";
    CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(bob), false);
    {
        // The inner scope destroys the area before the participant manager it looks peers up in.
        CExchangeAreaDlg area;
        area.Create(nullptr, false);
        area.resize(420, 320);
        area.ShowNotice(QString(), context.Text(QStringLiteral("Connected to server 1"), QStringLiteral("已连接服务器 1")));
        area.OnChatMessage(Line(context.Text(QStringLiteral("Chen"), QStringLiteral("陈主持")),
                                context.Text(QStringLiteral("Good morning, everybody."), QStringLiteral("大家早上好。")),
                                0, 21));
        // Type 2 opens Bob's tab and brings it to the front, so the first picture shows the
        // private pane.
        area.OnChatMessage(Line(QStringLiteral("Bob"), context.Text(QStringLiteral("Can you hear me?"),
                                                                    QStringLiteral("听得到吗？")),
                                2, 22, RedBold()));
        QCoreApplication::processEvents();
        context.Shot(QStringLiteral("private"), area);
        // With the public pane in front, Bob's next line arrives unread and his tab starts to
        // blink.
        area.SelectPane(0);
        area.OnChatMessage(Line(QStringLiteral("Bob"), context.Text(QStringLiteral("Hello?"), QStringLiteral("你好？")),
                                2, 22));
        // Two blink steps, so the tab shows its blinking bitmap.
        QEventLoop wait;
        // The extra 100 ms leaves room for the second step to run. Waiting in an event loop keeps
        // the blink timer going, which a plain sleep would not.
        QTimer::singleShot(2 * CExchangeAreaDlg::kBlinkMs + 100, &wait, &QEventLoop::quit);
        wait.exec();
        context.Shot(QStringLiteral("blinking"), area);
    }
    CParticipantManager::DestroyInstance();
}
