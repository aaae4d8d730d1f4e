#pragma once
// Loads the filter's frame plug-ins, by full path from the folder the filter
// library itself was loaded from (never through the library search path), and
// keeps them loaded for the life of the process.

#include "PPFilterPlugin.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPostFilter)

class PluginLoader
{
public:
    static constexpr int kMaxPlugins = 10;

    // The folder of the library (or program) that holds this code.
    static QString OwnFolder();

    // Loads `fileName` from `folder` and appends its record to `plugins` when
    // it gives one. A library that does not load writes "err=%d", one without
    // the entry "err44444=%d", with the system error code.
    static void Load(const QString& folder, const char* fileName, PPFilterPluginInfo* (&plugins)[kMaxPlugins],
                     int& count);
};
