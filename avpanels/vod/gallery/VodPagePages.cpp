// Gallery pages of the recorded-meeting page: the list of the meeting's
// recordings (the chairman's and a participant's), and the chairman's page
// while one plays. The player area is the server's page in a browser; here it
// stays empty, so the picture shows the page's own controls without starting
// a browser engine.
#include "AMFVariant.h"
#include "CVodDlg.h"
#include "GalleryRegistry.h"

#include <QCoreApplication>

GALLERY_PAGE("vod-page")
{
    CVodDlg page("http://127.0.0.1:8080", "1002");
    page.m_navigate = [](QWidget*, const QString&) {};
    page.Create(nullptr, false);
    page.resize(640, 420);
    page.show();
    AMFVariant rows = AMFVariant::MakeArray();
    const struct
    {
        const char* name;
        const char* id;
        const char* duration;
    } records[] = {{"Kick-off meeting", "7", "59000"}, {"Quarterly review", "9", "3725000"}};
    for (const auto& record : records) {
        AMFVariant row = AMFVariant::MakeObject();
        row["name"] = std::string(record.name);
        row["id"] = std::string(record.id);
        row["duration"] = std::string(record.duration);
        rows.PushToArray(row);
    }
    page.SetChairman(true);
    page.SetRecordList(rows);
    QCoreApplication::processEvents();
    context.Shot(QStringLiteral("listing"), page);
    // A participant's list: Play is the chairman's, grey here.
    page.SetChairman(false);
    QCoreApplication::processEvents();
    context.Shot(QStringLiteral("participant-listing"), page);
    page.SetChairman(true);
    page.PlayRecord(9);
    QCoreApplication::processEvents();
    context.Shot(QStringLiteral("playing"), page);
}
