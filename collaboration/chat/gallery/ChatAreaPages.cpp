// Gallery pages of the chat area: the public pane with lines, a notice and an
// administrator's red line, and a private pane with its tab.
#include "CExchangeAreaDlg.h"
#include "GalleryRegistry.h"

#include <QCoreApplication>

namespace {

AMFVariant Line(const QString& nickname, const QString& message, int type, uint32_t sender, const char* format = "")
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = nickname.toStdString();
    record["message"] = message.toStdString();
    record["messageformat"] = format;
    record["messagetype"] = type;
    record["meetbuddyID"] = sender;
    return record;
}

} // namespace

GALLERY_PAGE("chat-area")
{
    CExchangeAreaDlg area;
    area.Create(nullptr, false);
    area.resize(360, 280);
    area.ShowNotice(QString(), context.Text(QStringLiteral("Connected to server 1"), QStringLiteral("已连接服务器 1")));
    area.OnChatMessage(Line(context.Text(QStringLiteral("Chen"), QStringLiteral("陈主持")),
                            context.Text(QStringLiteral("Good morning, everybody."), QStringLiteral("大家早上好。")), 0, 21));
    area.OnChatMessage(Line(context.Text(QStringLiteral("System"), QStringLiteral("系统")),
                            context.Text(QStringLiteral("The meeting ends at noon."), QStringLiteral("会议中午结束。")), 0,
                            21, "yheight=180;crtestcolor=255;"));
    area.OnChatMessage(Line(QStringLiteral("Bob"), context.Text(QStringLiteral("Can you hear me?"), QStringLiteral("听得到吗？")),
                            2, 22));
    QCoreApplication::processEvents(); // the lines reach the view at the next turn
    context.Shot(QStringLiteral("public"), area);

    area.SelectPane(22);
    AMFVariant own = Line(QStringLiteral("Ann"), context.Text(QStringLiteral("Yes, clearly."), QStringLiteral("很清楚。")), 2, 0);
    own["toID"] = 22;
    area.OnChatMessage(own);
    QCoreApplication::processEvents();
    context.Shot(QStringLiteral("private"), area);
}
