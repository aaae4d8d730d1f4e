// Gallery page of the media-file sharing panel: idle, and playing a file
// whose length and position the media client has reported, as the meeting
// window shows it: a small floating window over the meeting.
#include "CMediaDlg.h"
#include "GalleryRegistry.h"

#include <QAbstractButton>

GALLERY_PAGE("dialog-media-share")
{
    CMediaDlg panel;
    panel.m_chooseFile = [](QWidget*) { return QStringLiteral("/home/ann/Videos/team-outing.mp4"); };
    panel.Create(nullptr, false);
    panel.show();
    context.Shot(QStringLiteral("idle"), panel);
    panel.GetControl<QAbstractButton>(CMediaDlg::IDC_OPEN)->click();
    panel.SetDuration(3725);
    panel.SetPosition(1260);
    context.Shot(QStringLiteral("playing"), panel);
}
