#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The first bytes of a share link, the TCP connection from a media client to
// the meeting server's sharing relay: who is calling, by the ticket meetingd
// gave it over RTMP. After the hello the link speaks the sharing protocol
// unchanged: a host's link as the host to its one viewer (the relay), a
// viewer's link as a viewer to the host (the relay plays it).
//
//   "TSHR" | version 1 | role (1 host, 2 viewer) | ticket length n | n ticket bytes
//
// The relay answers one byte: 0 accepted, anything else refused (and closes).
namespace ShareLinkHello {

constexpr char kMagic[4] = {'T', 'S', 'H', 'R'};
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kRoleHost = 1;
constexpr std::uint8_t kRoleViewer = 2;
// Tickets are hex text of 128 random bits; the field allows some room.
constexpr std::size_t kMaxTicket = 64;
constexpr std::size_t kHeader = 7;

// Answers of the relay.
enum Answer : std::uint8_t {
    kAccepted = 0,
    kBadTicket = 1,   // unknown, used, expired, or of another role
    kNoShare = 2,     // the ticket's host shares nothing now
    kShareFull = 3,   // the share has all the viewers it takes
    kMalformed = 4,
};

struct Hello
{
    std::uint8_t role = 0;
    std::string ticket;
};

enum class Parse { kIncomplete, kComplete, kMalformed };

// Reads a hello from the front of `bytes`; on kComplete `used` is its length.
// Malformed: another magic or version, an unknown role, an empty or too long
// ticket, or a ticket byte outside 0-9, a-f.
inline Parse Read(const unsigned char* bytes, std::size_t size, Hello* hello, std::size_t* used)
{
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(kMagic[i]))
            return Parse::kMalformed;
    }
    if (size >= 5 && bytes[4] != kVersion)
        return Parse::kMalformed;
    if (size >= 6 && bytes[5] != kRoleHost && bytes[5] != kRoleViewer)
        return Parse::kMalformed;
    if (size < kHeader)
        return Parse::kIncomplete;
    const std::size_t length = bytes[6];
    if (length == 0 || length > kMaxTicket)
        return Parse::kMalformed;
    if (size < kHeader + length)
        return Parse::kIncomplete;
    std::string ticket;
    ticket.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = bytes[kHeader + i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return Parse::kMalformed;
        ticket.push_back(static_cast<char>(c));
    }
    hello->role = bytes[5];
    hello->ticket = std::move(ticket);
    *used = kHeader + length;
    return Parse::kComplete;
}

// The hello bytes; empty when the ticket cannot travel in one.
inline std::string Build(std::uint8_t role, const std::string& ticket)
{
    if (ticket.empty() || ticket.size() > kMaxTicket)
        return {};
    std::string bytes(kMagic, 4);
    bytes.push_back(static_cast<char>(kVersion));
    bytes.push_back(static_cast<char>(role));
    bytes.push_back(static_cast<char>(ticket.size()));
    bytes += ticket;
    return bytes;
}

} // namespace ShareLinkHello
