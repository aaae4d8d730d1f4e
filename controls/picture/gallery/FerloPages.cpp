// Gallery page of the animated-picture control: a picture file loaded into
// the control, shown in its own window inside a container.
#include "CFerloObject.h"
#include "ComPtr.h"
#include "GalleryRegistry.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// A small smiling face, as a chat picture would be.
QImage FerloFace()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 204, 0));
    painter.setPen(QPen(QColor(160, 110, 0), 2));
    painter.drawEllipse(QRectF(2, 2, 60, 60));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(20, 20, 7, 10));
    painter.drawEllipse(QRectF(37, 20, 7, 10));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawArc(QRectF(16, 22, 32, 28), -20 * 16, -140 * 16);
    return image;
}

} // namespace

GALLERY_PAGE("control-ferlo")
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("face.png"));
    if (!folder.isValid() || !FerloFace().save(path))
        return;
    QWidget container;
    container.setAutoFillBackground(true);
    container.resize(120, 100);
    ComPtr<IFerloObject> picture;
    if (FAILED(CFerloObject::CreateInstance(nullptr, IID_IFerloObject, picture.AsOut())))
        return;
    ComPtr<IOleObject> object;
    picture->QueryInterface(IID_IOleObject, object.AsOut());
    const RECT position{28, 18, 29, 19};
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, &position);
    picture->LoadImage(path.toStdU16String().c_str());
    context.Shot(QStringLiteral("picture"), container);
    object->Close(OLECLOSE_NOSAVE);
}
