#pragma once

#include "CTightDecoder.h"
#include "PictureCoverage.h"
#include "PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The viewer side of the sharing protocol (version 5.5): answers the version,
// reads HostInit and HostInfo, asks for the full screen, applies every update
// through CTightDecoder, follows pixel-format and screen-size changes and the
// cursor, and answers probes. Bytes in through Feed, bytes out through the send
// function. Every length read from the host is bounded.
class CShareViewerCore {
public:
    enum State { kWaitVersion, kWaitHostInit, kWaitHostInfo, kNormal, kError };
    using SendFunction = std::function<void(const unsigned char* bytes, std::size_t length)>;

    explicit CShareViewerCore(SendFunction send);

    // 0 consumed (complete messages applied, a partial one kept); -1 protocol error (final).
    int Feed(const unsigned char* bytes, std::size_t length);

    void SendFullScreenRequest();
    void SendKeyEvent(std::uint32_t keysym, bool down);
    void SendPointerEvent(int x, int y, std::uint8_t buttonMask);
    void SendRestoreWindows(std::uint32_t window);

    State GetState() const { return m_state; }
    const std::string& Error() const { return m_error; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const std::string& HostName() const { return m_hostName; }
    std::uint32_t InfoKey() const { return m_nInfoKey; }
    const std::string& InfoTitle() const { return m_infoTitle; }
    const PixelFormat& Format() const { return m_format; }
    const CTightDecoder& Decoder() const { return m_decoder; }
    // The picture as 0x00RRGGBB, components scaled to 8 bits from the format in use.
    std::vector<std::uint32_t> Picture() const;
    std::uint32_t PixelRgb(int x, int y) const;
    // The last rich cursor as 0x00RRGGBB pixels with its mask rows ((width + 7) / 8 bytes);
    // false while none arrived.
    bool CursorPicture(std::vector<std::uint32_t>* pixels, std::vector<std::uint8_t>* mask, int* width, int* height,
                       int* hotX, int* hotY) const;

    // Every pixel of the screen has come from the host since the screen got
    // its size: only then is the picture the host's screen and fit to show.
    bool PictureComplete() const { return m_nWidth > 0 && m_nHeight > 0 && m_coverage.Complete(); }

    int FullScreenFlags() const { return m_nFullScreenFlags; }
    int UpdatesCompleted() const { return m_nUpdatesCompleted; }
    int PixelFormatsSeen() const { return m_nPixelFormats; }
    std::uint8_t LastLevels() const { return m_nLastLevels; }
    int ProbesAnswered() const { return m_nProbes; }
    std::size_t BytesReceived() const { return m_nBytes; }
    // The messages seen, by wire type, in order (for tests of the stream's shape).
    const std::vector<std::uint8_t>& MessageTypes() const { return m_types; }

    // Bounds on what the host may announce.
    static constexpr std::uint32_t kMaxNameLength = 4096;
    static constexpr std::uint16_t kMaxInfoEntries = 64;
    // Screens up to 5K; anything larger is refused before a byte is allocated.
    static constexpr std::size_t kMaxScreenPixels = std::size_t {4096} * 4096;

private:
    // 1 incomplete, 0 one message handled, -1 error.
    int ParseOne(const unsigned char* p, std::size_t held, std::size_t* used);
    int Fail(const char* why);
    int ApplyFormat(const PixelFormat& format, int width, int height);
    // Marks what a decoded rectangle brought (pictures and copies of arrived pixels, not cursors).
    void NoteArrived(const CodecRect& rect, const unsigned char* payload, std::size_t length);
    void Send(const unsigned char* bytes, std::size_t length) const;

    SendFunction m_send;
    State m_state = kWaitVersion;
    std::string m_error;
    std::vector<unsigned char> m_buffer;
    CTightDecoder m_decoder;
    PictureCoverage m_coverage;
    PixelFormat m_format {};
    bool m_bFormatSet = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_hostName;
    std::uint32_t m_nInfoKey = 0;
    std::string m_infoTitle;
    int m_nRectsLeft = 0;
    bool m_bOpenCount = false;
    bool m_bInUpdate = false;
    int m_nFullScreenFlags = 0;
    int m_nUpdatesCompleted = 0;
    int m_nPixelFormats = 0;
    std::uint8_t m_nLastLevels = 0;
    int m_nProbes = 0;
    std::size_t m_nBytes = 0;
    std::vector<std::uint8_t> m_types;
};
