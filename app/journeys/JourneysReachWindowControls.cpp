// What the chairman does with the meeting window's own dialogs and menus that
// no other journey does. In 1001: he opens another participant's device
// settings from her row (her program answers with its devices, and his Apply
// is stored in her profile); he switches the synchronised video on and off
// from his menu, and she reads it on her bottom bar; he reads the participant
// status and closes it with OK and with Cancel, and cancels the name dialog;
// his volume slider moves by the arrow keys and by its knob. In
// 1002: his H.323 call window; her question, whose answerer he picks after
// cancelling the picker once; his videos followed by the others and no
// longer; and his leaving as the chairman of a live meeting. A shared file's upload stopped by deleting its row while it runs,
// and a shared file a later participant finds listed when she joins.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int kBottomStatus = 1069;
constexpr int kDeviceApply = 1110;
constexpr int kRelatedUsers = 1363;
constexpr int kPickerCancel = 1061;

bool BottomShows(JourneyParticipant& participant, const QString& text)
{
    return participant.Texts(QStringLiteral("CBottomDlg"), kBottomStatus).contains(text);
}

// Whether a file of that name lies anywhere under the folder.
bool HasFileNamed(const QString& folder, const QString& name)
{
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext();
}

bool AnyLineHolds(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines)
        if (line.contains(text))
            return true;
    return false;
}

} // namespace

TEST_F(Journey, TheChairmanReachesAParticipantsDevicesSyncAndStatusThroughTheWindowsDialogs)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));

    // Bea's devices: her program answers his request with what it has, his
    // settings window shows them for her, and his Apply is stored at hers.
    const QString settings = Text("TBM_label_setting");
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), settings));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(settings); }, 10000)) << "no device settings for Bea";
    Step(QStringLiteral("Ann sees Bea's devices"), &ann, settings);
    ASSERT_FALSE(HasFileNamed(bea.Home(), QStringLiteral("av_setting.txt"))) << "Bea's devices were stored before";
    ann.Raise(settings);
    ann.Click(QStringLiteral("CSettab1Dlg"), kDeviceApply);
    EXPECT_TRUE(WaitUntil([&] { return HasFileNamed(bea.Home(), QStringLiteral("av_setting.txt")); }, 10000))
        << "Bea's program did not store the devices Ann applied";
    ann.Close(settings);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(settings); }, 5000));

    // Synchronised video from the chairman's menu, automatic, then manual,
    // then off again: Bea's bottom bar says when it starts and when it stops.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_phaseVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return BottomShows(bea, Text("MRC_synchronizeVideo")); }, 10000))
        << bea.Texts(QStringLiteral("CBottomDlg"), kBottomStatus).join(u'|').toStdString();
    Step(QStringLiteral("Bea's videos are synchronised"), &bea);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_manualSyncVideo")}));
    // Manual now: the item is marked and the automatic one is not.
    ann.Click(QStringLiteral("CTopDlg"), kChairmanButton);
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("Top_Menu_SyncMode")); }, 5000));
    QJsonObject manual;
    ASSERT_TRUE(WaitUntil([&] { return (manual = ann.Ask(QStringLiteral("menu ") + Text("TBM_label_manualSyncVideo")))[QStringLiteral("ok")].toBool(); }, 5000));
    EXPECT_TRUE(manual[QStringLiteral("checked")].toBool()) << "manual synchronisation is not marked";
    EXPECT_FALSE(ann.Ask(QStringLiteral("menu ") + Text("TBM_label_phaseVideo"))[QStringLiteral("checked")].toBool());
    Step(QStringLiteral("Ann's manual synchronisation"), &ann, MeetingTitle());
    ASSERT_TRUE(ann.ClickMenuItem(Text("TBM_label_manualSyncVideo")));
    ASSERT_TRUE(WaitUntil([&] { return BottomShows(bea, Text("MRC_cancelSynchronizeVideo")); }, 10000))
        << bea.Texts(QStringLiteral("CBottomDlg"), kBottomStatus).join(u'|').toStdString();

    // The participant status lists Bea present; OK closes it, and so does Cancel.
    const QString status = Text("UserStatus_label");
    for (const QString& button : {Text("rotation_ok"), Text("rotation_cancel")}) {
        ann.Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {status}));
        ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(status); }, 5000)) << "no participant status";
        const QStringList listed = ann.Texts(QStringLiteral("CUserStatusDlg"), kRelatedUsers);
        EXPECT_TRUE(listed.contains(QStringLiteral("Bea\t") + Text("TBM_label_reported"))) << listed.join(u'|').toStdString();
        Step(QStringLiteral("Ann's participant status before ") + button, &ann, status);
        ann.Raise(status);
        ASSERT_TRUE(ann.ClickButton(button)) << button.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(status); }, 5000)) << button.toStdString() << " left it open";
    }

    // The name dialog's Cancel keeps the name.
    const QString rename = Text("NAME_label_EditName");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {rename}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(rename); }, 5000));
    ann.Raise(rename);
    ASSERT_TRUE(ann.ClickButton(Text("MRC_alert_cancel")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(rename); }, 5000));
    EXPECT_TRUE(RosterHas(bea, QStringLiteral("Ann")));

    // The volume slider also moves by the keyboard, once it has the focus,
    // and by dragging its knob.
    ann.Raise(MeetingTitle());
    const QRect volume = ann.Rect(QStringLiteral("CBottomDlg"), kVolume);
    ASSERT_FALSE(volume.isEmpty());
    ann.ClickAt(QPoint(volume.left() + volume.width() / 5, volume.center().y()));
    QImage before = m_display.Grab();
    int steady = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const QImage now = m_display.Grab();
        steady = Changed(before, now, volume) == 0 ? steady + 1 : 0;
        before = now;
        return steady >= 3;
    }, 5000));
    for (int i = 0; i < 5; ++i)
        ann.Key("Right");
    EXPECT_TRUE(WaitUntil([&] { return Changed(before, m_display.Grab(), volume) > 0.01; }, 5000))
        << "the arrow keys did not move the volume";
    Step(QStringLiteral("Ann turns the volume up with the keys"), &ann, MeetingTitle());

    // Home puts the knob at the left end, where a drag takes it along.
    ann.Key("Home");
    steady = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const QImage now = m_display.Grab();
        steady = Changed(before, now, volume) == 0 ? steady + 1 : 0;
        before = now;
        return steady >= 3;
    }, 5000));
    ann.DragFrom(QPoint(volume.left() + 4, volume.center().y()), volume.center());
    EXPECT_TRUE(WaitUntil([&] { return Changed(before, m_display.Grab(), volume) > 0.01; }, 5000))
        << "the knob did not follow the drag";
    Step(QStringLiteral("Ann drags the volume knob"), &ann, MeetingTitle());
}

