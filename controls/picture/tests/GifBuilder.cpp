/*
 * Builds a GIF byte by byte in memory: header, global palette, then one image block per frame,
 * then the trailer. BuildGif takes each frame's compressed pixels from FlatFrameData, and Put16
 * writes the low byte first, as the format wants for 16-bit fields. Nothing checks the ranges: the
 * caller keeps the sizes within 16 bits and the colour index within 0..3.
 */
#include "GifBuilder.h"

#include <QFile>

namespace {

void Put16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// LZW data of a flat frame at minimum code size 2: 3-bit codes, clear (4)
// before each literal, end (5) at the close.
QByteArray FlatFrameData(int pixels, int index)
{
    // With a clear before each literal the decoder's table stays at its start size, so codes keep
    // to 3 bits. One pixel of index 1 gives 4, 1, 5.
    std::vector<int> codes;
    for (int i = 0; i < pixels; ++i) {
        codes.push_back(4);
        codes.push_back(index);
    }
    codes.push_back(5);
    QByteArray packed;
    unsigned buffer = 0;
    int bits = 0;
    for (int code : codes) {
        // Codes fill the bytes from the low bit up: 4, 1, 5 make 4 + 8 + 320 = 332, written as
        // 0x4C, 0x01.
        buffer |= static_cast<unsigned>(code) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.append(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    // The last byte goes out even when partly filled, or the end code could be lost.
    if (bits > 0)
        packed.append(static_cast<char>(buffer & 0xFF));
    QByteArray blocks;
    blocks.append(char(2));
    // A sub-block's length is one byte, so it holds at most 255 bytes; the zero after the loop
    // ends the chain.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray part = packed.mid(at, 255);
        blocks.append(static_cast<char>(part.size()));
        blocks.append(part);
    }
    blocks.append(char(0));
    return blocks;
}

} // namespace

QByteArray BuildGif(int width, int height, const std::array<QRgb, 4>& palette, const std::vector<GifFrame>& frames)
{
    QByteArray out("GIF89a");
    Put16(out, width);
    Put16(out, height);
    out.append(char(0x91)); // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (QRgb colour : palette) {
        out.append(static_cast<char>(qRed(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qBlue(colour)));
    }
    if (frames.size() > 1) {
        // The lengths are given here because the zeros that follow could not stand in a C string;
        // a loop count of zero repeats without end.
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        out.append(3, char(0));
    }
    for (const GifFrame& frame : frames) {
        if (frame.delay >= 0) {
            out.append("\x21\xF9\x04", 3);
            out.append(char(0x04)); // leave the frame in place
            Put16(out, frame.delay);
            out.append(char(0));
            out.append(char(0));
        }
        out.append(char(0x2C));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, width);
        Put16(out, height);
        out.append(char(0));
        out.append(FlatFrameData(width * height, frame.colourIndex));
    }
    out.append(char(0x3B));
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
