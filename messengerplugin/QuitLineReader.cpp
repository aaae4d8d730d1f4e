#include "QuitLineReader.h"

namespace {

constexpr char kQuitLine[] = "RegMsgQuit\n";

} // namespace

QuitLineReader::Verdict QuitLineReader::Feed(const QByteArray& bytes)
{
    m_buffer.append(bytes.left(Room()));
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0)
        return m_buffer.size() < kMaxBytes ? Verdict::NeedMore : Verdict::Ignore;
    // The first line decides; what follows it is never read.
    return m_buffer.left(end + 1) == kQuitLine ? Verdict::Raise : Verdict::Ignore;
}
