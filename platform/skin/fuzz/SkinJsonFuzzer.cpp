// skin.json is read at start-up; a damaged one must fail cleanly, never crash.
#include "SkinStore.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "skin-fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    SkinStore store;
    // No image files under this root: image entries fail, everything else is parsed.
    store.Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                QStringLiteral("/nonexistent-skin-root"));
    return 0;
}
