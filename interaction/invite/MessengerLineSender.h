#pragma once
// Hands messenger invitations to the user's own messenger: per contact one
// line "MY_IPC_MESSAGE <id> 0\n" on the local socket "tessaly-messenger" in
// the user's runtime folder. Only a messenger of this user listens there,
// unlike a broadcast that reached every window of the desktop. With no
// listener nothing happens and nothing is reported.

#include <QString>

#include <cstdint>
#include <vector>

class MessengerLineSender
{
public:
    static constexpr const char* kSocketName = "tessaly-messenger";

    // The socket's full path (the runtime folder, so it is this user's).
    static QString SocketPath();
    static QByteArray Line(uint32_t contactId);

    // One connection per id, in order: connect, write the line, close.
    // Returns how many lines were written.
    static int Send(const std::vector<uint32_t>& contactIds);
};
