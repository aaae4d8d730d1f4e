/*
 * Serves the current picture to RFB clients over a loopback TCP port, with one thread that accepts
 * connections and one for each client. A client thread completes the handshake, then loops: it
 * reads bytes, handles whole messages and answers the pending update request by encoding the tiles
 * that differ from its record of what it sent. Picture, cursor, input handler and quit flag are
 * shared through the gateway, while buffers, pixel format and encoder belong to one client. Stop
 * sets the quit flag and joins the threads before it closes the listening socket.
 */
#include "CRfbGateway.h"

#include "Quenro.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::int32_t kRaw = 0;
constexpr std::int32_t kTight = 7;
constexpr std::int32_t kDesktopSize = -223;
constexpr std::int32_t kRichCursor = -239;
// Levels are listed by clients as encoding numbers counted up from these two: -256 to -247 for
// compress levels 0 to 9, and -32 to -23 for quality levels 0 to 9.
constexpr std::int32_t kCompressFirst = -256;
constexpr std::int32_t kQualityFirst = -32;
// Waits are cut into steps of this length so that the loops get to look at m_bQuit even when no
// bytes arrive.
constexpr int kPollMs = 50;
// The picture travels as 32-bit little-endian 0x00RRGGBB.
constexpr PixelFormat kPictureFormat = {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {}};
constexpr int kTile = 64;

// RFB numbers go out high byte first. Only the low 16 bits of v are used, which Put32 relies on:
// -223 is 0xFFFFFF21 and becomes FF FF, then FF 21.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v);
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t length)
{
    while (length > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE, which would end the whole
        // process by default.
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= std::size_t(n);
    }
    return true;
}

// One 0x00RRGGBB pixel in the client's true-colour format.
void PutPixel(std::vector<std::uint8_t>& out, std::uint32_t rgb, const PixelFormat& f)
{
    // Adding 127 rounds to the nearest step. With max 31, 128 gives 4095 / 255 = 16 and 255 gives
    // 8032 / 255 = 31; with max 255 the value is unchanged.
    const auto scale = [](std::uint32_t c, std::uint32_t max) { return (c * max + 127) / 255; };
    const std::uint32_t value = scale(rgb >> 16 & 0xFF, f.redMax) << f.redShift
        | scale(rgb >> 8 & 0xFF, f.greenMax) << f.greenShift | scale(rgb & 0xFF, f.blueMax) << f.blueShift;
    const int bytes = f.bitsPerPixel / 8;
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (f.bigEndian ? 8 * (bytes - 1 - i) : 8 * i)));
}

} // namespace

// One connection: handshake, then requests answered from the picture.
class CRfbGateway::Client {
public:
    // Takes ownership of fd, which the destructor closes however Run ends.
    Client(CRfbGateway& gateway, int fd)
        : m_gateway(gateway)
        , m_fd(fd)
    {
    }
    ~Client()
    {
        if (m_encoder)
            Quenro_EncoderDelete(m_encoder);
        ::close(m_fd);
    }

    void Run()
    {
        if (!Handshake())
            return;
        while (!m_gateway.m_bQuit) {
            // ReadSome waits at most one poll step, so a pending request is tried again against
            // newer pictures while the client is silent. Messages are handled even when nothing
            // new arrived, because bytes behind the handshake may already be in m_in.
            const int r = ReadSome();
            if (r < 0)
                return;
            if (!HandleMessages())
                return;
            if (m_bPending && !Answer())
                return;
        }
    }

private:
    // -1 closed or failed, 0 nothing new, 1 bytes arrived.
    int ReadSome()
    {
        pollfd p {m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        // An interrupted poll counts as nothing new, so a signal does not end the connection.
        if (ready <= 0)
            return ready < 0 && errno != EINTR ? -1 : 0;
        std::uint8_t chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        // A recv of 0 bytes means the peer has closed its side, so it ends the connection as an
        // error does.
        if (n <= 0)
            return -1;
        m_in.insert(m_in.end(), chunk, chunk + n);
        return 1;
    }

    // Waits (bounded) until at least n bytes are held.
    bool Need(std::size_t n)
    {
        // Each round counts as a full poll step, even one that brought bytes at once, so the limit
        // of 10 seconds is an upper bound on the polling time.
        for (int waited = 0; m_in.size() < n; waited += kPollMs) {
            if (m_gateway.m_bQuit || waited > 10000 || ReadSome() < 0)
                return false;
        }
        return true;
    }

    // The caller must know that n bytes are held, through Need or from the parser's used count;
    // erasing past the end is undefined.
    void Consume(std::size_t n) { m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(n)); }

