#include "TinyproxyFixture.h"

#include <fstream>
#include <sstream>

bool TinyproxyFixture::Start(const std::string& user, const std::string& password)
{
    Stop();
    m_dir = std::make_unique<TempDir>("tessaly-tinyproxy-");
    if (!m_dir->Valid())
        return false;
    const std::string config = m_dir->File("tinyproxy.conf").string();
    const std::string log = m_dir->File("tinyproxy.log").string();
    m_port = m_process.StartListening(
        "tinyproxy",
        [&](uint16_t port) {
            std::ofstream out(config, std::ios::trunc);
            out << "Port " << port << "\n"
                << "Listen 127.0.0.1\n"
                << "Timeout 30\n"
                << "MaxClients 32\n"
                << "LogFile \"" << log << "\"\n"
                << "LogLevel Info\n"
                << "Allow 127.0.0.1\n";
            // No ConnectPort line: CONNECT may reach any port.
            if (!user.empty())
                out << "BasicAuth " << user << " " << password << "\n";
            return std::vector<std::string>{"-d", "-c", config};
        },
        m_dir->File("stdout.log").string());
    return m_port != 0;
}

void TinyproxyFixture::Stop()
{
    m_process.Stop();
    m_port = 0;
    m_dir.reset();
}

std::string TinyproxyFixture::Log() const
{
    if (!m_dir)
        return {};
    std::ifstream in(m_dir->File("tinyproxy.log"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
