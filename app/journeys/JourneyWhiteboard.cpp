/*
 * Reads the whiteboard in two ways: the debug query tells where page elements and the panel are, a
 * grab of the display gives the pixels. The grab sees whatever lies on top, so the meeting window
 * is raised first.
 */
#include "JourneyWhiteboard.h"

#include "Journey.h"
#include "JourneyControls.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace JourneyWhiteboard {

QRect Element(JourneyParticipant& participant, const QString& selector, bool* enabled)
{
    const QJsonObject answer = participant.Ask(QStringLiteral("dom CWBDialog ") + selector);
    // With no match, at(0) gives an undefined value and toArray() an empty array, so the size test
    // below yields the empty rectangle.
    const QJsonArray box = answer[QStringLiteral("rects")].toArray().at(0).toArray();
    if (enabled)
        *enabled = answer[QStringLiteral("enabled")].toArray().at(0).toBool();
    return box.size() == 4 ? QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()) : QRect();
}

int RedOnBoard(JourneyParticipant& participant, const JourneyDisplay& display)
{
    participant.Raise(Journey::MeetingTitle());
    const QRect board = participant.Rect(QStringLiteral("CWBDialog"));
    // A panel no taller than the toolbar has no board to count; -1 keeps that apart from 0, a
    // board without red.
    if (!board.isValid() || board.height() <= kToolbarHeight)
        return -1;
    const QImage screen = display.Grab();
    // A board from y 100 to 499 is counted from 160; the intersection keeps pixel() inside the
    // image.
    const QRect area = board.adjusted(0, kToolbarHeight, 0, 0).intersected(screen.rect());
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                ++red;
        }
    return red;
}

::testing::AssertionResult BothOnTheBoardUnderChairmanControl(JourneyParticipant& chairman, JourneyParticipant& other)
{
    if (::testing::AssertionResult chosen = Journey::ChooseFromMenu(chairman, QStringLiteral("CTopDlg"), kChairmanButton,
            {Journey::Text("Top_Menu_MeetMode"), Journey::Text("TBM_label_speakerMode")});
        !chosen)
        return chosen;
    for (JourneyParticipant* participant : {&chairman, &other}) {
        participant->Raise(Journey::MeetingTitle());
        participant->ClickTab(Journey::Text("MRC_WhiteBoard"));
    }
    return ::testing::AssertionSuccess();
}

} // namespace JourneyWhiteboard
