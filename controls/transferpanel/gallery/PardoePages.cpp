// Gallery page of the file-transfer panel control: one panel in a container,
// active in its own window, waiting to send, sending at 50% and receiving.
#include "CQorvPardoe.h"
#include "ComPtr.h"
#include "GalleryRegistry.h"

#include <QWidget>

namespace {

// One picture of the page: the values to set and the caption in both languages.
struct PardoePanelState
{
    // Names the shot, so it must differ from row to row.
    const char* name;
    std::int32_t status;
    std::int32_t progress;
    const char* captionEnglish;
    const char* captionChinese;
};

// The control does not write the percentage into the caption, so the texts here must be kept in
// step with the progress column.
constexpr PardoePanelState kPardoeStates[] = {
    {"status0", 0, 0, "Waiting to send", "等待发送"},
    {"status1-50", 1, 50, "Sending 50%", "正在发送 50%"},
    {"status4", 4, 75, "Receiving 75%", "正在接收 75%"},
};

} // namespace

GALLERY_PAGE("control-pardoe")
{
    QWidget container;
    container.setAutoFillBackground(true);
    container.resize(220, 100);
    ComPtr<IQorvPardoe> panel;
    if (FAILED(CQorvPardoe::CreateInstance(nullptr, IID_IQorvPardoe, panel.AsOut())))
        return;
    ComPtr<IOleObject> object;
    panel->QueryInterface(IID_IOleObject, object.AsOut());
    // Edges, not sizes: 200 by 80 pixels, with a margin of 10 all round in the 220 by 100
    // container.
    const RECT position{10, 10, 210, 90};
    // No site but a parent widget: this is how the panel gets a window of its own.
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, &position);
    panel->SetPanelSize(200, 80);
    // Only chooses the icon, so it needs no translation, unlike the name line set next.
    panel->SetFileName(u"holiday-photos.zip");
    const std::u16string name =
        context.Text(QStringLiteral("holiday-photos.zip"), QStringLiteral("假日照片.zip")).toStdU16String();
    panel->SetFileNameStr(name.c_str());
    for (const PardoePanelState& state : kPardoeStates) {
        const std::u16string caption =
            context.Text(QString::fromUtf8(state.captionEnglish), QString::fromUtf8(state.captionChinese))
                .toStdU16String();
        panel->SetCaption(caption.c_str());
        panel->SetStatus(state.status);
        panel->SetProgress(state.progress);
        context.Shot(QString::fromLatin1(state.name), container);
    }
    // Closes the panel while its parent widget still exists.
    object->Close(OLECLOSE_NOSAVE);
}
