#pragma once
// The shared-files page's rules, apart from its widgets: size texts,
// percentages, the upload limit, which download paths a peer may name and
// the save name proposed for a peer's file.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class FileTransferRules
{
public:
    // 50 MiB: larger files are refused before any upload starts.
    static constexpr uint64_t kMaxUploadBytes = 52428800;
    static constexpr int kMaxSaveNameLength = 259;

    // "%d M" above 1 MiB, "%d K" above 1 KiB, else the bytes.
    static QString SizeText(uint64_t bytes);
    // The whole percent of done in total, at most 100; 0 for an empty total.
    static int Percent(uint64_t done, uint64_t total);
    // Why a file may not go up, each said in its own words: nothing in it, or over the limit.
    enum class UploadSize { Fits, Empty, TooLarge };
    static UploadSize CheckUploadSize(uint64_t bytes)
    {
        if (bytes == 0)
            return UploadSize::Empty;
        return bytes <= kMaxUploadBytes ? UploadSize::Fits : UploadSize::TooLarge;
    }
    static bool IsUploadableSize(uint64_t bytes) { return CheckUploadSize(bytes) == UploadSize::Fits; }
    // A peer's "m_FileUrl" is fetched only when it is "/uploads/<meeting>/"
    // and one plain name (letters, digits, ".", "-", "_", never ".."): any
    // other path could reach another meeting's files or the server's pages.
    static bool IsSafeDownloadUrl(std::string_view url, std::string_view meetingId);
    // The name proposed in the save dialog: the last part of the peer's name,
    // without control characters, at most 259 characters; "download" when
    // nothing is left.
    static QString SaveName(const QString& fileName);
};