    // Leaves m_in at the first byte after ClientInit, and fills the picture, its size and m_sent
    // that the later updates build on. False ends the connection.
    bool Handshake()
    {
        const char version[] = "RFB 003.008\n";
        if (!SendAll(m_fd, reinterpret_cast<const std::uint8_t*>(version), 12) || !Need(12))
            return false;
        int minor = 3;
        if (std::memcmp(m_in.data(), "RFB 003.", 8) != 0)
            return false;
        const std::string answer(m_in.begin() + 8, m_in.begin() + 11);
        minor = answer == "007" ? 7 : answer == "003" ? 3 : 8; // 3.8 and anything later
        Consume(12);
        if (minor == 3) {
            // In version 3.3 the server dictates the security type as one 32-bit number. From 3.7
            // on it sends a count and a list, and the client answers with its choice, so that
            // branch has a byte to read.
            const std::uint8_t none[4] = {0, 0, 0, 1};
            if (!SendAll(m_fd, none, 4))
                return false;
        } else {
            const std::uint8_t types[2] = {1, 1};
            if (!SendAll(m_fd, types, 2) || !Need(1) || m_in[0] != 1)
                return false;
            Consume(1);
            if (minor == 8) {
                // Only 3.8 expects a result word after the choice of no authentication; a 3.7
                // client would take these four bytes for the start of ServerInit.
                const std::uint8_t ok[4] = {0, 0, 0, 0};
                if (!SendAll(m_fd, ok, 4))
                    return false;
            }
        }
        if (!Need(1)) // ClientInit: shared flag
            return false;
        Consume(1);
        std::uint64_t generation = 0;
        // The size must be known before ServerInit can be written, so a client that connects
        // before the first picture is held here for up to about 10 seconds.
        for (int waited = 0; !m_gateway.m_picture.Get(&m_picture, &m_nWidth, &m_nHeight, &generation);
             waited += kPollMs) {
            if (m_gateway.m_bQuit || waited > 10000)
                return false;
            ::usleep(kPollMs * 1000);
        }
        m_format = kPictureFormat;
        std::vector<std::uint8_t> init;
        Put16(init, std::uint32_t(m_nWidth));
        Put16(init, std::uint32_t(m_nHeight));
        // These bytes and the ones down to the shifts describe kPictureFormat on the wire, ending
        // in three bytes of padding. They must change together with it, since m_format starts from
        // the same value.
        init.insert(init.end(), {32, 24, 0, 1});
        Put16(init, 255);
        Put16(init, 255);
        Put16(init, 255);
        init.insert(init.end(), {16, 8, 0, 0, 0, 0});
        Put32(init, std::uint32_t(m_gateway.m_name.size()));
        init.insert(init.end(), m_gateway.m_name.begin(), m_gateway.m_name.end());
        m_sent.assign(m_picture.size(), 0);
        // The zeros in m_sent do not say what the client shows: a black area would compare as
        // already sent. This flag therefore makes the first answer a full one, even to an
        // incremental request.
        m_bNothingSent = true;
        return SendAll(m_fd, init.data(), init.size());
    }

