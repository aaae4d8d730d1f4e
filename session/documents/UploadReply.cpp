/*
 * Cuts an upload's finish text at "|" and builds the records from the pieces by position. The
 * three builders share one order: a failure is told first, then the piece count is checked, then a
 * local object is filled and moved into *record. The caller's record thus stays as it was unless
 * the outcome is Built. The remaining functions are rules without state, computed from their
 * arguments alone.
 */
#include "UploadReply.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr char kFailed[] = "false";

// Media documents play instead of showing pages; the extension is compared as written.
constexpr const char* kMediaExtensions[] = {"flv", "mp4", "mp3"};
constexpr unsigned kMediaDocument = 4;
constexpr unsigned kPagedDocument = 2;

// With the dot, unlike the media list, because IsPowerPointFile keeps the dot when it cuts the
// path.
constexpr const char* kPowerPointExtensions[] = {".ppt", ".pptx", ".pptm", ".ppsx", ".pps", ".ppsm"};

// Text after the last dot: "a.tar.mp4.pdf" gives "pdf", "README" and a name ending in a dot give
// an empty string.
std::string ExtensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool IsMedia(const std::string& extension)
{
    return std::any_of(std::begin(kMediaExtensions), std::end(kMediaExtensions),
        [&](const char* media) { return extension == media; });
}

} // namespace

std::vector<std::string> UploadReply::Pieces(const std::string& reply)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // After a trailing bar start equals the size; that last round finds no bar, adds nothing and
    // ends the loop. "a||b|" gives "a" and "b".
    while (start <= reply.size()) {
        const size_t bar = reply.find('|', start);
        const size_t end = bar == std::string::npos ? reply.size() : bar;
        if (end > start)
            pieces.push_back(reply.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return pieces;
}

bool UploadReply::IsFailure(const std::string& reply)
{
    const std::vector<std::string> pieces = Pieces(reply);
    return pieces.empty() || pieces.front() == kFailed;
}

UploadReply::Failure UploadReply::FailureOf(const std::string& reply)
{
    Failure failure;
    const std::vector<std::string> pieces = Pieces(reply);
    if (pieces.size() >= 2)
        failure.name = pieces[1];
    if (pieces.size() >= 3) {
        // atoi gives 0 for text without a leading number, and a value outside 100 to 599 becomes 0
        // too, the same as no answer.
        const int status = std::atoi(pieces[2].c_str());
        failure.status = status >= 100 && status <= 599 ? status : 0;
    }
    return failure;
}

UploadReply::Outcome UploadReply::Document(const std::string& reply, bool controls, bool animated, AMFVariant* record)
{
    if (IsFailure(reply))
        return Outcome::Failed;
    const std::vector<std::string> pieces = Pieces(reply);
    // A bar inside the file's name adds pieces and shifts the positions, so any other count is
    // refused. OldNameField removes such bars before the upload.
    if (pieces.size() != 5)
        return Outcome::Malformed;
    const std::string extension = ExtensionOf(pieces[4]);
    AMFVariant document = AMFVariant::MakeObject();
    // The id is a number here, while SharedFile and Picture pass it on as text.
    document["m_FileID"] = AMFVariant(std::atoi(pieces[2].c_str()));
    document["m_DocName"] = AMFVariant(pieces[4]);
    document["m_DocType"] = AMFVariant(IsMedia(extension) ? kMediaDocument : kPagedDocument);
    document["m_FileType"] = AMFVariant(extension);
    // The page count travels as the text the server sent.
    document["m_PageCount"] = AMFVariant(pieces[1]);
    document["m_NewFileName"] = AMFVariant(pieces[0]);
    document["m_FileSelect"] = AMFVariant(controls);
    document["m_curPageNum"] = AMFVariant(1);
    // The key is left out, not set to 0, for a document that was not animated.
    if (animated)
        document["m_Animation"] = AMFVariant(1);
    *record = std::move(document);
    return Outcome::Built;
}

UploadReply::Outcome UploadReply::SharedFile(const std::string& reply, const std::string& senderUtf8, int64_t totalBytes,
    AMFVariant* record)
{
    if (IsFailure(reply))
        return Outcome::Failed;
    const std::vector<std::string> pieces = Pieces(reply);
    if (pieces.size() < 3)
        return Outcome::Malformed;
    AMFVariant file = AMFVariant::MakeObject();
    file["m_FileID"] = AMFVariant(pieces[1]);
    file["m_FileName"] = AMFVariant(pieces[2]);
    file["m_FileType"] = AMFVariant(ExtensionOf(pieces[2]));
    // The reply's path has no leading slash: "uploads/1001/x" becomes "/uploads/1001/x".
    file["m_FileUrl"] = AMFVariant("/" + pieces[0]);
    file["m_Sender"] = AMFVariant(senderUtf8);
    // Comes from the caller, as the reply holds no size, and goes out as text with all 64 bits.
    file["m_FileSize"] = AMFVariant(std::to_string(totalBytes));
    *record = std::move(file);
    return Outcome::Built;
}

UploadReply::Outcome UploadReply::Picture(const std::string& reply, AMFVariant* record)
{
    if (IsFailure(reply))
        return Outcome::Failed;
    const std::vector<std::string> pieces = Pieces(reply);
    if (pieces.size() < 2)
        return Outcome::Malformed;
    AMFVariant picture = AMFVariant::MakeObject();
    picture["m_FileID"] = AMFVariant(pieces[1]);
    picture["m_FileUrl"] = AMFVariant("/" + pieces[0]);
    picture["bShow"] = AMFVariant(true);
    *record = std::move(picture);
    return Outcome::Built;
}

bool UploadReply::ControlsDataArea(unsigned controlHolderId, unsigned localId, bool localIsChairman)
{
    return controlHolderId == localId || (controlHolderId == 0 && localIsChairman);
}

bool UploadReply::IsPowerPointFile(const QString& path)
{
    // The last dot of the whole path counts, so "/home/t.ppt/notes" yields ".ppt/notes" and
    // matches nothing. A path without a dot can't match either, as every known extension starts
    // with one.
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString extension = (dot < 0 ? path : path.mid(dot)).toLower();
    return std::any_of(std::begin(kPowerPointExtensions), std::end(kPowerPointExtensions),
        [&](const char* known) { return extension == QLatin1String(known); });
}

UploadReply::SizeCheck UploadReply::CheckDocumentSize(int64_t size)
{
    if (size <= 0)
        return SizeCheck::Empty;
    return size <= kMaxDocumentBytes ? SizeCheck::Fits : SizeCheck::TooLarge;
}

std::string UploadReply::OldNameField(const std::string& fileNameUtf8)
{
    std::string field = fileNameUtf8;
    // "|" is ASCII and never part of a longer UTF-8 sequence, so replacing bytes leaves other
    // characters whole.
    std::replace(field.begin(), field.end(), '|', '_');
    return field;
}

QString UploadReply::ConvertProgressText(int64_t lParam, const QString& acting, const QString& progress, const QString& page)
{
    // Only the low 32 bits count: 196618 is (3 << 16) | 10 and gives page 3 of 10.
    const int32_t packed = static_cast<int32_t>(lParam);
    const int current = packed >> 16;
    const int total = packed & 0xFFFF;
    if (current == 0)
        return acting;
    return QStringLiteral("%1 %2/%3 %4").arg(progress).arg(current).arg(total).arg(page);
}
