// Gallery pages of the video panel: empty with its hint, four tiles, the
// main-video mode, the own, a remote and the live user's window with the
// camera bar, and a window's context menu. Each tile shows a colour-bar
// picture handed in through its render window, as the media client does.
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "GalleryRegistry.h"
#include "IMediaWindow.h"
#include "SkinKit.h"
#include "TestMeetingCore.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <memory>

namespace {

// Id of the participant that SetUpPeople registers as the local user; the pages use it to open the
// own window.
constexpr int kLocal = 11;

struct Person
{
    int id;
    const char* english;
    const char* chinese;
};

const Person kPeople[] = {
    {kLocal, "Ann", "李安"},
    {12, "Chair Chen", "陈主持"},
    {13, "Bob Stone", "石博"},
    {14, "Carla Diaz", "卡拉"},
};

void SetUpPeople(GalleryContext& context)
{
    // Drops whatever an earlier page left in the singleton, so each page starts with just these
    // four people.
    CParticipantManager::DestroyInstance();
    CParticipantManager* manager = CParticipantManager::GetInstance();
    for (const Person& person : kPeople) {
        auto record = std::make_unique<CParticipant>();
        record->SetMeetBuddyID(static_cast<uint32_t>(person.id));
        record->SetNickName(context.Text(QString::fromUtf8(person.english), QString::fromUtf8(person.chinese)));
        manager->AddUser(std::move(record), person.id == kLocal);
    }
    manager->SetLocalUserID(kLocal);
}

// Colour bars with the participant's number, as a camera would send them.
void ShowPicture(IMediaWindow* window, int seed)
{
    // Add passes on the result of AddVideo unchecked, so null is handled here.
    if (!window)
        return;
    QImage frame(320, 240, QImage::Format_RGB32);
    const QRgb bars[] = {0xFFC0C0C0, 0xFFC0C000, 0xFF00C0C0, 0xFF00C000, 0xFFC000C0, 0xFFC00000, 0xFF0000C0};
    QPainter painter(&frame);
    // Bars start at i * 320 / 7, which are 45 or 46 pixels apart, so a width of 46 leaves no gap
    // and the last bar ends exactly at 320. The seed rotates the colours: 11 starts with the
    // fifth, 12 with the sixth, which tells the tiles apart.
    for (int i = 0; i < 7; ++i)
        painter.fillRect(i * 320 / 7, 0, 320 / 7 + 1, 240, QColor::fromRgb(bars[(i + seed) % 7]));
    // The painter must finish before the pixels are read.
    painter.end();
    // The frame is a local image, so this pointer is valid only until the function returns.
    window->PresentVideoFrame(reinterpret_cast<const uint32_t*>(frame.constBits()), 320, 240,
                              static_cast<int>(frame.bytesPerLine()));
}

// Creates, sizes and shows a parentless panel, and destroys it at the end of the scope. The pages
// declare the core first, so it outlives the panel that was built with it.
struct Panel
{
    std::unique_ptr<CVideoPanelDlg> dialog;
    Panel(IMeetingCore& core, int width, int height)
        : dialog(std::make_unique<CVideoPanelDlg>(core))
    {
        dialog->Create(nullptr, false);
        dialog->resize(width, height);
        dialog->show();
    }
    void Add(int user, int seed) { ShowPicture(dialog->AddVideo(user, 0), seed); }
    // Runs the pending events, so that queued resizes and repaints are done before a shot is
    // taken.
    void Settle() { QApplication::processEvents(); }
};

} // namespace

