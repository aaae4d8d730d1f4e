/*
 * Routes a picture upload to the host's own callback when one is set, otherwise to the program's
 * transfer worker, and does nothing when neither exists.
 */
#include "AVSettingsHost.h"

#include "CHttpTransfer.h"
#include "CMeetingApp.h"

void AVSettingsHost::UploadPicture(const QString& path) const
{
    if (uploadPicture)
        uploadPicture(path);
    else if (CHttpTransfer* transfer = CHttpTransfer::GetInstance())
        UploadMeetingPicture(path, *transfer);
}

int AVSettingsHost::UploadMeetingPicture(const QString& path, CHttpTransfer& transfer)
{
    const int id = theApp.NextTransferID();
    theApp.AddTransfer(id, path, 0, kPictureTransferKind, true, 0);
    AMFVariant fields;
    fields["meetingid"] = theApp.GetMeetingID();
    transfer.PostUpload(id, path.toStdWString(), fields);
    return id;
}
