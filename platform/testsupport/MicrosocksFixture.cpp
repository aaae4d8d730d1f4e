/*
 * Starts microsocks on the port that Launch hands in, adding the login options only when a user
 * name is given.
 */
#include "MicrosocksFixture.h"

bool MicrosocksFixture::Start(const std::string& user, const std::string& password)
{
    return Launch("microsocks", [&](const TempDir&, uint16_t port) {
        std::vector<std::string> arguments{"-i", "127.0.0.1", "-p", std::to_string(port)};
        if (!user.empty())
            arguments.insert(arguments.end(), {"-u", user, "-P", password});
        return arguments;
    });
}
