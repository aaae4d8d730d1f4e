// Gallery pages of the video-cycle settings and the video adjustment.
#include "CVideoSetingDlg.h"
#include "CVidoeCycleDlg.h"
#include "GalleryRegistry.h"
#include "TestMeetingCore.h"

#include <QAbstractSlider>
#include <QCheckBox>

GALLERY_PAGE("dialog-video-cycle")
{
    CVidoeCycleDlg dialog;
    dialog.show();
    context.Shot(QStringLiteral("defaults"), dialog);
}

GALLERY_PAGE("dialog-video-adjustment")
{
    TestMeetingCore core;
    CVideoSetingDlg dialog(core);
    // Create comes before the first control is fetched or set.
    dialog.Create(nullptr, false);
    dialog.show();
    context.Shot(QStringLiteral("defaults"), dialog);
    // Ticks "Negative" (1321) and "ImageEnhancement" (1318); setChecked emits no clicked signal.
    dialog.GetControl<QCheckBox>(1321)->setChecked(true);
    dialog.GetControl<QCheckBox>(1318)->setChecked(true);
    // ShownValue turns contrast 150 into 5.50 (50 * 0.09 + 1) and tone 40 into -140 (40 - 180).
    dialog.Slider(VideoConfig::CONTRAST)->setValue(150);
    dialog.Slider(VideoConfig::TONE)->setValue(40);
    context.Shot(QStringLiteral("changed"), dialog);
}
