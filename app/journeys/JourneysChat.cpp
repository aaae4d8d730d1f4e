// Chat journeys: the chairman's system broadcast, typed into its dialog from
// the tools menu, shows in the other participant's chat, and a private line
// opens the addressee's tab in front, whose next line, while another tab is
// in front, makes it blink; a line in the font and colour chosen in
// the chat pane arrives bold and red, and a shared file reaches its one
// receiver byte for byte and leaves her list when its sharer deletes it.

#include "Journey.h"
#include "JourneyControls.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kChatFont = 1009;
constexpr int kDownloadLinkColumn = 4;

// Empties the focused line edit and types `text` into it.
void Retype(JourneyParticipant& participant, const QString& text)
{
    participant.Key("End");
    for (int i = 0; i < 80; ++i)
        participant.Key("BackSpace");
    participant.Type(text);
}

// The share of the rectangle's pixels that are clearly red.
double RedShare(const QImage& screen, const QRect& area)
{
    const QRect inside = area & screen.rect();
    if (inside.isEmpty())
        return 0;
    int red = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            red += c.red() > 160 && c.green() < 90 && c.blue() < 90;
        }
    return double(red) / double(inside.width() * inside.height());
}

} // namespace

TEST_F(Journey, TheChairmansBroadcastAndPrivateLineReachTheOther)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")) && RosterHas(bea, QStringLiteral("Ann")); }, 15000));
    ASSERT_TRUE(Journey::TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000))
        << "Bea never saw Ann take the chair";

    // The tools menu's system broadcast: its dialog, the text, Send.
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TBM_label_SystemBroadCast")}));
    const QString title = Text("CM_label_SysBrroadCast");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(title); }, 5000)) << "no broadcast dialog";
    ann.Click(QStringLiteral("SysbroadCastDlg"), kBroadcastText);
    ann.Type(QStringLiteral("Coffee at ten"));
    Step(QStringLiteral("Ann writes a broadcast"), &ann, title);
    ann.Raise(title);
    ASSERT_TRUE(ann.ClickButton(Text("CM_label_Send")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(title); }, 5000)) << "the broadcast dialog stayed";
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Coffee at ten")); }, 5000))
        << "Bea's chat lacks the broadcast";
    Step(QStringLiteral("Bea reads the broadcast"), &bea);

    // A private line opens Bea's tab for Ann and brings it to the front,
    // where it has nothing to blink for.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), Text("ULM_menu_whisper")));
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    ann.Type(QStringLiteral("Just for you"));
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatSend);
    ASSERT_TRUE(WaitUntil([&] { return bea.HasTab(QStringLiteral("Ann")); }, 5000)) << "no private tab at Bea's";
    EXPECT_TRUE(bea.Ask(QStringLiteral("tab Ann"))[QStringLiteral("current")].toBool()) << "Ann's tab stayed behind";
    EXPECT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Just for you")); }, 5000));
    Step(QStringLiteral("Bea gets a tab for Ann"), &bea);

    // Bea goes back to the public chat; Ann's next line makes her tab blink:
    // pictures of it over two seconds differ, while the public tab stays as it is.
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(bea.ClickTab(Text("CM_Tab_openTalk")));
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    ann.Type(QStringLiteral("Still there"));
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatSend);
    bea.Raise(MeetingTitle());
    const QRect privateTab = RectOf(bea.Ask(QStringLiteral("tab Ann")));
    const QRect publicTab = RectOf(bea.Ask(QStringLiteral("tab ") + Text("CM_Tab_openTalk")));
    ASSERT_TRUE(privateTab.isValid() && publicTab.isValid()) << "the chat tabs are not on the screen";
    // The largest change of each tab between the first picture and later
    // ones, until the private tab has blinked: the line reaches Bea some time
    // after Ann sends it (under load, seconds), and the blinking starts then.
    auto changes = [&](int pictures) {
        const QImage first = m_display.Grab();
        std::pair<double, double> most{0, 0};
        for (int i = 0; i < pictures && most.first <= 0.2; ++i) {
            QThread::msleep(250);
            const QImage later = m_display.Grab();
            most.first = std::max(most.first, Changed(first, later, privateTab));
            most.second = std::max(most.second, Changed(first, later, publicTab));
        }
        return most;
    };
    const auto [blink, publicChange] = changes(40);
    EXPECT_GT(blink, 0.2) << "Ann's tab at Bea's does not blink";
    EXPECT_LT(publicChange, 0.01) << "the selected public tab changed";
    Step(QStringLiteral("Ann's tab blinks at Bea's"), &bea);

    // Selecting it shows the line and ends the blinking.
    ASSERT_TRUE(bea.ClickTab(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Still there")); }, 5000));
    bea.Raise(MeetingTitle());
    EXPECT_LT(changes(4).first, 0.01) << "Ann's tab blinks on once selected";
    Step(QStringLiteral("Bea reads the private line"), &bea);
}

TEST_F(Journey, ABoldRedLineAndASharedFileReachTheOther)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")) && RosterHas(bea, QStringLiteral("Ann")); }, 15000));

    // The chat pane's font button: the font dialog (Bold), then the colour dialog (red).
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatFont);
    const QString fontTitle = QStringLiteral("Select Font");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(fontTitle); }, 5000)) << "no font dialog";
    ann.Raise(fontTitle);
    // The style list takes the keys through its box; "Bold" picks that style.
    ann.Key("Tab");
    ann.Type(QStringLiteral("Bold"));
    Step(QStringLiteral("Ann picks bold"), &ann, fontTitle);
    ann.Key("Return");
    const QString colourTitle = QStringLiteral("Select Color");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(colourTitle); }, 5000)) << "no colour dialog";
    ann.Raise(colourTitle);
    const QJsonObject html = ann.Ask(QStringLiteral("where QColorDialog #"));
    ASSERT_TRUE(html[QStringLiteral("ok")].toBool()) << "no colour box";
    const QJsonArray box = html[QStringLiteral("rect")].toArray();
    ann.ClickAt(QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()).center());
    Retype(ann, QStringLiteral("#ff0000"));
    Step(QStringLiteral("Ann picks red"), &ann, colourTitle);
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(colourTitle); }, 5000)) << "the colour dialog stayed";

    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    ann.Type(QStringLiteral("Loud and clear"));
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatSend);
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Loud and clear")); }, 5000))
        << "Bea's chat lacks the line";
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("Bea reads the bold red line"), &bea);
    const QJsonObject format =
        bea.Ask(QStringLiteral("format CExchangeAreaDlg %1 Loud and clear").arg(kChatReceived));
    EXPECT_TRUE(format[QStringLiteral("bold")].toBool()) << QJsonDocument(format).toJson().toStdString();
    EXPECT_EQ(format[QStringLiteral("color")].toString(), QStringLiteral("#ff0000"));
    const QJsonObject shown = bea.Ask(QStringLiteral("where CExchangeAreaDlg Loud and clear"));
    const QJsonArray area = shown[QStringLiteral("rect")].toArray();
    EXPECT_GT(RedShare(m_display.Grab(), QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt())), 0.0005)
        << "no red on Bea's screen";

    // Ann shares a file with Bea alone from the files page.
    QTemporaryDir files;
    const QString shared = files.filePath(QStringLiteral("agenda.bin"));
    QByteArray bytes;
    for (int i = 0; i < 90000; ++i)
        bytes.append(static_cast<char>((i * 131) & 0xFF));
    {
        QFile file(shared);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("fileTransfer_tab_label")));
    ann.Click(QStringLiteral("CFiletransferDlg"), kUploadButton);
    // The receivers come first (everybody ticked: Bea), then the file.
    const QString toTitle = Text("RS_label_userList").trimmed();
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(toTitle); }, 5000)) << "no receivers dialog";
    ann.Raise(toTitle);
    Step(QStringLiteral("Ann sends to Bea"), &ann, toTitle);
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(toTitle); }, 5000)) << "the receivers dialog stayed";
    const QString fileTitle = Text("FileDialog_Title_UpLoad");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(fileTitle); }, 5000)) << "no file dialog";
    ann.Raise(fileTitle);
    Retype(ann, shared);
    Step(QStringLiteral("Ann chooses the file"), &ann, fileTitle);
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(fileTitle); }, 5000)) << "the file dialog stayed";
    ASSERT_TRUE(WaitUntil([&] { return !ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).isEmpty(); }, 10000))
        << "no upload row at Ann's";
    EXPECT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).value(0).contains(Text("fileTransfer_uploadcomplete"));
    }, 30000)) << ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).join(QLatin1Char('|')).toStdString();
    Step(QStringLiteral("Ann has shared the file"), &ann);

    bea.Raise(MeetingTitle());
    ASSERT_TRUE(bea.ClickTab(Text("fileTransfer_tab_label")));
    ASSERT_TRUE(WaitUntil([&] { return !bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).isEmpty(); }, 30000))
        << "Bea's files list stayed empty";
    EXPECT_TRUE(bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).value(0).startsWith(QStringLiteral("agenda.bin")));
    Step(QStringLiteral("Bea sees the file"), &bea);

    const QJsonObject link = bea.Ask(QStringLiteral("cell CFiletransferDlg %1 0 %2").arg(kDownloadList).arg(kDownloadLinkColumn));
    const QJsonArray cell = link[QStringLiteral("rect")].toArray();
    ASSERT_FALSE(cell.isEmpty()) << "no download link";
    bea.ClickAt(QRect(cell[0].toInt(), cell[1].toInt(), cell[2].toInt(), cell[3].toInt()).center());
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(fileTitle); }, 5000)) << "no save dialog";
    bea.Raise(fileTitle);
    const QString saved = files.filePath(QStringLiteral("saved.bin"));
    Retype(bea, saved);
    Step(QStringLiteral("Bea saves the file"), &bea, fileTitle);
    bea.Key("Return");
    EXPECT_TRUE(WaitUntil([&] {
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
    }, 30000)) << "the saved file differs";
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("Bea has the file"), &bea);

    // Ann deletes her shared file from her own list: Bea's row goes.
    ann.Raise(MeetingTitle());
    const QRect remove =
        RectOf(ann.Ask(QStringLiteral("cell CFiletransferDlg %1 0 %2").arg(kUploadList).arg(kUploadDeleteColumn)));
    ASSERT_TRUE(remove.isValid()) << "no delete link on Ann's row";
    ann.ClickAt(remove.center());
    EXPECT_TRUE(WaitUntil([&] { return ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).isEmpty(); }, 5000))
        << "Ann's row stayed";
    Step(QStringLiteral("Ann deletes the file"), &ann);
    EXPECT_TRUE(WaitUntil([&] { return bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).isEmpty(); }, 10000))
        << bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).join(QLatin1Char('|')).toStdString();
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("Bea's file row is gone"), &bea);
}
