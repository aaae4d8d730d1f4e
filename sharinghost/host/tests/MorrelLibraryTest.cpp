// libMorrel.so as an outside media client meets it: dlopen, CreateHost, share the
// X display, dlclose. gtest before Xlib: Xlib's macros break gtest's templates.
#include <gtest/gtest.h>

#include "ConnectedViewer.h"
#include "IShareHost.h"
#include "TestWindow.h"
#include "ThreadMessage.h"
#include "ViewerHarness.h"
#include "XvfbServer.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <dlfcn.h>
#include <string>

namespace {

std::string LibraryPath()
{
    const char* bin = std::getenv("TESSALY_BIN_DIR");
    return std::string(bin ? bin : ".") + "/libMorrel.so";
}

// The root window's pixels as 0x00RRGGBB (a depth-24 screen).
std::vector<std::uint32_t> ScreenPixels(const std::string& display, int* width, int* height)
{
    std::vector<std::uint32_t> out;
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return out;
    *width = DisplayWidth(d, DefaultScreen(d));
    *height = DisplayHeight(d, DefaultScreen(d));
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(*width), unsigned(*height), AllPlanes, ZPixmap);
    if (image) {
        out.reserve(std::size_t(*width) * std::size_t(*height));
        for (int y = 0; y < *height; ++y)
            for (int x = 0; x < *width; ++x)
                out.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}

} // namespace

TEST(MorrelLibrary, ExportsTheHostAndSharesTheXDisplay)
{
    // The library shares the display named by $DISPLAY: a private Xvfb with two windows.
    XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480, 24));
    ASSERT_EQ(setenv("DISPLAY", server.Name().c_str(), 1), 0);
    TestWindow a, b;
    ASSERT_TRUE(a.Create(server.Name(), 20, 30, 200, 150, getpid(), "a", 0x123456));
    ASSERT_TRUE(b.Create(server.Name(), 300, 200, 211, 171, getpid(), "b", 0xC08040));
    a.Fill(10, 10, 50, 40, 0xFF00FF);
    a.Sync();
    b.Sync();
    int width = 0, height = 0;
    const std::vector<std::uint32_t> screen = ScreenPixels(server.Name(), &width, &height);
    ASSERT_EQ(width, 640);

    EnsureThreadQueue();
    for (int round = 0; round < 2; ++round) {
        void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        using CreateHostFunction = IShareHost* (*)();
        auto create = reinterpret_cast<CreateHostFunction>(dlsym(library, "CreateHost"));
        auto transfer = static_cast<void**>(dlsym(library, "g_pcThis"));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(transfer, nullptr);
        EXPECT_EQ(dlsym(library, "RfbFeed"), nullptr) << "the core stays private";
        IShareHost* host = create();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(create(), host);
        EXPECT_EQ(*transfer, nullptr);

        host->SetShareTarget(0, 0, 0, 0);
        ASSERT_EQ(host->Start(0), 1);
        EXPECT_NE(*transfer, nullptr);
        // Kept until the library has stopped the share: host threads call it until then.
        auto viewer = std::make_unique<ConnectedViewer>(host, 1);
        EXPECT_EQ(host->AddViewer(1, &viewer->fake), 1);
        EXPECT_EQ(host->ResetViewer(1, 1), 1);
        ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.GetState() == CShareViewerCore::kNormal; }))
            << viewer->core.Error();
        EXPECT_EQ(viewer->core.Width(), 640);
        EXPECT_EQ(viewer->core.Height(), 480);
        viewer->core.SendFullScreenRequest();
        ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.UpdatesCompleted() >= 1; })) << viewer->core.Error();
        EXPECT_EQ(viewer->core.FullScreenFlags(), 1);
        // Flat colours travel without JPEG, so the picture is the screen in the wire's 16 bits.
        EXPECT_EQ(ViewerHarness::Mismatches(viewer->core, screen), 0);
        EXPECT_EQ(host->RemoveViewer(1), 1);
        // Unloading stops the running share.
        EXPECT_EQ(dlclose(library), 0);
    }
}
