/*
 * Registers libraries through CMeetingApp::RegisterComServer and reads the result back from the
 * registry file.
 */
#include "CMeetingApp.h"
#include "ComRegistry.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(RegisterComServer, RegistersThePostFilterAndSkipsWhatIsMissing)
{
    // The file outlives a test run, and an old registration would fail the Empty check below.
    QFile::remove(ComRegistry::DefaultPath());
    const QString bin = qEnvironmentVariable("TESSALY_BIN_DIR");
    EXPECT_FALSE(CMeetingApp::RegisterComServer(QStringLiteral("libTarvik.so"), bin)); // not shipped
    EXPECT_FALSE(CMeetingApp::RegisterComServer(QStringLiteral("libProxy.so"), bin));  // no DllRegisterServer
    EXPECT_TRUE(ComRegistry().Read().Empty());
    ASSERT_TRUE(CMeetingApp::RegisterComServer(QStringLiteral("libDunmore.so"), bin));
    const RegistryKey root = ComRegistry().Read();
    // The class ID must appear with its InprocServer32 key beneath it.
    EXPECT_NE(root.Find(QStringLiteral("CLSID/{3D823CC6-94B3-4DE6-B192-79E76826D28A}/InprocServer32")), nullptr);
}

} // namespace
