#include "FileTypeIcon.h"

#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

// A desktop session names its icon theme; a bare one (a test, an offscreen
// program) names none, or only hicolor, which holds no type icons. Adwaita,
// installed with the program, then stands in: as the theme when there is
// none, else behind it as the fallback.
void EnsureIconTheme()
{
    static const bool once = [] {
        if (QIcon::themeName().isEmpty()) {
            // Such a session does not search the system's icon folders either.
            QStringList paths = QIcon::themeSearchPaths();
            const QStringList system = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                 QStringLiteral("icons"),
                                                                 QStandardPaths::LocateDirectory);
            for (const QString& path : system)
                if (!paths.contains(path))
                    paths.append(path);
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        const QString fallback = QIcon::fallbackThemeName();
        if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)once;
}

} // namespace

QIcon FileTypeIcon::ForFileName(const QString& fileName)
{
    EnsureIconTheme();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (name.isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return QIcon();
}
