// The test host's chat and shared-files steps and state: the public pane's
// send format as the font and colour dialogs would choose it, the page's
// upload and download with their dialogs answered, and the format of the
// newest line the public pane shows.

#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CFiletransferDlg.h"
#include "CMeetingMainDlg.h"
#include "CMyRichEditCtrl.h"
#include "CTextAreaDlg.h"
#include "Colorref.h"
#include "MeetingTestHost.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace {

// Builds an event with one further key whose value is a string, the shape that both the done and
// error replies below share.
void Report(const QString& event, const QString& key, const QString& value)
{
    MeetingTestHost::Emit({{QStringLiteral("event"), event}, {key, value}});
}

} // namespace

// Leaves the key out when there is no pane, no box or no line with text, so a reader must expect
// it to be absent.
void MeetingTestHost::AddChatFileState(QJsonObject& state) const
{
    // The newest line of the public pane: "bold|normal #rrggbb points" of its text.
    const CTextAreaDlg* pane = m_window.m_Panels.m_pExchangeAreaDlg ? m_window.m_Panels.m_pExchangeAreaDlg->Pane(0) : nullptr;
    const CMyRichEditCtrl* box = pane ? pane->ReceiveBox() : nullptr;
    if (!box)
        return;
    QTextBlock block = box->document()->lastBlock();
    // Trailing empty blocks are skipped. If all are empty, stepping back from the first gives an
    // invalid block, which ends the loop.
    while (block.isValid() && block.text().isEmpty())
        block = block.previous();
    if (!block.isValid() || block.begin().atEnd())
        return;
    // Only the first fragment is read, so a line of mixed formats is reported by how it starts.
    const QTextCharFormat format = block.begin().fragment().charFormat();
    // Bold red text of 12 points gives "bold #ff0000 12"; a format that sets no point size reports
    // 0.
    state[QStringLiteral("lastChatFormat")] = QStringLiteral("%1 %2 %3")
                                                  .arg(format.fontWeight() >= QFont::Bold ? QStringLiteral("bold")
                                                                                          : QStringLiteral("normal"),
                                                       format.foreground().color().name())
                                                  .arg(format.fontPointSize());
}

// Returns true on each path, refusals included, so these steps never wait. Any kind not tested for
// is run as a download, so the caller must pass only the kinds handled here.
bool MeetingTestHost::RunChatFileStep(const HostStep& step)
{
    using Kind = HostStep::Kind;
    auto fail = [](const QString& message) {
        Report(QStringLiteral("error"), QStringLiteral("message"), message);
        return true;
    };
    auto done = [](const char* name) {
        Report(QStringLiteral("done"), QStringLiteral("step"), QLatin1String(name));
        return true;
    };
    if (step.kind == Kind::Format) {
        CTextAreaDlg* pane = m_window.m_Panels.m_pExchangeAreaDlg ? m_window.m_Panels.m_pExchangeAreaDlg->Pane(0) : nullptr;
        if (!pane)
            return fail(QStringLiteral("no public chat pane"));
        const QJsonObject choice = step.value.toObject();
        QFont font;
        // yHeight counts twentieths of a point: 240 gives 12. Without "points" the current size
        // stays, whereas a missing bold, italic or underline turns that attribute off.
        font.setPointSizeF(choice.value(QLatin1String("points")).toDouble(pane->SendFormat().yHeight / 20.0));
        font.setBold(choice.value(QLatin1String("bold")).toBool());
        font.setItalic(choice.value(QLatin1String("italic")).toBool());
        font.setUnderline(choice.value(QLatin1String("underline")).toBool());
        pane->ApplyFont(font, QColorToColorref(QColor(step.text)));
        return done("format");
    }
    CFiletransferDlg* page = m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->FilePage() : nullptr;
    if (!page)
        return fail(QStringLiteral("no shared-files page"));
    const QString path = step.text;
    if (step.kind == Kind::Upload) {
        // The hook outlives this call, so it holds its own copy of the path.
        page->Hooks().chooseUploadFile = [path] { return path; };
        // Reported before the upload begins, so it only means the call is queued. The page is the
        // timer's context: if it is destroyed first, the call is dropped.
        done("upload");
        // The receivers dialog may come, modal: the steps after this one answer it.
        QTimer::singleShot(0, page, [page] { page->Upload(); });
        return true;
    }
    if (step.kind == Kind::DeleteUpload) {
        // Rows count from 0: with one upload, id 1 is already refused.
        if (step.id >= static_cast<int>(page->Uploads().size()))
            return fail(QStringLiteral("no upload row %1").arg(step.id));
        page->DeleteOwnUpload(step.id);
        return done("delete-upload");
    }
    if (step.id >= static_cast<int>(page->Downloads().size()))
        return fail(QStringLiteral("no download row %1").arg(step.id));
    // Set before Download so that the path is ready when asked for; the hook's argument is
    // ignored.
    page->Hooks().chooseSavePath = [path](const QString&) { return path; };
    page->Download(step.id);
    return done("download");
}
