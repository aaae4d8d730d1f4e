#include "MicrosocksFixture.h"

bool MicrosocksFixture::Start(const std::string& user, const std::string& password)
{
    Stop();
    m_dir = std::make_unique<TempDir>("tessaly-microsocks-");
    if (!m_dir->Valid())
        return false;
    m_port = m_process.StartListening(
        "microsocks",
        [&](uint16_t port) {
            std::vector<std::string> arguments{"-i", "127.0.0.1", "-p", std::to_string(port)};
            if (!user.empty())
                arguments.insert(arguments.end(), {"-u", user, "-P", password});
            return arguments;
        },
        m_dir->File("microsocks.log").string());
    return m_port != 0;
}

void MicrosocksFixture::Stop()
{
    m_process.Stop();
    m_port = 0;
    m_dir.reset();
}
