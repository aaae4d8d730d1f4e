/*
 * Uploads a picture over HTTP to a server inside the test and checks what arrives.
 * UploadMeetingPicture returns an id whose record is in theApp at once, while the request is sent
 * by a worker, so the test checks the record first and then waits for the server.
 */
#include "AVSettingsHost.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "MultipartForm.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

TEST(PictureUpload, ThePictureReachesTheUploadServerWithTheMeetingId)
{
    TestHttpServer server;
    server.Route("/upload", HttpReply::Text("stored"));
    ASSERT_TRUE(server.Start());
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("me.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8 not really a jpeg \xFF\xD9");
    // Closed before the upload, so the buffered bytes are in the file when it is read.
    file.close();

    // Set before the upload, which has to send this id in the form's "meetingid" part.
    theApp.SetMeetingID("1001");
    CHttpTransfer transfer;
    transfer.SetUploadUrl(server.Url("/upload"));
    const int id = AVSettingsHost::UploadMeetingPicture(path, transfer);

    const CTransferInfo* record = theApp.FindTransfer(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_nKind, AVSettingsHost::kPictureTransferKind);
    EXPECT_EQ(record->m_strPath, path);
    EXPECT_TRUE(record->m_bAllUser);

    // Bounded wait for the worker's single request.
    for (int i = 0; i < 400 && server.RequestCount("/upload") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The wait ends after 400 rounds of 25 ms, about ten seconds; if nothing arrived, the check
    // below stops the test.
    const auto request = server.LastRequest("/upload");
    ASSERT_TRUE(request.has_value());
    const auto parts = ParseMultipartForm(request->Header("Content-Type"), request->body);
    ASSERT_TRUE(parts.has_value());
    bool sawId = false, sawFile = false;
    for (const MultipartPart& part : *parts) {
        if (part.name == "meetingid") {
            EXPECT_EQ(part.data, "1001");
            sawId = true;
        } else if (part.hasFileName) {
            EXPECT_EQ(part.data, "\xFF\xD8 not really a jpeg \xFF\xD9");
            sawFile = true;
        }
    }
    EXPECT_TRUE(sawId);
    EXPECT_TRUE(sawFile);
    // theApp is shared by the whole test program, so the record is taken out again.
    theApp.RemoveTransfer(id);
}
