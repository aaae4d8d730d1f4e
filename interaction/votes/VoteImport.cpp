/*
 * Reads the first block of a text file as UTF-8 without leaving half a character at its end, and
 * derives a title from a file name.
 */
#include "VoteImport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

VoteImport::Result VoteImport::ReadBlock(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::OpenFailed;
    QByteArray block = file.read(kBlockBytes);
    // A multi-byte character cut by the block end: drop its leading bytes.
    qsizetype end = block.size();
    qsizetype lead = end;
    // Steps back over trailing continuation bytes (10xxxxxx), at most four, to find the byte that
    // starts the last character.
    while (lead > 0 && lead > end - 4 && (static_cast<unsigned char>(block[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0 && lead > end - 4) {
        const unsigned char first = static_cast<unsigned char>(block[lead - 1]);
        // The start byte tells the character's length. A block ending in E4 BD has two bytes of a
        // three-byte character, so both are dropped.
        const qsizetype need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (end - (lead - 1) < need)
            block.truncate(lead - 1);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = decoder.decode(block);
    // ConvertInitialBom keeps the mark in the decoded text, so it is removed here.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return Result::Ok;
}

QString VoteImport::TitleOf(const QString& path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    const QString suffix = info.suffix();
    // Without this test a name ending in "." would lose every dot.
    if (!suffix.isEmpty())
        name.remove(QLatin1Char('.') + suffix);
    return name;
}
