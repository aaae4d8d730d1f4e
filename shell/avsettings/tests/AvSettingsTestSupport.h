/*
 * Gives the settings tests a common start. AvSettingsTestApplicationFirst is used as a base class
 * of a fixture: bases are built before members, so the QApplication exists before a widget member
 * needs it. Its constructor also resets the global feature flags and removes the stored record, so
 * a test does not see what an earlier one left.
 */
#pragma once
// Shared by the settings window tests: one application with the English
// texts, the feature flags back at their defaults, and the record file.

#include "AMFVariant.h"
#include "CMeetingApp.h"
#include "LanguageLoader.h"
#include "MeetingConstants.h"
#include "ProfileStore.h"

#include <QApplication>
#include <QFile>

inline void EnsureAvSettingsTestApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "shell_avsettings_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    LoadLanguage(QStringLiteral("en_US"), qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data"));
}

inline void ResetFeatureFlags()
{
    theApp.m_bUseVideo = true;
    theApp.m_bUseAudio = true;
    theApp.m_bHDVideo = false;
    theApp.m_bMultiStream = false;
}

inline QString AvSettingPath() { return ProfileStore::ForUser().PathOf(g_strAvSettingFile); }

inline AMFVariant StoredAvSetting()
{
    AMFVariant value;
    ProfileStore::ForUser().Load(g_strAvSettingFile, value);
    return value;
}

struct AvSettingsTestApplicationFirst {
    AvSettingsTestApplicationFirst()
    {
        EnsureAvSettingsTestApplication();
        ResetFeatureFlags();
        QFile::remove(AvSettingPath());
    }
};
