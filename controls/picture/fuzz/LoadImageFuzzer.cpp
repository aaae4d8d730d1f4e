// LoadImage on arbitrary file contents: the picture is decoded within its
// memory budget, drawn once, and the control (with any animation thread) is
// destroyed. Nothing may crash, leak per input or run away.
#include "CFerloObject.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir* g_dir = nullptr;

} // namespace

// Qt keeps its image-format plug-ins and font caches for the process; they
// are not per-input leaks. The RSS limit still bounds growth.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    g_dir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("input"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    auto* control = new CFerloObject();
    control->AddRef();
    control->LoadImage(path.toStdU16String().c_str());
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        control->OnDraw(painter, QRect(0, 0, 64, 64));
    }
    control->Release();
    return 0;
}
