/*
 * Writes a tinyproxy configuration into the folder and for the port that Launch supplies, and
 * reads back the log file named in it.
 */
#include "TinyproxyFixture.h"

#include <fstream>
#include <sstream>

bool TinyproxyFixture::Start(const std::string& user, const std::string& password)
{
    return Launch("tinyproxy", [&](const TempDir& folder, uint16_t port) {
        const std::string config = folder.File("tinyproxy.conf").string();
        std::ofstream out(config, std::ios::trunc);
        out << "Port " << port << "\n"
            << "Listen 127.0.0.1\n"
            << "Timeout 30\n"
            << "MaxClients 32\n"
            << "LogFile \"" << folder.File("tinyproxy.log").string() << "\"\n"
            << "LogLevel Info\n"
            << "Allow 127.0.0.1\n";
        // No ConnectPort line: CONNECT may reach any port.
        if (!user.empty())
            out << "BasicAuth " << user << " " << password << "\n";
        // The -d option keeps tinyproxy in the foreground. Leaving the lambda closes the stream,
        // so the configuration is written out before Launch receives these arguments.
        return std::vector<std::string>{"-d", "-c", config};
    });
}

std::string TinyproxyFixture::Log() const
{
    if (Folder() == nullptr)
        return {};
    std::ifstream in(Folder()->File("tinyproxy.log"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