    bool HandleMessages()
    {
        // Several messages can arrive in one read, so parsing goes on until the parser returns 1,
        // which leaves the unfinished rest in m_in for the next read. A negative result closes the
        // connection.
        for (;;) {
            std::size_t used = 0;
            GatewayClientMessage message;
            const int r = GatewayClientParser::Parse(m_in.data(), m_in.size(), &used, &message);
            if (r == 1)
                return true;
            if (r < 0)
                return false;
            Consume(used);
            switch (message.type) {
            case GatewayClientMessage::kSetPixelFormat:
                // Colour maps are not served.
                if (!message.format.trueColour || (message.format.bitsPerPixel != 8 && message.format.bitsPerPixel != 16
                                                   && message.format.bitsPerPixel != 32))
                    return false;
                m_format = message.format;
                // The encoder is not touched here. The next answer rebuilds it once, however many
                // format and encoding messages came before it.
                m_bFormatChanged = true;
                break;
            case GatewayClientMessage::kSetEncodings:
                m_encodings = message.encodings;
                m_bFormatChanged = true;
                break;
            case GatewayClientMessage::kUpdateRequest:
                // The request is only noted here; Answer serves it later and clears the flag once
                // it has something to send.
                m_bPending = true;
                m_bIncremental = message.incremental && !m_bNothingSent;
                if (!message.incremental)
                    m_bIncremental = false;
                m_request = {message.x, message.y, message.width, message.height};
                break;
            case GatewayClientMessage::kKey:
            case GatewayClientMessage::kPointer: {
                // The handler runs with the lock held, so SetInput cannot replace it in mid-call,
                // and input from several clients reaches it one message at a time.
                std::lock_guard lock(m_gateway.m_inputMutex);
                if (m_gateway.m_bInputEnabled && m_gateway.m_input)
                    m_gateway.m_input(message);
                break;
            }
            case GatewayClientMessage::kCutText:
                break;
            }
        }
    }

    bool Supports(std::int32_t encoding) const
    {
        for (const std::int32_t e : m_encodings)
            if (e == encoding)
                return true;
        return false;
    }

    // The encoder the client's encodings ask for, made again when format or encodings change.
    bool PrepareEncoder()
    {
        if (m_encoder && !m_bFormatChanged)
            return true;
        if (m_encoder)
            Quenro_EncoderDelete(m_encoder);
        // Cleared before the new encoder is made, so the destructor does not delete the old one a
        // second time if creation fails.
        m_encoder = nullptr;
        int type = 0;
        // The client lists encodings by preference, so whichever of Tight and Raw comes first
        // decides: 16, 7, 0 gives type 1, while 0, 7 gives type 0. With neither listed, type 0
        // remains.
        for (const std::int32_t e : m_encodings) {
            if (e == kTight) {
                type = 1;
                break;
            }
            if (e == kRaw)
                break;
        }
        if (Quenro_EncoderCreate(&m_encoder, type) != 0)
            return false;
        int compress = 6;
        int quality = -1;
        // The last level listed wins. For example, -250 sets compress level 6 and -27 sets quality
        // 5; without a quality entry, -1 is passed on as the largest unsigned value, outside 0 to
        // 9.
        for (const std::int32_t e : m_encodings) {
            if (e >= kCompressFirst && e <= kCompressFirst + 9)
                compress = e - kCompressFirst;
            if (e >= kQualityFirst && e <= kQualityFirst + 9)
                quality = e - kQualityFirst;
        }
        Quenro_EncoderSetCompressLevel(m_encoder, unsigned(compress));
        Quenro_EncoderSetQualityLevel(m_encoder, unsigned(quality));
        if (Quenro_EncoderSetLocalFormat(m_encoder, &kPictureFormat, std::uint16_t(m_nWidth), std::uint16_t(m_nHeight))
                != 0
            || Quenro_EncoderSetRemoteFormat(m_encoder, &m_format) != 0)
            return false;
        m_bFormatChanged = false;
        return true;
    }

