/*
 * Saves the gallery's pictures and holds the list of pages. The widget overload of Shot checks the
 * widget, files each finding under page, state and language, then passes the grabbed image to the
 * image overload, which writes the file.
 */
#include "GalleryRegistry.h"

#include "GalleryChecks.h"

#include <QDir>
#include <QImage>

GalleryContext::GalleryContext(QString outputDir, QString language)
    : m_outputDir(std::move(outputDir)), m_language(std::move(language))
{
}

bool GalleryContext::Shot(const QString& state, QWidget& widget)
{
    GalleryChecks checks;
    for (const QString& finding : checks.Check(widget))
        m_findings << QStringLiteral("page %1, state %2, %3: %4").arg(m_page, state, m_language, finding);
    return Shot(state, widget.grab().toImage());
}

bool GalleryContext::Shot(const QString& state, const QImage& image)
{
    if (image.isNull() || !QDir().mkpath(m_outputDir))
        return false;
    const QString path = QDir(m_outputDir).filePath(m_page + QLatin1Char('-') + state + QStringLiteral(".png"));
    if (!image.save(path, "PNG"))
        return false;
    m_written << path;
    return true;
}

GalleryRegistry& GalleryRegistry::Instance()
{
    // Built on first call, so pages can register during static initialisation whatever order their
    // source files are initialised in.
    static GalleryRegistry registry;
    return registry;
}

bool GalleryRegistry::Add(const QString& name, PageFunction render)
{
    m_pages.push_back({name, std::move(render)});
    return true;
}
