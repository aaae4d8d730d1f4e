#pragma once
// The meeting's invitation link: "http://" + the web server's host with its
// port + "/" + the meeting serial written as a number.

#include <QString>

#include <string>

class InviteLink
{
public:
    // host: the meeting address's web server (UTF-8), port kept, since the
    // web server's default port (8080) is not what "http://" implies.
    // serial: leading zeros dropped; text that is not a number gives 0.
    static QString Build(const std::string& host, const std::string& serial);
    // The serial as the link writes it.
    static std::string SerialNumber(const std::string& serial);
};
