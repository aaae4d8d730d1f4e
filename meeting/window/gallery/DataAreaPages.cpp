// Gallery pages of the data area, its traffic manager and meeting
// information pages, and the meeting window in its layouts.
#include "CDataDlg.h"
#include "CMeetingApp.h"
#include "CMeetingInforDlg.h"
#include "CMeetingMainDlg.h"
#include "CTabCtrlEx.h"
#include "CTrafficMgrDlg.h"
#include "GalleryRegistry.h"
#include "LanguageTexts.h"
#include "TestMeetingCore.h"
#include "MessageBox.h"

namespace {

struct MeetingTexts
{
    std::string info, speaker, schedule, name;
};

MeetingTexts DemoTexts(const GalleryContext& context)
{
    return MeetingTexts{
        context.Text(QStringLiteral("A meeting to try the client with."), QStringLiteral("用来试用客户端的会议。")).toStdString(),
        context.Text(QStringLiteral("Alice Arden"), QStringLiteral("王丽")).toStdString(),
        context.Text(QStringLiteral("Any time"), QStringLiteral("随时")).toStdString(),
        context.Text(QStringLiteral("Demo meeting"), QStringLiteral("演示会议")).toStdString(),
    };
}

} // namespace

GALLERY_PAGE("data-area")
{
    const MeetingTexts texts = DemoTexts(context);
    TestMeetingCore core;
    CDataDlg area(core);
    area.Create(nullptr, false);
    area.resize(700, 480);
    area.SetMeetingInfo(texts.info, texts.speaker, texts.schedule, texts.name);
    context.Shot(QStringLiteral("meeting-information"), area);
    area.AddTrafficProcess("qbittorrent", 4242);
    area.ShowTrafficTab();
    context.Shot(QStringLiteral("traffic-tab"), area);
}

// Every tab the data area can show, at its widths in the meeting window's
// smallest size (the Data layout's, then the Data and Video layout's): each
// caption whole, and the whiteboard's tab naming a document, whose long name
// alone is shortened (its whole name the tab's tool tip). The pages behind
// the tabs are empty stand-ins.
GALLERY_PAGE("data-area-tabs")
{
    TestMeetingCore core;
    core.m_nProductType = 1;
    // The area only borrows its pages: they must outlive it.
    QWidget whiteboard, appShare, files, votes, questions, web, recordings;
    CDataDlg area(core);
    area.SetPage(DataPage::Whiteboard, &whiteboard);
    area.SetPage(DataPage::AppShare, &appShare);
    area.SetPage(DataPage::FileTransfer, &files);
    area.SetPage(DataPage::Vote, &votes);
    area.SetPage(DataPage::QA, &questions);
    area.SetPage(DataPage::Vod, &recordings);
    area.Create(nullptr, false);
    area.resize(920, 300);
    area.AddVodTab();
    area.ShowTrafficTab();
    area.AddTab(&web, g_MRC_Tab_web);
    area.TabControl()->setCurrentIndex(0);
    context.Shot(QStringLiteral("every-tab"), area);
    area.SetWhiteboardTabTitle(context.Text(QStringLiteral("Plan.pdf"), QStringLiteral("计划.pdf")));
    context.Shot(QStringLiteral("short-document-name"), area);
    area.SetWhiteboardTabTitle(context.Text(QStringLiteral("Quarterly report of the regional sales offices, final draft.pdf"),
                                            QStringLiteral("各地区销售办事处季度报告最终稿第三版修订.pdf")));
    context.Shot(QStringLiteral("long-document-name"), area);
    // The Data and Video layout leaves 646 pixels of a 1200-pixel window, for
    // the six tabs, the recordings' and the control holder's web page. (The
    // traffic manager's, there only while a listed program runs, would leave
    // too little room for every caption whole in English: the strip scrolls.)
    area.HideTrafficTab();
    area.resize(646, 300);
    area.SetWhiteboardTabTitle(g_MRC_WhiteBoard);
    context.Shot(QStringLiteral("data-and-video"), area);
    area.SetWhiteboardTabTitle(context.Text(QStringLiteral("Quarterly report of the regional sales offices, final draft.pdf"),
                                            QStringLiteral("各地区销售办事处季度报告最终稿第三版修订.pdf")));
    context.Shot(QStringLiteral("data-and-video-long-document-name"), area);
}

GALLERY_PAGE("traffic-manager")
{
    CTrafficMgrDlg page;
    page.Create(nullptr, false);
    page.resize(640, 300);
    context.Shot(QStringLiteral("empty"), page);
    page.AddProcess("qq.exe", 1201);
    page.AddProcess("thunder.exe", 1202);
    page.AddProcess("transmission-gtk", 1203);
    context.Shot(QStringLiteral("three-rows"), page);
}

GALLERY_PAGE("meeting-information")
{
    const MeetingTexts texts = DemoTexts(context);
    CMeetingInforDlg page;
    page.Create(nullptr, false);
    page.resize(640, 420);
    page.SetMeetingInfo(texts.info, texts.speaker, texts.schedule, texts.name);
    context.Shot(QStringLiteral("demo"), page);
    page.SetMeetingInfo("", "", "", "");
    context.Shot(QStringLiteral("again"), page);
}

GALLERY_PAGE("meeting-window-layouts")
{
    theApp.m_strMeetingAddress = QStringLiteral("ivra://127.0.0.1:1/1001/Ann/0/0/45/1/0/");
    // No server answers the join here: its messages must not stop the gallery.
    const MessageBoxHandler previous =
        SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
    const MeetingTexts texts = DemoTexts(context);
    CMeetingMainDlg dialog;
    dialog.Create(nullptr, false);
    dialog.resize(1280, 800);
    dialog.m_Panels.m_pDataDlg->SetMeetingInfo(texts.info, texts.speaker, texts.schedule, texts.name);
    struct Arrangement
    {
        const char* name;
        int role;
        int mode;
    };
    const Arrangement arrangements[] = {
        {"data", 0, 0}, {"data-and-video", 0, 1}, {"video", 0, 2}, {"audience", 2, 1}};
    for (const Arrangement& arrangement : arrangements) {
        dialog.m_Session.m_nAddressRole = arrangement.role;
        dialog.m_Session.m_nLayoutMode = arrangement.mode;
        theApp.m_bShowChatArea = true;
        dialog.m_Panels.m_nChatAreaPlacement = 0;
        dialog.Layout();
        context.Shot(QString::fromLatin1(arrangement.name), dialog);
    }
    dialog.m_Session.m_nAddressRole = 0;
    SetMessageBoxHandler(previous);
}
