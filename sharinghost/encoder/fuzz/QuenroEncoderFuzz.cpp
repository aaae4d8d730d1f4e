// Drives the C interface with formats, levels and rectangles taken from the
// input, over a screen painted from the input, and checks that our decoder
// accepts every result the encoder queues.
#include "CTightDecoder.h"
#include "Quenro.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The last row has no true colour, so LLVMFuzzerTestOneInput gives the decoder a different format
// for it. Each row has to be acceptable as a remote format, because a refusal aborts the run.
constexpr PixelFormat kFormats[] = {
    {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}},
    {32, 24, 1, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}},
    {32, 30, 0, 1, 1023, 1023, 1023, 20, 10, 0, {0, 0, 0}},
    {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}},
    {16, 16, 1, 1, 31, 63, 31, 0, 5, 11, {0, 0, 0}},
    {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {0, 0, 0}},
    {8, 8, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];
// Local formats are the first ones in host byte order.
constexpr int kLocalFormats[] = {0, 2, 3, 5};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool Empty() const { return m_pos >= m_size; }
    // Past the end it keeps returning 0, so an operation cut short by the end of the input still
    // gets all its operands.
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>((Byte() << 8) | Byte()); }
    // Wraps round the input and leaves m_pos alone, so painting the screen uses up none of the
    // bytes that drive the operations.
    std::uint8_t At(std::size_t i) const { return m_size ? m_data[i % m_size] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const PixelFormat& local = kFormats[kLocalFormats[in.Byte() % 4]];
    const PixelFormat& remote = kFormats[in.Byte() % kFormatCount];
    // Neither side can be 0: a byte of 200 gives a width of 1 + 200 % 160 = 41.
    const int width = 1 + in.Byte() % 160;
    const int height = 1 + in.Byte() % 120;
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(width) * height * (local.bitsPerPixel / 8));
    // Runs of input bytes make flat areas as well as noise.
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = in.At(i / (1 + in.At(7) % 64));

    EncoderHandle handle = nullptr;
    if (Quenro_EncoderCreate(&handle, in.Byte() % 2) != 0)
        return 0;
    CTightDecoder decoder;
    if (Quenro_EncoderSetLocalFormat(handle, &local, static_cast<std::uint16_t>(width),
                                     static_cast<std::uint16_t>(height)) != 0
        || Quenro_EncoderSetRemoteFormat(handle, &remote) != 0)
        std::abort();
    // Without true colour the decoder expects 8-bit pixels of 3, 3 and 2 bits, the same values as
    // row 5 of kFormats.
    PixelFormat output = remote;
    if (!output.trueColour)
        output = PixelFormat {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {0, 0, 0}};
    if (decoder.SetFormat(output, width, height) != 0)
        std::abort();
    // Both buffers have room for 64 x 8 pixels, the colours at 4 bytes each; the remainders in
    // case 3 keep a cursor to 63 x 7.
    std::vector<std::uint8_t> mask(2 * 64 * 8, 0x5A);
    std::vector<std::uint8_t> cursorColour(64 * 8 * 4, 0xC3);
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        // Operands are read before the switch, so an operation takes 11 bytes whether it uses them
        // or not, and a level takes one more.
        const CodecRect rect {in.Word(), in.Word(), in.Word(), in.Word()};
        const CodecPoint point {static_cast<std::int8_t>(in.Byte()), static_cast<std::int8_t>(in.Byte())};
        int status = 0;
        switch (op % 6) {
        case 0: Quenro_EncoderSetCompressLevel(handle, in.Byte()); break;
        case 1: Quenro_EncoderSetQualityLevel(handle, in.Byte() % 12); break;
        case 2: status = Quenro_EncoderPutCopy(handle, &point, &rect); break;
        case 3: {
            const CodecRect cursor {0, 0, static_cast<std::uint16_t>(rect.width % 64),
                                    static_cast<std::uint16_t>(rect.height % 8)};
            // The top bit of op chooses the colours: 3 and 129 both leave a remainder of 3, but
            // only 129 passes cursorColour.
            status = Quenro_EncoderPutCursor(handle, mask.data(), (op & 0x80) ? cursorColour.data() : nullptr, &cursor, &point);
            break;
        }
        case 4: Quenro_EncoderSetStreamHead(handle); break;
        default: status = Quenro_EncoderPutRect(handle, screen.data(), &rect); break;
        }
        // Only -1 is a failure here; after any other status the loop goes on and still empties the
        // queue.
        if (status == -1)
            std::abort();
        CodecRect out {};
        const unsigned char* bytes = nullptr;
        int length = 0;
        while (Quenro_EncoderGetResult(handle, &out, &bytes, &length) == 0) {
            if (decoder.Decode(out, bytes, static_cast<std::size_t>(length)) != 0)
                std::abort();
        }
    }
    Quenro_EncoderDelete(handle);
    return 0;
}