    // Areas of the request that differ from what this client has, in 64-pixel tiles.
    std::vector<CodecRect> ChangedAreas(const CodecRect& area) const
    {
        std::vector<CodecRect> out;
        const int right = area.x + area.width;
        const int bottom = area.y + area.height;
        // Tiles are counted from the request's corner, not the picture's. A request at x 100 with
        // width 150 gives columns at 100, 164 and 228, the last one 22 wide. An empty area gives
        // no tiles.
        for (int ty = area.y; ty < bottom; ty += kTile) {
            for (int tx = area.x; tx < right; tx += kTile) {
                const int w = std::min(kTile, right - tx);
                const int h = std::min(kTile, bottom - ty);
                // A full request starts out as differing, which skips the comparison and returns
                // every tile.
                bool differs = !m_bIncremental;
                for (int y = ty; y < ty + h && !differs; ++y)
                    differs = std::memcmp(&m_picture[std::size_t(y) * m_nWidth + tx], &m_sent[std::size_t(y) * m_nWidth + tx],
                                          std::size_t(w) * 4) != 0;
                if (differs)
                    out.push_back(CodecRect {std::uint16_t(tx), std::uint16_t(ty), std::uint16_t(w), std::uint16_t(h)});
            }
        }
        return out;
    }

    bool Answer()
    {
        // Fetched into a local first, so the new size can still be compared with the old one, and
        // m_picture stays as it is when there is nothing to answer.
        std::vector<std::uint32_t> picture;
        int width = 0;
        int height = 0;
        std::uint64_t generation = 0;
        if (!m_gateway.m_picture.Get(&picture, &width, &height, &generation))
            return true;
        GatewayCursor cursor;
        std::uint64_t cursorGeneration = 0;
        const bool cursorNews = Supports(kRichCursor) && m_gateway.m_picture.GetCursor(&cursor, &cursorGeneration)
            && cursorGeneration != m_nCursorGeneration;
        // An incremental request waits for news.
        if (m_bIncremental && generation == m_nGeneration && !cursorNews)
            return true;
        std::vector<std::uint8_t> rects;
        int count = 0;
        if (cursorNews) {
            // RichCursor: the hot spot as the rectangle's place, pixels in the client's format, then the mask.
            Put16(rects, std::uint32_t(cursor.hotX));
            Put16(rects, std::uint32_t(cursor.hotY));
            Put16(rects, std::uint32_t(cursor.width));
            Put16(rects, std::uint32_t(cursor.height));
            Put32(rects, std::uint32_t(kRichCursor));
            for (const std::uint32_t rgb : cursor.pixels)
                PutPixel(rects, rgb, m_format);
            rects.insert(rects.end(), cursor.mask.begin(), cursor.mask.end());
            m_nCursorGeneration = cursorGeneration;
            ++count;
        }
        if (width != m_nWidth || height != m_nHeight) {
            m_nWidth = width;
            m_nHeight = height;
            m_sent.assign(picture.size(), 0);
            // A new size voids everything tied to the old one: m_sent starts afresh, the request's
            // area becomes the whole picture, and the encoder is rebuilt because it was given the
            // old width and height.
            m_bIncremental = false;
            m_bFormatChanged = true;
            m_request = {0, 0, std::uint16_t(width), std::uint16_t(height)};
            if (Supports(kDesktopSize)) {
                Put16(rects, 0);
                Put16(rects, 0);
                Put16(rects, std::uint32_t(width));
                Put16(rects, std::uint32_t(height));
                Put32(rects, std::uint32_t(kDesktopSize));
                ++count;
            }
        }
        m_picture = std::move(picture);
        m_nGeneration = generation;
        if (!PrepareEncoder())
            return false;
        // Clip the request to the picture.
        const int x = std::min<int>(m_request.x, m_nWidth);
        const int y = std::min<int>(m_request.y, m_nHeight);
        // On a picture 800 wide, a request at x 700 with width 200 is cut to 100. One at x 900 is
        // moved to 800 with width 0 and yields no tiles.
        const CodecRect area {std::uint16_t(x), std::uint16_t(y),
                              std::uint16_t(std::min<int>(m_request.width, m_nWidth - x)),
                              std::uint16_t(std::min<int>(m_request.height, m_nHeight - y))};
        const auto* framebuffer = reinterpret_cast<const unsigned char*>(m_picture.data());
        for (const CodecRect& r : ChangedAreas(area)) {
            if (Quenro_EncoderPutRect(m_encoder, framebuffer, &r) != 0)
                return false;
            CodecRect result {};
            const unsigned char* data = nullptr;
            int length = 0;
            while (Quenro_EncoderGetResult(m_encoder, &result, &data, &length) == 0) {
                // Only place and size are written here, unlike for the cursor. The encoding number
                // that follows them in an RFB rectangle has to come at the start of data.
                Put16(rects, result.x);
                Put16(rects, result.y);
                Put16(rects, result.width);
                Put16(rects, result.height);
                rects.insert(rects.end(), data, data + length);
                ++count;
            }
            // The tile is recorded before it is actually sent. That holds because any later
            // failure in this method ends the connection, and m_sent with it.
            for (int row = r.y; row < r.y + r.height; ++row)
                std::memcpy(&m_sent[std::size_t(row) * m_nWidth + r.x], &m_picture[std::size_t(row) * m_nWidth + r.x],
                            std::size_t(r.width) * 4);
        }
        if (count == 0 && m_bIncremental)
            return true; // nothing changed inside the request: keep waiting
        // The header carries the number of rectangles, known only now, which is why they were
        // gathered in a separate buffer. With no rectangles the second SendAll has length 0 and
        // succeeds.
        std::vector<std::uint8_t> header = {0, 0};
        Put16(header, std::uint32_t(count));
        m_bPending = false;
        m_bNothingSent = false;
        return SendAll(m_fd, header.data(), header.size()) && SendAll(m_fd, rects.data(), rects.size());
    }

