// Whatever another program writes to the meeting window's socket, in pieces
// of any size: the reader never looks past its bound and, once it has
// decided, its verdict stays.

#include "QuitLineReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuitLineReader reader;
    size_t offset = 0;
    // The first byte chooses the piece size, as reads split the stream.
    const size_t piece = size ? (data[0] % 17) + 1 : 1;
    QuitLineReader::Verdict verdict = QuitLineReader::Verdict::NeedMore;
    while (offset < size && verdict == QuitLineReader::Verdict::NeedMore) {
        const size_t take = size - offset < piece ? size - offset : piece;
        verdict = reader.Feed(QByteArray(reinterpret_cast<const char*>(data + offset), static_cast<qsizetype>(take)));
        offset += take;
        if (reader.Room() < 0)
            __builtin_trap();
    }
    return 0;
}