TEST_F(Journey, TheChairmanOfALiveMeetingCallsAnH323TerminalPicksAnAnswererLetsTheOthersFollowHisVideosAndLeaves)
{
    JourneyParticipant& ann = JoinLive(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinLive(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));

    // The H.323 call window, with its call button, from the chairman's menu.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("H323_Menu_Title")}));
    const QString h323 = Text("H323_Menu_Title");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(h323); }, 5000)) << "no H.323 call window";
    ann.Raise(h323);
    EXPECT_TRUE(ann.Ask(QStringLiteral("button ") + Text("H323_Dlg_Call"))[QStringLiteral("ok")].toBool());
    Step(QStringLiteral("Ann's H.323 call window"), &ann, h323);
    ann.Close(h323);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(h323); }, 5000));

    // Bea asks; Ann chooses who answers it: the picker lists Bea, Cancel
    // picks nobody, OK picks her.
    const QString questionsTab = Text("CM_Tab_askAndAnswer");
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(questionsTab)) << user->Name().toStdString();
    }
    const QString question = QStringLiteral("Who takes the minutes?");
    ASSERT_TRUE(WaitUntil([&] { return bea.Enabled(kQuestions, kAsk); }, 10000));
    bea.Click(kQuestions, kAsk);
    const QString ask = Text("CM_label_ask");
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(ask); }, 5000));
    bea.Raise(ask);
    bea.Click(QStringLiteral("CQuestionDlg"), kQuestionInput);
    bea.Type(question);
    bea.Click(QStringLiteral("CQuestionDlg"), kQuestionOk);
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(ask); }, 5000));
    QRect entry;
    ASSERT_TRUE(WaitUntil([&] { return (entry = RectOf(ann.Ask(QStringLiteral("where %1 %2").arg(kQuestions, question)))).isValid(); }, 10000));
    for (const int button : {kPickerCancel, kPickerOk}) {
        ann.Raise(MeetingTitle());
        ann.RightClickAt(entry.center());
        ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("QA_label_Choose")); }, 5000));
        ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList).isValid(); }, 5000))
            << "no participant picker";
        const QStringList people = ann.Texts(QStringLiteral("CSelectUserDlg"), kPickerList);
        EXPECT_TRUE(AnyLineHolds(people, QStringLiteral("Bea"))) << people.join(u'|').toStdString();
        if (button == kPickerOk) {
            const QRect list = ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList);
            ann.ClickAt(QPoint(list.center().x(), list.top() + 36));
            ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CSelectUserDlg"), kPickerOk); }, 5000));
        }
        Step(button == kPickerOk ? QStringLiteral("Ann picks Bea to answer") : QStringLiteral("Ann's answerer picker"));
        ann.Click(QStringLiteral("CSelectUserDlg"), button);
        ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList).isValid(); }, 5000));
    }

    // Bea's videos follow Ann's, and then no longer.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("Top_Menu_FollowVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return BottomShows(bea, Text("BOTTOMDLG_static_SetVideoFollowChairman")); }, 10000))
        << bea.Texts(QStringLiteral("CBottomDlg"), kBottomStatus).join(u'|').toStdString();
    Step(QStringLiteral("Bea's videos follow Ann's"), &bea);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("Top_Menu_FollowVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return BottomShows(bea, Text("BOTTOMDLG_static_CancelVideoFollowChairman")); }, 10000))
        << bea.Texts(QStringLiteral("CBottomDlg"), kBottomStatus).join(u'|').toStdString();

    // The chairman leaves: the live meeting ends with him, and Bea stays.
    ASSERT_TRUE(Leave(ann));
    EXPECT_TRUE(WaitUntil([&] { return !RosterHas(bea, QStringLiteral("Ann")); }, 15000));
    Step(QStringLiteral("Bea after the chairman left"), &bea);
}

