// libMorrel.so as an outside media client meets it: dlopen, CreateHost, dlclose.
#include "IShareHost.h"
#include "ThreadMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

std::string LibraryPath()
{
    const char* bin = std::getenv("TESSALY_BIN_DIR");
    return std::string(bin ? bin : ".") + "/libMorrel.so";
}

struct ViewerStub final : IShareViewer {
    int SendVersion(int, const char*, int n) override { return versions += 1, n; }
    int Reserved(int, const char*, int n) override { return n; }
    int SendHostInit(int, const char*, int n) override { return n; }
    int SendHostInfo(int, const char*, int n) override { return n; }
    int SendFullScreenFlag(int, const char*, int n) override { return n; }
    int SendUpdate(int, const char*, int n) override { return n; }
    bool IsReady() override { return true; }
    int SendScreenSize(int, const char*, int n) override { return n; }
    int versions = 0;
};

} // namespace

TEST(MorrelLibrary, ExportsTheHostAndTheTransferPointer)
{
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
        ViewerStub viewer;
        EXPECT_EQ(host->AddViewer(1, &viewer), 1);
        EXPECT_EQ(host->ResetViewer(1, 1), 1);
        EXPECT_EQ(viewer.versions, 1);
        // Unloading stops the running share.
        EXPECT_EQ(dlclose(library), 0);
    }
}
