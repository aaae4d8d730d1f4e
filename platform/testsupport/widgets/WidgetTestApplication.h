#pragma once
// The application object that widget tests share: one QApplication per test
// process, in a private per-user folder, with the texts of a language and the
// program's skin loaded.

#include <functional>

class WidgetTestApplication
{
public:
    // Creates the QApplication on the first call; true when this call made it,
    // so the caller binds its own stand-ins once. Later calls do nothing.
    static bool Ensure(const char* programName);

    // Loads a language ("en_US", "zh_CN") from the source tree into the text table.
    static void LoadLanguage(const char* locale);

    // Processes events until done() or the limit (scaled by TestTimeScale);
    // false when the limit came first.
    static bool WaitUntil(const std::function<bool()>& done, int limitMs);
};