TEST_F(Journey, AnUploadIsStoppedByItsDeleteLinkAndALaterParticipantFindsTheSharedFile)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // Big enough that the upload still runs when its row is deleted.
    const QString big = files.filePath(QStringLiteral("archive.bin"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131) & 0xFF);
        for (int i = 0; i < 45; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const QString small = files.filePath(QStringLiteral("minutes.txt"));
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write("Minutes of the meeting\n"), 0);
    }
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);

    // The sharing page's full-screen button takes the page out of the
    // window into one of its own (the whole screen where a window manager
    // grants it); again, and it is back in its place.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("MRC_APP_sharedApp")));
    QRect inWindow;
    ASSERT_TRUE(WaitUntil([&] { return (inWindow = ann.Rect(QStringLiteral("CAppShareAreaDlg"))).isValid(); }, 5000));
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareMaximize);
    ASSERT_TRUE(WaitUntil([&] {
        const QRect page = ann.Rect(QStringLiteral("CAppShareAreaDlg"));
        return page.isValid() && page != inWindow;
    }, 5000)) << "the sharing page stayed in the window";
    Step(QStringLiteral("Ann's sharing page in a window of its own"), &ann);
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareMaximize);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CAppShareAreaDlg")) == inWindow; }, 5000))
        << "the sharing page did not come back into the window";
    Step(QStringLiteral("Ann's sharing page back in the window"), &ann, MeetingTitle());

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("fileTransfer_tab_label")));
    const QString fileTitle = Text("FileDialog_Title_UpLoad");
    auto row = [&] { return ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).value(0); };

    // The big file's delete link while it is under way stops the upload: the row goes.
    ann.Click(QStringLiteral("CFiletransferDlg"), kUploadButton);
    ASSERT_TRUE(AnswerFileDialog(ann, fileTitle, big));
    // Its row is there from the start; the link is clicked at once.
    QRect remove;
    ASSERT_TRUE(WaitUntil([&] {
        remove = RectOf(ann.Ask(QStringLiteral("cell CFiletransferDlg %1 0 %2").arg(kUploadList).arg(kUploadDeleteColumn)));
        return remove.isValid();
    }, 10000)) << "no delete link on the running upload";
    ASSERT_FALSE(row().contains(Text("fileTransfer_uploadcomplete").trimmed())) << "done before its row was deleted";
    ann.ClickAt(remove.center());
    EXPECT_TRUE(WaitUntil([&] { return ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).isEmpty(); }, 5000))
        << row().toStdString();
    Step(QStringLiteral("Ann stopped the upload"), &ann);

    // A small file shared to completion reaches Bea, who joins afterwards, with her files list.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CFiletransferDlg"), kUploadButton);
    ASSERT_TRUE(AnswerFileDialog(ann, fileTitle, small));
    ASSERT_TRUE(WaitUntil([&] { return row().contains(Text("fileTransfer_uploadcomplete").trimmed()); }, 30000))
        << row().toStdString();
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(bea.ClickTab(Text("fileTransfer_tab_label")));
    QStringList listed;
    EXPECT_TRUE(WaitUntil([&] {
        listed = bea.Texts(QStringLiteral("CFiletransferDlg"), kDownloadList);
        return std::any_of(listed.begin(), listed.end(), [](const QString& row) { return row.startsWith(QStringLiteral("minutes.txt")); });
    }, 15000)) << "Bea's files list: " << listed.join(u'|').toStdString();
    Step(QStringLiteral("Bea finds the shared file"), &bea);
}
