// Language files come from the install and may be damaged; reading one never crashes.
#include "IniFile.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

// Decodes the input as UTF-8, parses it and reads every key found back as a string and as an
// integer. A value longer than IniFile::kMaxValueLength traps, so the fuzzer reports it like a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringDecoder decoder(QStringConverter::Utf8);
    IniFile ini;
    ini.Parse(decoder(bytes));
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section)) {
            const QString value = ini.GetString(section, key);
            if (value.size() > IniFile::kMaxValueLength)
                __builtin_trap();
            ini.GetInt(section, key, 0);
        }
    }
    // Also looks up a fixed key, which the input need not contain.
    ini.GetString(QStringLiteral("MeetingDlg"), QStringLiteral("MRC_alert_ok"));
    return 0;
}
