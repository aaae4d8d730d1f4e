#pragma once

#include <QString>

// Where a participant's still picture is fetched from and saved to. The
// address must stay a plain relative path on the configured download server,
// and the local file is named after the participant so that two pictures of
// one meeting never share a file.
class PictureDownloadPath
{
public:
    struct Result
    {
        bool ok = false;
        QString remotePath; // the checked address with one leading "/", to follow the server's base
        QString localPath;  // <picturesDir>/<userId>-<last piece>
    };

    // picturesDir: the per-user "Pictures" folder (no trailing separator).
    static Result Make(const QString& fileUrl, unsigned userId, const QString& picturesDir);

    static bool IsPlainRelativeAddress(const QString& fileUrl);
    static bool IsSafeFileName(const QString& name);
};
