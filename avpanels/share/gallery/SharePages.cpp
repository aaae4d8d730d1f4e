// Gallery pages of sharing: the data area's sharing page idle, during an own
// host share (rate, colour and control shown) and while another
// participant's share is watched; the share chooser; the capture-region frame.
#include "CAppShareAreaDlg.h"
#include "CAppshareDlg.h"
#include "CCapDlg.h"
#include "GalleryRegistry.h"
#include "IMediaWindow.h"

#include <QCoreApplication>

#include <QImage>
#include <QTreeWidget>

namespace {

// A shared window of flat colours, as the media client would hand it over:
// a title bar over a page.
void ShowSharedPicture(CViewDlg& view)
{
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixel(x, y, qRgb(0x30, 0x60, 0xC0));
    view.MediaWindow()->PresentVideoFrame(reinterpret_cast<const uint32_t*>(picture.constBits()), 640, 400,
                                          int(picture.bytesPerLine()));
    QCoreApplication::processEvents();
}

} // namespace

GALLERY_PAGE("dialog-appshare-area")
{
    // Without a media client: the page's calls go nowhere, the picture is handed over here.
    CAppShareAreaDlg page(nullptr);
    page.Create(nullptr, false);
    page.resize(880, 520);
    page.OnControlStatusChanged(1);
    page.show();
    context.Shot(QStringLiteral("idle"), page);
    page.SetLocalShare(QStringLiteral("Quarterly report.odt"), 1);
    context.Shot(QStringLiteral("sharing"), page);
    page.OnLocalShareStopped();
    page.SetLocalShare(QStringLiteral("Quarterly report.odt"), 0);
    context.Shot(QStringLiteral("sharing-captured"), page);
    page.OnLocalShareStopped();
    AMFVariant share = AMFVariant::MakeObject();
    share["m_host"] = "127.0.0.1";
    share["m_port"] = 5901u;
    share["m_HostID"] = 42u;
    share["m_SessionID"] = "1001";
    share["m_ShareType"] = 1u;
    page.StartViewing(share);
    ShowSharedPicture(page.m_ViewDlg);
    context.Shot(QStringLiteral("watching"), page);
}

GALLERY_PAGE("dialog-appshare-chooser")
{
    // Without a media client only the desktop is listed.
    CAppshareDlg chooser(nullptr);
    chooser.Create(nullptr, false);
    chooser.show();
    chooser.List()->setCurrentItem(chooser.List()->topLevelItem(0));
    context.Shot(QStringLiteral("program"), chooser);
    chooser.ChooseRegion(true);
    context.Shot(QStringLiteral("region"), chooser);
}

GALLERY_PAGE("dialog-capture-frame")
{
    CCapDlg frame;
    frame.Create(nullptr, false);
    frame.ShowFrame();
    context.Shot(QStringLiteral("shown"), frame);
}
