#pragma once

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// What the meeting window makes of an upload: the checks before it starts and
// the records it builds from the finish text ("<server reply>" + fileOldname +
// "|"), cut at "|" with empty pieces dropped. No widgets, no transfers: the
// window's documents controller asks, then shows and sends.
class UploadReply {
public:
    // Documents over 50 MiB are refused before they go up.
    static constexpr int64_t kMaxDocumentBytes = 52428800;

    enum class Outcome { Failed, Malformed, Built };
    enum class SizeCheck { Fits, Empty, TooLarge };

    // An upload failed when its status piece (piece 0) is "false" or nothing
    // came back; "false" elsewhere (a file named "falsework.docx") is a name.
    static bool IsFailure(const std::string& reply);
    static std::vector<std::string> Pieces(const std::string& reply);
    // A failed upload's finish text, "false|<name>|<HTTP status>|": the name
    // (empty when none came) and the status (0 when no server answered).
    struct Failure {
        std::string name;
        int status = 0;
    };
    static Failure FailureOf(const std::string& reply);
    // The server refused the file itself (damaged, or not of its type).
    static constexpr int kUnprocessableFile = 422;

    // A document upload's reply: exactly five pieces (converted name, page
    // count, document id, unused, the file's own name). `controls`: the local
    // participant controls the data area; `animated`: converted locally.
    static Outcome Document(const std::string& reply, bool controls, bool animated, AMFVariant* record);
    // A shared file's reply: path, id and name (three pieces at least).
    static Outcome SharedFile(const std::string& reply, const std::string& senderUtf8, int64_t totalBytes, AMFVariant* record);
    // The own picture's reply: path and id (two pieces at least).
    static Outcome Picture(const std::string& reply, AMFVariant* record);

    // The local participant controls the data area: it holds control, or
    // nobody does and it chairs.
    static bool ControlsDataArea(unsigned controlHolderId, unsigned localId, bool localIsChairman);
    // The extension (from the last ".", lower-cased) is a presentation's.
    static bool IsPowerPointFile(const QString& path);
    // Sizes are 64-bit: an unreadable (negative), empty or over-large file is refused.
    static SizeCheck CheckDocumentSize(int64_t size);
    // A file name as the "fileOldname" field carries it: "|" would cut the reply.
    static std::string OldNameField(const std::string& fileNameUtf8);
    // The bottom bar's conversion text for lParam (current << 16) | total.
    static QString ConvertProgressText(int64_t lParam, const QString& acting, const QString& progress, const QString& page);
};