GALLERY_PAGE("video-panel")
{
    SetUpPeople(context);
    TestMeetingCore core;
    Panel panel(core, 640, 480);
    context.Shot(QStringLiteral("empty"), *panel.dialog);

    for (const Person& person : kPeople)
        panel.Add(person.id, person.id);
    panel.Settle();
    context.Shot(QStringLiteral("four-tiles"), *panel.dialog);

    // Later shots build on this state: the 16:9 one is still in main-video mode with user 13.
    panel.dialog->ToggleMainVideo(13, 0);
    panel.Settle();
    context.Shot(QStringLiteral("main-video"), *panel.dialog);

    panel.dialog->ShowAspectButton(true);
    panel.dialog->OnAspect16x9();
    panel.Settle();
    context.Shot(QStringLiteral("main-video-16x9"), *panel.dialog);
    CParticipantManager::DestroyInstance();
}

GALLERY_PAGE("video-window")
{
    SetUpPeople(context);
    CParticipantManager* manager = CParticipantManager::GetInstance();
    // The own camera is steerable, and so is Bob's.
    manager->FindUser(kLocal)->SetVideoPicture(true);
    manager->FindUser(13)->SetAllowVideoControl(true);
    // A live user together with product type 1 is the case in which LayoutRows gives the live
    // label instead of the close button.
    manager->FindUser(14)->SetLiveUser(true);

    struct Shot
    {
        const char* state;
        int user;
        int productType;
    } const shots[] = {{"own-camera", kLocal, 0}, {"remote-camera", 13, 0}, {"live-user", 14, 1}};
    TestMeetingCore core;
    for (const Shot& shot : shots) {
        // Set before the panel is built, so its windows are created under the right product type.
        // Each pass builds a new panel, and nothing carries over from the previous shot.
        core.m_nProductType = shot.productType;
        Panel panel(core, 340, 300);
        panel.Add(shot.user, shot.user);
        CVideoDlg* window = panel.dialog->FindVideo(shot.user, 0);
        if (shot.productType == 1)
            panel.dialog->SetVideoLiveState(shot.user, 0, 1);
        window->RecalcLayout();
        panel.Settle();
        context.Shot(QString::fromLatin1(shot.state), *window);
    }
    CParticipantManager::DestroyInstance();
}

GALLERY_PAGE("video-menu")
{
    SetUpPeople(context);
    CParticipantManager* manager = CParticipantManager::GetInstance();
    // MenuInput reads this flag as localCameraControl; without it the allow-control item would
    // stay disabled in both shots.
    manager->FindUser(kLocal)->SetVideoPicture(true);
    TestMeetingCore core;
    // VideoMenuRules words the synchronise item differently for a non-zero product type, so both
    // wordings are captured.
    for (int productType : {0, 1}) {
        core.m_nProductType = productType;
        Panel panel(core, 340, 300);
        panel.Add(kLocal, 1);
        CVideoDlg* window = panel.dialog->FindVideo(kLocal, 0);
        window->PrepareVideoMenu();
        QMenu* menu = window->VideoMenu();
        dsSkinMenu(menu);
        // popup returns at once, whereas exec would block here until the menu closed and no shot
        // could be taken.
        menu->popup(QPoint(20, 20));
        QApplication::processEvents();
        context.Shot(QString::fromLatin1(productType == 0 ? "own-window" : "own-window-live-meeting"), *menu);
        // Closed before the panel goes out of scope at the end of this pass.
        menu->hide();
    }
    CParticipantManager::DestroyInstance();
}

GALLERY_PAGE("video-panel-full-screen")
{
    // The panel as the top bar's full-screen command detaches it: a
    // captioned, resizable window of its own, without its title strip.
    SetUpPeople(context);
    TestMeetingCore core;
    Panel panel(core, 960, 600);
    // Qt hides a visible widget when its window flags change, and the Panel constructor has
    // already shown this one, so the show call further down is needed to bring it back.
    panel.dialog->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    for (const Person& person : kPeople)
        panel.Add(person.id, person.id);
    panel.dialog->SetFullScreenMode(true);
    panel.dialog->show();
    // Lays the panel out again once full-screen mode is on and all four windows are in it.
    panel.dialog->RecalcLayout();
    panel.Settle();
    context.Shot(QStringLiteral("detached"), *panel.dialog);
    CParticipantManager::DestroyInstance();
}
