// Chat paths as a user walks them: a line sent with Enter, a picture
// placeholder that comes out of the text and a web address ending a
// sentence; a click on an address, which opens the web browser; the chat
// boxes' own context menu copying the log and pasting it as plain text; a
// private tab closed with its close button, after which the participant list
// offers the private chat again; a file share cancelled at the receivers
// dialog, then made; the receiver, not the chairman, told she may not delete
// it; the chairman's broadcast dialog cancelled, which sends nothing; the
// receiver's files page in another language.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int kReceiversCancel = 1176;
constexpr int kDownloadDeleteColumn = 5;

QString ChatText(JourneyParticipant& participant)
{
    return participant.Texts(QStringLiteral("CExchangeAreaDlg")).join(QLatin1Char('\n'));
}

bool ChatTextShows(JourneyParticipant& participant, const QString& line)
{
    return ChatText(participant).contains(line);
}

// Types a line into the public send box and sends it with Enter.
void SayWithEnter(JourneyParticipant& participant, const QString& line)
{
    participant.Raise(Journey::MeetingTitle());
    participant.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    participant.Type(line);
    participant.Key("Return");
}

// Right-clicks there and picks the item of the text box's own menu (its
// items carry their shortcut after a tab where the platform shows them).
::testing::AssertionResult FromContextMenu(JourneyParticipant& participant, const QPoint& at, const QString& item,
                                           const QString& shortcut)
{
    participant.RightClickAt(at);
    if (!Journey::WaitUntil([&] {
            return participant.ClickMenuItem(item + QLatin1Char('\t') + shortcut) || participant.ClickMenuItem(item);
        }, 5000))
        return ::testing::AssertionFailure() << "no menu item " << item.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(Journey, ChatLinesPastesAndPrivateTabsAsAUserHandlesThem)
{
    // Bea's web browser: a script that notes the address it is asked to open.
    QTemporaryDir browser;
    const QString opened = browser.filePath(QStringLiteral("opened.txt"));
    {
        QFile script(browser.filePath(QStringLiteral("browser")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\n").arg(opened).toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = Participant(QStringLiteral("Bea"));
    bea.SetEnvironment(QStringLiteral("BROWSER"), browser.filePath(QStringLiteral("browser")));
    ASSERT_TRUE(bea.Start({Address(QStringLiteral("1001"), QStringLiteral("Bea"), 2)}));
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")) && RosterHas(bea, QStringLiteral("Ann")); }, 30000));

    // Enter sends; the send box is empty again.
    SayWithEnter(ann, QStringLiteral("Marmalade on toast"));
    ASSERT_TRUE(WaitUntil([&] { return ChatTextShows(bea, QStringLiteral("Marmalade on toast")); }, 5000))
        << "Enter sent nothing: " << ChatText(bea).toStdString();
    EXPECT_TRUE(ann.Texts(QStringLiteral("CExchangeAreaDlg"), kChatInput).join(QString()).trimmed().isEmpty())
        << "the send box kept the line";

    // A picture placeholder the table does not hold leaves nothing in the
    // text; an address before a full stop is a link without the stop.
    SayWithEnter(ann, QStringLiteral("see $*124&@7$*421&@ here, at http://127.0.0.1/agenda."));
    ASSERT_TRUE(WaitUntil([&] { return ChatTextShows(bea, QStringLiteral("see  here, at http://127.0.0.1/agenda.")); }, 5000))
        << ChatText(bea).toStdString();
    EXPECT_FALSE(ChatTextShows(bea, QStringLiteral("$*124&@"))) << "the placeholder shows as text";
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("Bea reads the lines sent with Enter"), &bea);

    // A click on an address in Bea's chat opens it in her web browser.
    SayWithEnter(ann, QStringLiteral("http://127.0.0.1/minutes"));
    ASSERT_TRUE(WaitUntil([&] { return ChatTextShows(bea, QStringLiteral("http://127.0.0.1/minutes")); }, 5000));
    bea.Raise(MeetingTitle());
    const QRect log = bea.Rect(QStringLiteral("CExchangeAreaDlg"), kChatReceived);
    ASSERT_TRUE(log.isValid()) << "Bea's chat is not on the screen";
    // The address is the text of the last line but the empty one that ends the log.
    bool clicked = false;
    for (int y = log.bottom() - 4; y > log.top() && !clicked; y -= 3) {
        bea.ClickAt(QPoint(log.left() + 40, y));
        clicked = WaitUntil([&] { return QFile::exists(opened); }, 300);
    }
    ASSERT_TRUE(clicked) << "no click on the address opened the browser";
    QFile noted(opened);
    ASSERT_TRUE(WaitUntil([&] { return noted.open(QIODevice::ReadOnly) && !noted.readAll().trimmed().isEmpty(); }, 5000));
    noted.close();
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(noted.readAll().trimmed()), QStringLiteral("http://127.0.0.1/minutes"));

    // Bea copies her whole log with the receive box's menu and pastes it into
    // her send box with its menu: it arrives as plain text and she sends it.
    const QRect received = bea.Rect(QStringLiteral("CExchangeAreaDlg"), kChatReceived);
    const QRect input = bea.Rect(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    ASSERT_TRUE(received.isValid() && input.isValid()) << "Bea's chat boxes are not on the screen";
    ASSERT_TRUE(FromContextMenu(bea, received.center(), QStringLiteral("Select All"), QStringLiteral("Ctrl+A")));
    ASSERT_TRUE(FromContextMenu(bea, received.center(), QStringLiteral("Copy"), QStringLiteral("Ctrl+C")));
    ASSERT_TRUE(FromContextMenu(bea, input.center(), QStringLiteral("Paste"), QStringLiteral("Ctrl+V")));
    ASSERT_TRUE(WaitUntil([&] {
        return bea.Texts(QStringLiteral("CExchangeAreaDlg"), kChatInput).join(QString()).contains(QStringLiteral("Marmalade on toast"));
    }, 5000)) << "the paste did not reach the send box";
    Step(QStringLiteral("Bea pasted her log"), &bea);
    bea.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    bea.Key("End");
    bea.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return ChatText(ann).count(QStringLiteral("Marmalade on toast")) >= 2; }, 5000))
        << "Bea's pasted log did not reach Ann: " << ChatText(ann).toStdString();
    ann.Raise(MeetingTitle());
    Step(QStringLiteral("Ann reads Bea's pasted log"), &ann);

    // A private line opens Ann's tab at Bea's; Bea closes it with the tab's
    // close button, lands on the public chat and can whisper to Ann again.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), Text("ULM_menu_whisper")));
    SayWithEnter(ann, QStringLiteral("Between us"));
    ASSERT_TRUE(WaitUntil([&] { return bea.HasTab(QStringLiteral("Ann")) && ChatTextShows(bea, QStringLiteral("Between us")); }, 5000))
        << "no private tab at Bea's";
    bea.Raise(MeetingTitle());
    const QRect tab = RectOf(bea.Ask(QStringLiteral("tab Ann")));
    ASSERT_TRUE(tab.isValid()) << "Ann's tab is not on the screen";
    Step(QStringLiteral("Bea has a tab for Ann"), &bea);
    // The close icon sits 5 pixels in from the tab's right edge, 2 below its top.
    bea.ClickAt(QPoint(tab.left() + tab.width() - 11, tab.top() + 8));
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasTab(QStringLiteral("Ann")); }, 5000)) << "the close button left Ann's tab";
    EXPECT_TRUE(bea.Ask(QStringLiteral("tab ") + Text("CM_Tab_openTalk"))[QStringLiteral("current")].toBool())
        << "the public tab is not in front";
    Step(QStringLiteral("Bea closed Ann's tab"), &bea);
    ASSERT_TRUE(ChooseForParticipant(bea, QStringLiteral("Ann"), Text("ULM_menu_whisper")))
        << "the list offers no private chat with Ann again";
    EXPECT_TRUE(WaitUntil([&] { return bea.HasTab(QStringLiteral("Ann")); }, 5000)) << "the private chat did not open again";
    Step(QStringLiteral("Bea whispers to Ann again"), &bea);

    // Ann's first try at sharing a file ends at the receivers dialog's
    // Cancel: no file dialog follows. The second shares it with Bea.
    const QString filesTab = Text("fileTransfer_tab_label");
    const QString toTitle = Text("RS_label_userList").trimmed();
    const QString fileTitle = Text("FileDialog_Title_UpLoad");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(filesTab));
    ann.Click(QStringLiteral("CFiletransferDlg"), kUploadButton);
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(toTitle); }, 5000)) << "no receivers dialog";
    ann.Raise(toTitle);
    ann.Click(QStringLiteral("CToUserDlg"), kReceiversCancel);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(toTitle); }, 5000)) << "Cancel left the receivers dialog";
    EXPECT_FALSE(WaitUntil([&] { return ann.HasWindow(fileTitle); }, 1500)) << "a file dialog followed Cancel";
    QTemporaryDir files;
    const QString shared = files.filePath(QStringLiteral("minutes.txt"));
    {
        QFile file(shared);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(QByteArray(20000, 'm')), 0);
    }
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CFiletransferDlg"), kUploadButton);
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(toTitle); }, 5000)) << "no receivers dialog";
    ann.Raise(toTitle);
    ann.Key("Return");
    ASSERT_TRUE(AnswerFileDialog(ann, fileTitle, shared));
    ASSERT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).value(0).contains(Text("fileTransfer_uploadcomplete"));
    }, 30000)) << ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).join(QLatin1Char('|')).toStdString();

    // Bea, not the chairman, may not delete Ann's file: she is told so and the row stays.
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(bea.ClickTab(filesTab));
    ASSERT_TRUE(WaitUntil([&] { return !bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).isEmpty(); }, 30000))
        << "Bea's files list stayed empty";
    const QRect deleteCell =
        RectOf(bea.Ask(QStringLiteral("cell CFiletransferDlg %1 0 %2").arg(kDownloadList).arg(kDownloadDeleteColumn)));
    ASSERT_TRUE(deleteCell.isValid()) << "no delete link on Bea's row";
    bea.ClickAt(deleteCell.center());
    const QString noRight = Text("fileTransfer_deletefile");
    ASSERT_TRUE(WaitUntil([&] { return bea.Texts(QStringLiteral("QMessageBox")).contains(noRight); }, 5000))
        << "Bea was not told she may not delete the file";
    Step(QStringLiteral("Bea may not delete Ann's file"));
    ASSERT_TRUE(bea.ClickButton(QStringLiteral("OK")));
    EXPECT_TRUE(bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).value(0).startsWith(QStringLiteral("minutes.txt")))
        << "the row left Bea's list";

    // The chairman's broadcast dialog, cancelled: it closes and sends nothing.
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TBM_label_SystemBroadCast")}));
    const QString title = Text("CM_label_SysBrroadCast");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(title); }, 5000)) << "no broadcast dialog";
    ann.Click(QStringLiteral("SysbroadCastDlg"), 1301);
    ann.Type(QStringLiteral("Never mind"));
    Step(QStringLiteral("Ann thinks better of a broadcast"), &ann, title);
    ann.Raise(title);
    ASSERT_TRUE(ann.ClickButton(Text("rotation_cancel").trimmed()));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(title); }, 5000)) << "Cancel left the broadcast dialog open";
    WaitUntil([] { return false; }, 1500);
    EXPECT_FALSE(ChatTextShows(bea, QStringLiteral("Never mind"))) << "the cancelled broadcast reached Bea";
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("the cancelled broadcast reached nobody"), &bea);

    // Bea switches to Chinese with Ann's file listed: the files page says its rows again.
    ASSERT_TRUE(ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kLanguageButton, {QStringLiteral("简体中文")}));
    EXPECT_TRUE(WaitUntil([&] { return bea.HasTab(Text("fileTransfer_tab_label", QStringLiteral("zh_CN"))); }, 10000))
        << "Bea's files tab is not in Chinese";
    EXPECT_TRUE(bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).value(0).startsWith(QStringLiteral("minutes.txt")));
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("Bea's files page in Chinese"), &bea);
}
