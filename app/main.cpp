// tessaly: the meeting client.

#include "DebugQuery.h"
#include "InputTrace.h"
#if TESSALY_DATA_AREA_PAGES
#include "DataAreaPages.h"
#endif
#include "MeetingStartup.h"
#include "MessageBox.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
#if TESSALY_DATA_AREA_PAGES
    PrepareDataAreaPages();
#endif
    QApplication application(argc, argv);
#if TESSALY_DATA_AREA_PAGES
    InstallDataAreaPages();
#endif
    QApplication::setApplicationName(QStringLiteral("tessaly"));
    SetApplicationTitle(QStringLiteral("Tessaly"));
    // Without a display to show a box on (a link opened by a service, the
    // tests), messages go to the error output instead.
    if (QApplication::platformName() == QLatin1String("offscreen")) {
        SetMessageBoxHandler([](QWidget*, const QString& text, const QString& caption, unsigned) {
            std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
            return IDOK;
        });
    }
    // The journeys ask where controls are; nothing opens unless they ask.
    if (DebugQuery::StartFromEnvironment(&application))
        new InputTrace(&application);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    MeetingStartup startup;
    return startup.InitInstance(arguments);
}
