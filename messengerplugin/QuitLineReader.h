#pragma once
// Reads what another program wrote to the meeting window's socket: the one
// line "RegMsgQuit\n" raises the window; anything else is ignored. At most
// kMaxBytes are read from one connection, which is closed after that.

#include <QByteArray>

class QuitLineReader
{
public:
    static constexpr int kMaxBytes = 64;

    enum class Verdict {
        NeedMore, // no line yet and room left
        Raise,    // the line came whole
        Ignore,   // anything else: close the connection, do nothing
    };

    // Adds received bytes (beyond the bound they are not looked at).
    Verdict Feed(const QByteArray& bytes);
    // How many more bytes one connection may still deliver.
    int Room() const { return kMaxBytes - static_cast<int>(m_buffer.size()); }

private:
    QByteArray m_buffer;
};
