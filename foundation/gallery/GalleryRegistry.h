#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// What a gallery page gets: the language to show and a way to save a picture
// of a widget in one state.
class GalleryContext {
public:
    GalleryContext(QString outputDir, QString language);

    const QString& Language() const { return m_language; }
    bool IsChinese() const { return m_language == QLatin1String("CN"); }
    // The text for the current language.
    QString Text(const QString& english, const QString& chinese) const { return IsChinese() ? chinese : english; }

    // Saves <page>-<state>.png; false when the picture cannot be written.
    // A widget's picture is also checked (GalleryChecks); Findings() lists what failed.
    bool Shot(const QString& state, QWidget& widget);
    bool Shot(const QString& state, const QImage& image);
    void SetPage(const QString& page) { m_page = page; }
    const QStringList& Written() const { return m_written; }
    // "page dialog-login, state first, EN: control 1381 QPushButton ..." for each failed check.
    const QStringList& Findings() const { return m_findings; }

private:
    QString m_outputDir;
    QString m_language;
    QString m_page;
    QStringList m_written;
    QStringList m_findings;
};

// The pages of the gallery. A page shows one control or dialog in its main
// states: it builds the widget, brings it into each state and calls Shot.
// Dialog authors add their pages with GALLERY_PAGE in a file of a "gallery"
// folder beside their code; the gallery program picks those files up.
class GalleryRegistry {
public:
    using PageFunction = std::function<void(GalleryContext&)>;
    struct Page {
        QString name;
        PageFunction render;
    };

    static GalleryRegistry& Instance();
    bool Add(const QString& name, PageFunction render);
    const std::vector<Page>& Pages() const { return m_pages; }

private:
    std::vector<Page> m_pages;
};

#define GALLERY_CONCAT_INNER(a, b) a##b
#define GALLERY_CONCAT(a, b) GALLERY_CONCAT_INNER(a, b)
// GALLERY_PAGE("name") { ... uses `context` ... }
// Numbered by __COUNTER__, not the line: the pages of several sources
// compiled as one unity file never share a number.
#define GALLERY_PAGE(name) GALLERY_PAGE_NUMBERED(name, __COUNTER__)
#define GALLERY_PAGE_NUMBERED(name, number)                                                                 \
    static void GALLERY_CONCAT(GalleryPage_, number)(GalleryContext & context);                             \
    static const bool GALLERY_CONCAT(galleryRegistered_, number) =                                          \
        GalleryRegistry::Instance().Add(QStringLiteral(name), &GALLERY_CONCAT(GalleryPage_, number));       \
    static void GALLERY_CONCAT(GalleryPage_, number)(GalleryContext & context)