    CRfbGateway& m_gateway;
    int m_fd;
    std::vector<std::uint8_t> m_in;
    PixelFormat m_format {};
    // Means that the encoder must be made again: set by a new format, new encodings or a new
    // picture size, and cleared only when PrepareEncoder has fully succeeded.
    bool m_bFormatChanged = true;
    std::vector<std::int32_t> m_encodings;
    EncoderHandle m_encoder = nullptr;
    bool m_bPending = false;
    bool m_bIncremental = false;
    bool m_bNothingSent = true;
    CodecRect m_request {};
    std::vector<std::uint32_t> m_picture;
    // The pixels this client was last given, row by row in the size of m_picture; ChangedAreas
    // indexes both in the same way.
    std::vector<std::uint32_t> m_sent;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::uint64_t m_nGeneration = 0;
    std::uint64_t m_nCursorGeneration = 0;
};

CRfbGateway::CRfbGateway() = default;

CRfbGateway::~CRfbGateway()
{
    Stop();
}

// Returns the port, or 0 on failure. Call Stop before starting again: assigning to a std::thread
// that is still joinable ends the program.
std::uint16_t CRfbGateway::Start()
{
    m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nListen < 0)
        return 0;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_nListen, 4) != 0
        || ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(m_nListen);
        m_nListen = -1;
        return 0;
    }
    m_bQuit = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return ntohs(address.sin_port);
}

void CRfbGateway::AcceptLoop()
{
    while (!m_bQuit) {
        pollfd p {m_nListen, POLLIN, 0};
        // Timeouts and errors alike lead back to the check of m_bQuit.
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Answer sends header and rectangles in separate calls; without this option the second
        // could be held back until the first is acknowledged.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Counts accepted connections; a client that leaves does not lower it here.
        ++m_nClients;
        std::lock_guard lock(m_clientsMutex);
        m_clientThreads.emplace_back([this, fd] {
            Client client(*this, fd);
            client.Run();
        });
    }
}

void CRfbGateway::Stop()
{
    m_bQuit = true;
    // The accept thread goes first, so that no client thread can be added after the list is
    // swapped out. A second Stop finds nothing to join or close, so the destructor may call it
    // again.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_clientsMutex);
        threads.swap(m_clientThreads);
    }
    for (std::thread& t : threads)
        t.join();
    if (m_nListen >= 0)
        ::close(m_nListen);
    m_nListen = -1;
}

void CRfbGateway::SetInput(InputHandler handler, bool enabled)
{
    // Waits for a handler call in progress on a client thread, so once this returns those threads
    // no longer run the old handler.
    std::lock_guard lock(m_inputMutex);
    m_input = std::move(handler);
    m_bInputEnabled = enabled;
}
