/*
 * Reads the JSON answers of a running program and turns them into rectangles, yes/no results, user
 * ids and clicks; an answer without the expected key or four numbers counts as empty, false or 0.
 */
#include "JourneyControls.h"

#include "Journey.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>

QRect RectOf(const QJsonObject& answer)
{
    const QJsonArray rect = answer[QStringLiteral("rect")].toArray();
    return rect.size() == 4 ? QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt()) : QRect();
}

bool ChatShows(JourneyParticipant& participant, const QString& line)
{
    for (const QString& text : participant.Texts(QStringLiteral("CExchangeAreaDlg")))
        if (text.contains(line))
            return true;
    return false;
}

bool MenuItemShown(JourneyParticipant& user, const QString& text)
{
    return user.Ask(QStringLiteral("menu ") + text)[QStringLiteral("ok")].toBool();
}

int UserId(JourneyParticipant& seenBy, const QString& name)
{
    return Journey::RosterRow(seenBy, name)[QStringLiteral("user")].toInt();
}

void ClickRosterRow(JourneyParticipant& participant, const QString& name)
{
    const QJsonArray row = Journey::RosterRow(participant, name)[QStringLiteral("rect")].toArray();
    // Without four numbers nothing is clicked. A rect of 30, 200, 240, 20 is clicked at 30 + 80 =
    // 110, 200 + 10 = 210.
    if (row.size() == 4)
        participant.ClickAt(QPoint(row[0].toInt() + row[2].toInt() / 3, row[1].toInt() + row[3].toInt() / 2));
}
