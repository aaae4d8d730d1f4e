/*
 * Tests class creation end to end against a real shared library: it is loaded, asked to register
 * itself, and its class is then created by CLSID through the registry. Registry state lives in a
 * file that SetUp deletes, so a test has to register the server or write a path itself before it
 * can create anything. The loaded library, in contrast, can stay in the process from one test to
 * the next. Failures are checked by their exact codes, from an unregistered class to a library
 * without the needed entry point.
 */
#include "ComCreate.h"
#include "ComPtr.h"
#include "ComRegistrar.h"
#include "TestCounter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

QString TestServerPath()
{
    return QDir(qEnvironmentVariable("TESSALY_BIN_DIR")).absoluteFilePath(QStringLiteral("libtest_comserver.so"));
}

class ComCreateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from an empty registry in the process's own home.
        QFile::remove(ComRegistry::DefaultPath());
    }

    void RegisterTestServer()
    {
        // Runs the library's own registration code, so the entries the tests read are those the
        // server wrote, not ones made up here.
        void* library = LoadComLibrary(TestServerPath());
        ASSERT_NE(library, nullptr);
        auto registerServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(library, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    void PointClassAt(const QString& path)
    {
        // Writes only the InprocServer32 default value, under the empty name, which is enough for
        // creation to reach the loading step with a path of the test's choice.
        ComRegistry().Update([&](RegistryKey& root) {
            root.Create(QStringLiteral("CLSID/") + QString::fromStdString(GuidToString(CLSID_TestCounter)) +
                        QStringLiteral("/InprocServer32"))
                .SetValue(QString(), path);
        });
    }
};

TEST_F(ComCreateTest, RegisterServerWritesAbsoluteModulePathAndCreatesByClsid)
{
    RegisterTestServer();
    const RegistryKey root = ComRegistry().Read();
    // The CLSID is spelled out here, so it has to change together with CLSID_TestCounter.
    const RegistryKey* server = root.Find(QStringLiteral("CLSID/{5A1C0DE1-1234-4ABC-9D01-223344556677}/InprocServer32"));
    ASSERT_NE(server, nullptr);
    // canonicalFilePath resolves symbolic links, so the server must register its resolved location
    // even if the build directory is reached through a link.
    EXPECT_EQ(server->Value(QString()).toString(), QFileInfo(TestServerPath()).canonicalFilePath());
    EXPECT_EQ(server->Value(QStringLiteral("ThreadingModel")).toString(), QStringLiteral("Both"));
    EXPECT_EQ(root.Find(QStringLiteral("CLSID/{5A1C0DE1-1234-4ABC-9D01-223344556677}"))->Value(QString()).toString(),
              QStringLiteral("Test Counter"));

    ComPtr<ITestCounter> counter;
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, counter.AsOut()),
              S_OK);
    // Two calls on one pointer show that the object keeps its count between them and starts at 1.
    EXPECT_EQ(counter->Next(), 1);
    EXPECT_EQ(counter->Next(), 2);

    ComPtr<IUnknown> unknown;
    ASSERT_EQ(counter.As(IID_IUnknown, unknown), S_OK);
    ComPtr<IUnknown> none;
    // The object does not answer the factory's interface; the failed query must also leave the
    // target pointer empty.
    EXPECT_EQ(counter.As(IID_IClassFactory, none), E_NOINTERFACE);
    EXPECT_FALSE(none);
    EXPECT_EQ(counter->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    // An aggregating caller must ask for IUnknown.
    ComPtr<IUnknown> aggregated;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, unknown.Get(), CLSCTX_INPROC_SERVER, IID_ITestCounter,
                               aggregated.AsOut()),
              CLASS_E_NOAGGREGATION);
}

TEST_F(ComCreateTest, ServerCountsLiveObjectsForCanUnloadNow)
{
    RegisterTestServer();
    // The live count belongs to the loaded module, so this handle must refer to the same module
    // that CoCreateInstance uses.
    void* library = LoadComLibrary(TestServerPath());
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    // Registration alone must leave no live object, which gives the check below a clean starting
    // point of S_OK.
    EXPECT_EQ(canUnload(), S_OK);
    {
        // The block ends the pointer's life, so its release has happened before the last check
        // expects S_OK again.
        ComPtr<ITestCounter> counter;
        ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, counter.AsOut()),
                  S_OK);
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(ComCreateTest, UnregisteredUnloadableAndRelativeServersFail)
{
    ComPtr<ITestCounter> counter;
    // SetUp removed the registry file and nothing has registered since, so the lookup itself fails
    // and no library path comes into play.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, counter.AsOut()),
              REGDB_E_CLASSNOTREG);

    struct Case
    {
        QString path;
        HRESULT expected;
    } const cases[] = {
        {QStringLiteral("libtest_comserver.so"), CO_E_DLLNOTFOUND},   // bare name: never the search path
        {QStringLiteral("./libtest_comserver.so"), CO_E_DLLNOTFOUND}, // relative
        {QStringLiteral("/nonexistent/libx.so"), CO_E_DLLNOTFOUND},
        {QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1"), CO_E_ERRORINDLL}, // loads, no DllGetClassObject
    };
    for (const Case& c : cases) {
        // Each round overwrites the same default value, so the cases need no cleanup between them.
        PointClassAt(c.path);
        EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter,
                                   counter.AsOut()),
                  c.expected)
            << c.path.toStdString();
    }
}

TEST_F(ComCreateTest, UnregisterServerRemovesTheClass)
{
    RegisterTestServer();
    void* library = LoadComLibrary(TestServerPath());
    // The unregister entry takes no arguments and returns an HRESULT like the register one, so the
    // same function type serves for both.
    auto unregisterServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(library, "DllUnregisterServer"));
    ASSERT_EQ(unregisterServer(), S_OK);
    ComPtr<ITestCounter> counter;
    // The library is still loaded at this point, so the failure shows that creation goes by the
    // registry and not by what is in memory.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, counter.AsOut()),
              REGDB_E_CLASSNOTREG);
}

} // namespace
