// Documents and names between two real meeting windows on meetingd: Test
// uploads a PDF through the data area's upload command and the file dialog,
// meetingd turns it into pages and Bea's document list gains it with its page
// count; a damaged file fails in Test's bottom bar and reaches nobody; Test
// renames himself through the top bar's command and the name dialog, and
// Bea's roster shows the new name.

#include "TestHostMeetingTest.h"
#include "TestHostProcess.h"

#include "MeetingdProcess.h"
#include "SampleDocuments.h"
#include "TestTimeScale.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kRenameCommand = 32959;
constexpr int kNameTemplate = 223;
constexpr int kNameEdit = 1336;

class DocumentsEndToEndTest : public TestHostMeetingTest
{
protected:
    QString WritePdf(const QString& name, int pages)
    {
        const QByteArray pdf = SampleDocuments::PdfWithPages(pages);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            return {};
        return path;
    }

    static QJsonArray Names(TestHostProcess& host)
    {
        return host.Last(QStringLiteral("state")).value(QStringLiteral("names")).toArray();
    }

    static bool Run(TestHostProcess& host, const QString& step)
    {
        const size_t before = host.Count(QStringLiteral("done"));
        host.Send(step.toUtf8().constData());
        return TestHostWaitUntil([&] { return host.Count(QStringLiteral("done")) > before; });
    }

};

TEST_F(DocumentsEndToEndTest, AnUploadedPdfAndANewNameReachTheOthers)
{
    auto test = StartHost("Test", 71);
    auto bea = StartHost("Bea", 72);
    for (TestHostProcess* host : {test.get(), bea.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return host->RosterNames().size() == 2; })) << host->Transcript().toStdString();

    // The upload: the chosen file goes up with Test's web session, meetingd
    // converts it, and both lists show its three pages.
    const QString pdf = WritePdf(QStringLiteral("Quarterly report.pdf"), 3);
    ASSERT_TRUE(Run(*test, QStringLiteral(R"({"step": "choose-file", "text": "%1"})").arg(pdf))) << test->Transcript().toStdString();
    ASSERT_TRUE(Run(*test, QStringLiteral(R"({"step": "upload-document"})"))) << test->Transcript().toStdString();
    // Beside the whiteboard's own row.
    const QJsonArray expected{QStringLiteral("Whiteboard|1"), QStringLiteral("Quarterly report.pdf|3")};
    ASSERT_TRUE(TestHostWaitUntil([&] { return Names(*bea) == expected; }, TestTimeScale::Ms(60000)))
        << bea->Transcript().toStdString() << "\n" << test->Transcript().toStdString();
    EXPECT_TRUE(TestHostWaitUntil([&] { return Names(*test) == expected; })) << test->Transcript().toStdString();

    // A damaged file: the failure shows in Test's bottom bar, nothing is listed.
    const QString damaged = m_dir.filePath(QStringLiteral("Damaged.pdf"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\nthis is no document\n");
    file.close();
    ASSERT_TRUE(Run(*test, QStringLiteral(R"({"step": "choose-file", "text": "%1"})").arg(damaged)));
    ASSERT_TRUE(Run(*test, QStringLiteral(R"({"step": "upload-document"})")));
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return test->Last(QStringLiteral("state")).value(QStringLiteral("status")).toString().startsWith(QStringLiteral("Upload failed"));
    }, TestTimeScale::Ms(60000))) << test->Transcript().toStdString();
    EXPECT_EQ(Names(*bea), expected) << "a failed upload reaches nobody";

    // The rename: the top bar's command opens the name dialog.
    test->Send(QStringLiteral(R"({"step": "menu", "panel": "top", "command": %1})").arg(kRenameCommand).toUtf8().constData());
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return test->Has([](const QJsonObject& e) { return e.value(QStringLiteral("template")).toInt() == kNameTemplate; });
    })) << test->Transcript().toStdString();
    test->Send(QStringLiteral(R"({"step": "fill", "panel": "dialog", "id": %1, "text": "  Tessa | Sales  "})").arg(kNameEdit).toUtf8().constData());
    test->Send(R"({"step": "press", "panel": "dialog", "id": 1})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return bea->RosterNames().contains(QStringLiteral("Tessa | Sales")); }))
        << bea->RosterNames().join(u',').toStdString() << "\n" << test->Transcript().toStdString();
    EXPECT_FALSE(bea->RosterNames().contains(QStringLiteral("Test")));
    EXPECT_TRUE(TestHostWaitUntil([&] { return test->RosterNames().contains(QStringLiteral("Tessa | Sales")); }));

    for (TestHostProcess* host : {test.get(), bea.get()}) {
        host->Send(R"({"step": "leave"})");
        ASSERT_TRUE(host->Process().waitForFinished(TestTimeScale::Ms(30000)));
    }
}

} // namespace
