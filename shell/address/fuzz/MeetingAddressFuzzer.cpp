// Any command line: the address parser gives a status, never a crash, and a
// parsed address always has a host that is safe to put in a web address.
#include "MeetingAddress.h"
#include "UpdaterAddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MeetingAddress address;
    if (address.Parse(text) == MeetingAddressStatus::Ok) {
        const QString base = address.WebBaseUrl();
        if (base.count(QLatin1Char('/')) != 2 || base.contains(QLatin1Char('@')))
            std::abort();
        const QString rebuilt = MeetingAddress::Build(address.m_strWebHost, address.m_strWebPort.isEmpty()
                                                                                 ? QStringLiteral("80")
                                                                                 : address.m_strWebPort,
                                                      1, address.m_strNickName, QString::number(address.m_nBuddyID),
                                                      address.m_nServerIndex);
        MeetingAddress again;
        if (!address.m_strNickName.trimmed().isEmpty() && again.Parse(rebuilt) == MeetingAddressStatus::Ok &&
            again.m_strNickName != address.m_strNickName)
            std::abort();
    }
    return 0;
}
