// Gallery pages of the shared web page: the driver's panel (open button and
// writable address) and a follower's (both grey).
#include "CShareIEDlg.h"
#include "GalleryRegistry.h"

#include <QCoreApplication>

#include <cstdlib>

// The browser engine (Chromium) is not instrumented: sanitizer builds leave the
// page out, as they leave out the browser's tests; the optimised build draws it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SHARE_IE_GALLERY_SKIPPED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SHARE_IE_GALLERY_SKIPPED 1
#endif
#endif

#ifndef SHARE_IE_GALLERY_SKIPPED

GALLERY_PAGE("share-ie")
{
    // The browser engine starts with the first page; as root and without a
    // GPU it needs these, as in the tests.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS",
           "--no-sandbox --disable-gpu --disable-background-networking --disable-component-update --no-first-run", 0);
    // A closed local port: the panel shows an address without reaching out.
    const QString address = QStringLiteral("http://127.0.0.1:9/agenda.html");

    CShareIEDlg panel;
    panel.Create(nullptr, false);
    panel.resize(480, 320);
    panel.OpenPage(true, address);
    QCoreApplication::processEvents();
    context.Shot(QStringLiteral("driving"), panel);

    panel.SetSharerId(22);
    panel.OpenPage(false, address);
    QCoreApplication::processEvents();
    context.Shot(QStringLiteral("following"), panel);
}
#endif
