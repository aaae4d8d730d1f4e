#include "InviteLink.h"

#include <cstdint>

std::string InviteLink::SerialNumber(const std::string& serial)
{
    // Read as a decimal number (leading digits, as the address's number
    // conversion does); a serial longer than any number is not one.
    uint64_t value = 0;
    size_t digits = 0;
    for (const char c : serial) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX)
            return "0";
        ++digits;
    }
    return digits == 0 ? "0" : std::to_string(value);
}

QString InviteLink::Build(const std::string& host, const std::string& serial)
{
    return QStringLiteral("http://") + QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size())) +
           QStringLiteral("/") + QString::fromStdString(SerialNumber(serial));
}
