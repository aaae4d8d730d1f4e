/*
 * Gives each test a clean folder of its own and, on demand, the one application object of the
 * process.
 */
#pragma once
// A fresh folder under the test's TESSALY_HOME for each test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>

// Must be called while a test is running, as the path is built from that test's suite and name. A
// second call in the same test empties the folder again.
inline QString FreshTestFolder()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QString base = qEnvironmentVariable("TESSALY_HOME");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/shell-settings-tests");
    QDir folder(base + QLatin1Char('/') + QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') +
                QString::fromUtf8(test->name()));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

// The keyring client needs an application object.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "shell_settings_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
