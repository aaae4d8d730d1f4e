#pragma once
// The meeting address "ivra://host[:port]/meeting/name/role/flag/account/
// number/serial[/server]/": the program's command line when a link starts it,
// or what the login dialog builds. The text is split at "/" (empty pieces
// skipped) before each piece is percent-decoded, so an escaped "/" inside a
// display name stays in the name.

#include <QString>

#include <string>

enum class MeetingAddressStatus {
    Ok,
    Empty,          // no address at all: the login dialog's case
    TooLong,        // longer than kMaxLength
    TooFewPieces,   // fewer than nine pieces, the scheme counted
    BadScheme,      // piece 0 is not "ivra:"
    BadHost,        // host empty or with characters no host name has
    BadPort,        // port not a number 1-65535
    BadEscape,      // an escape decodes to NUL or the piece is not UTF-8
};

// The text start-up shows for every status but Ok and Empty, before it ends
// with a nonzero exit code.
extern const char* const kMeetingAddressError; // "command-line parameter error !"

class MeetingAddress
{
public:
    static constexpr int kMaxLength = 4096;
    static constexpr int kMinPieces = 9;

    // Decodes `text` into this object. Fields are left at their defaults for
    // any status but Ok.
    MeetingAddressStatus Parse(const QString& text);

    // "http://host:port", or "http://host" without a port.
    QString WebBaseUrl() const;

    // The login dialog's address: "ivra://host:port/meeting/name/0/0/account/1/0/server/",
    // each piece percent-encoded. Empty pieces vanish when the address is
    // read, so callers pass a non-empty name and account id.
    static QString Build(const QString& webHost, const QString& webPort, int meetingId,
                         const QString& displayName, const QString& accountId, int serverNumber);
    // The copy for the updater: the same without "ivra://" and with server 0:
    // "host:port/meeting/name/0/0/account/1/0/0/".
    static QString BuildUpdaterCopy(const QString& webHost, const QString& webPort, int meetingId,
                                    const QString& displayName, const QString& accountId);

    QString m_strWebHost;     // piece 1 before ":"
    QString m_strWebPort;     // piece 1 after ":", may be empty
    std::string m_strMeetingID; // piece 2 (UTF-8)
    QString m_strNickName;    // piece 3
    int m_nRole = 0;          // piece 4 as a number; 2 means auditor
    bool m_bFromIM = false;   // piece 5 is exactly "1"
    int m_nBuddyID = 0;       // piece 6, the account id
    int m_nNumber = 0;        // piece 7
    std::string m_strSerial;  // piece 8 (UTF-8)
    int m_nServerIndex = 0;   // piece 9, 0 when absent: the whole server list

    // Role 2 joins as a listen-only auditor, every other value as an attendee.
    bool IsAuditor() const { return m_nRole == 2; }
};

// Number rules of the address's decimal pieces: leading blanks skipped, an
// optional sign, digits up to the first other character; no digits read as 0,
// out-of-range values saturate.
int AddressNumber(const QString& piece);
