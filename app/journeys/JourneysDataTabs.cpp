// The control holder's data tabs in the Data and Video layout: the
// whiteboard's and the shared web page's tabs are pages the browser engine
// draws, so this runs with the browser journeys.

#include "Journey.h"
#include "JourneyControls.h"

#include <QJsonArray>

namespace {

} // namespace

// The chair holds the data control, so his data area gets the shared web
// page's tab: seven tabs. In the Data and Video layout at the window's least
// size every one of them shows inside the data area, none behind the strip's
// scroll arrows.
TEST_F(Journey, TheControlHoldersTabsAllShowInTheDataAndVideoLayout)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    ASSERT_TRUE(TakeChair(ann, QStringLiteral("chair123")));
    const QString web = Text("MRC_Tab_web");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasTab(web); }, 10000)) << "the control holder has no web page tab";
    ann.Resize(MeetingTitle(), 1200, 600);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CMeetingMainDlg")).width() == 1200; }, 5000));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_synthetic")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));
    // The strip keeps 4 pixels from the area's sides.
    const QRect area = ann.Rect(QStringLiteral("CDataDlg")).adjusted(4, 0, -4, 0);
    ASSERT_TRUE(area.isValid());
    EXPECT_LE(area.width(), 660) << "not the Data and Video layout at 1200 pixels";
    for (const char* key : {"MRC_WhiteBoard", "MRC_APP_sharedApp", "fileTransfer_tab_label", "Vote_Title",
                            "CM_Tab_askAndAnswer", "CM_label_meetinginfo", "MRC_Tab_web"}) {
        const QJsonArray box = ann.Ask(QStringLiteral("tab ") + Text(key))[QStringLiteral("rect")].toArray();
        ASSERT_EQ(box.size(), 4) << key << " has no tab";
        const QRect tab(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
        EXPECT_TRUE(area.contains(tab)) << key << " lies outside the data area, behind the scroll arrows";
    }
    Step(QStringLiteral("seven tabs in the Data and Video layout at 1200 x 600"), &ann);
}
