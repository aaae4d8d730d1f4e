#include "DefaultWebServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SettingCase {
    const char* name;
    const char* file; // null: no file
    const char* host;
    const char* port;
};

constexpr SettingCase kCases[] = {
    {"no file", nullptr, "127.0.0.1", "80"},
    {"empty section", "[WebServer]\n", "127.0.0.1", "80"},
    {"demo port", "[WebServer]\nDefaultPort=8080\n", "127.0.0.1", "8080"},
    {"host and port, any case", "[webserver]\n defaulthost = meet.example \nDEFAULTPORT= 8443\n", "meet.example", "8443"},
    {"port not a number", "[WebServer]\nDefaultPort=80a\n", "127.0.0.1", "80"},
    {"port out of range", "[WebServer]\nDefaultPort=70000\n", "127.0.0.1", "80"},
    {"port zero", "[WebServer]\nDefaultPort=0\n", "127.0.0.1", "80"},
    {"host with a path", "[WebServer]\nDefaultHost=evil.example/x\n", "127.0.0.1", "80"},
    {"host with a port", "[WebServer]\nDefaultHost=evil.example:99\n", "127.0.0.1", "80"},
    {"other section", "[Other]\nDefaultPort=8080\n", "127.0.0.1", "80"},
};

TEST(DefaultWebServer, SettingOrThePartsHostAndPort80)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const SettingCase& c : kCases) {
        // A new name for each case, so nothing written for an earlier one is read again.
        const QString path = dir.filePath(QStringLiteral("tessaly-%1.ini").arg(n++));
        if (c.file) {
            // The file is closed at the end of this block, so its contents are on disk before Load
            // opens the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        const DefaultWebServer server = DefaultWebServer::Load(path);
        EXPECT_EQ(server.host.toStdString(), c.host) << c.name;
        EXPECT_EQ(server.port.toStdString(), c.port) << c.name;
    }
}

} // namespace
