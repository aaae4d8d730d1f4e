// Registry file contents into the reader: never a crash, and whatever parses
// writes back to a form that parses to the same tree.
#include "ComRegistry.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    RegistryKey root;
    if (!ComRegistry::Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), root))
        return 0;
    const QByteArray written = QJsonDocument(root.ToJson()).toJson();
    RegistryKey again;
    if (!ComRegistry::Parse(written, again) || QJsonDocument(again.ToJson()).toJson() != written)
        std::abort();
    return 0;
}
