#include "RcPngPicture.h"

#include <QFile>
#include <QString>

static void InitRcPngResources()
{
    // The resources live in a static library: register them once.
    static const bool registered = [] {
        Q_INIT_RESOURCE(RcPng);
        return true;
    }();
    (void)registered;
}

QImage RcPngPicture::Load(int id)
{
    InitRcPngResources();
    QImage image;
    image.load(QStringLiteral(":/RCPNG/%1").arg(id), "PNG");
    return image;
}
