// A file shared with chosen receivers: Ann, Bea and Cid in 1001. Ann's
// receivers dialog opens with everybody ticked; she clears "all" (OK goes
// grey), ticks Cid alone and shares a file. Cid's files page lists it; Bea's
// stays empty.

#include "Journey.h"
#include "JourneyControls.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int kReceiverList = 1173;
constexpr int kAllReceivers = 1174;
constexpr int kReceiversOk = 1175;

// The row of the receivers list that names the participant, -1 when none.
int ReceiverRow(JourneyParticipant& participant, const QString& name)
{
    const QStringList rows = participant.Texts(QStringLiteral("CToUserDlg"), kReceiverList);
    for (int row = 0; row < rows.size(); ++row)
        if (rows[row].split(u'\t').contains(name))
            return row;
    return -1;
}

} // namespace

TEST_F(Journey, AFileSharedWithOneChosenReceiverReachesHerAlone)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    JourneyParticipant& cid = JoinByAddress(QStringLiteral("Cid"), 3);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")) && RosterHas(ann, QStringLiteral("Cid")); }, 20000));

    QTemporaryDir files;
    const QString shared = files.filePath(QStringLiteral("minutes.txt"));
    {
        QFile file(shared);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Minutes of the meeting, for Cid.\n").repeated(200));
    }

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("fileTransfer_tab_label")));
    ann.Click(QStringLiteral("CFiletransferDlg"), kUploadButton);
    const QString title = Text("RS_label_userList");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(title); }, 5000)) << "no receivers dialog";
    ann.Raise(title);
    ASSERT_TRUE(WaitUntil([&] { return ReceiverRow(ann, QStringLiteral("Cid")) >= 0; }, 5000));
    EXPECT_TRUE(ann.Enabled(QStringLiteral("CToUserDlg"), kReceiversOk)) << "everybody is ticked at first";
    Step(QStringLiteral("the receivers dialog opens with everybody"), &ann, title);

    // "All" cleared: nobody is ticked and OK goes grey.
    // On its box: the check button takes clicks on its box and text only.
    const QRect all = ann.Rect(QStringLiteral("CToUserDlg"), kAllReceivers);
    ann.ClickAt(QPoint(all.left() + 8, all.center().y()));
    EXPECT_TRUE(WaitUntil([&] { return !ann.Enabled(QStringLiteral("CToUserDlg"), kReceiversOk); }, 3000))
        << "OK stays live with nobody ticked";
    Step(QStringLiteral("Ann clears all"), &ann, title);

    // Cid's check box.
    const int row = ReceiverRow(ann, QStringLiteral("Cid"));
    const QRect cell = RectOf(ann.Ask(QStringLiteral("cell CToUserDlg %1 %2 0").arg(kReceiverList).arg(row)));
    ASSERT_TRUE(cell.isValid()) << "no check box cell for Cid";
    ann.ClickAt(QPoint(cell.left() + 10, cell.center().y()));
    if (!WaitUntil([&] { return ann.Enabled(QStringLiteral("CToUserDlg"), kReceiversOk); }, 2000))
        ann.Key("space"); // the click selected the row beside its box: the key ticks it
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CToUserDlg"), kReceiversOk); }, 3000))
        << "ticking Cid left OK grey";
    Step(QStringLiteral("Ann ticks Cid alone"), &ann, title);
    ann.Click(QStringLiteral("CToUserDlg"), kReceiversOk);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(title); }, 5000)) << "the receivers dialog stayed";

    const QString fileTitle = Text("FileDialog_Title_UpLoad");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(fileTitle); }, 5000)) << "no file dialog";
    ann.Raise(fileTitle);
    ann.Key("End");
    for (int i = 0; i < 80; ++i)
        ann.Key("BackSpace");
    ann.Type(shared);
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(fileTitle); }, 5000)) << "the file dialog stayed";
    ASSERT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).value(0).contains(Text("fileTransfer_uploadcomplete"));
    }, 30000)) << ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).join(u'|').toStdString();
    Step(QStringLiteral("Ann has shared the file"), &ann);

    cid.Raise(MeetingTitle());
    ASSERT_TRUE(cid.ClickTab(Text("fileTransfer_tab_label")));
    ASSERT_TRUE(WaitUntil([&] { return !cid.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).isEmpty(); }, 30000))
        << "Cid's files list stayed empty";
    EXPECT_TRUE(cid.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).value(0).startsWith(QStringLiteral("minutes.txt")));
    Step(QStringLiteral("Cid has the file"), &cid);

    bea.Raise(MeetingTitle());
    ASSERT_TRUE(bea.ClickTab(Text("fileTransfer_tab_label")));
    EXPECT_TRUE(bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).isEmpty())
        << "Bea, not chosen, got " << bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList).join(u'|').toStdString();
    Step(QStringLiteral("Bea has nothing"), &bea);
}
