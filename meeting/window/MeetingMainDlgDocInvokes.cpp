// Document, whiteboard and file invokes, and the document list's and the
// whiteboard's own page choices: they keep the document list, the whiteboard
// and the shared-files page in step across participants. Whiteboard and
// file-page calls go through the data area, which drops them until those
// pages exist.

#include "CMeetingMainDlg.h"

#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "FileTransferController.h"
#include "InvokeEffects.h"
#include "InvokeParameter.h"
#include "RtmpClient.h"
#include "RtmpCommand.h"

namespace {

// Turns incoming document, whiteboard and file invokes into calls on the document list, the
// whiteboard and the file transfer, and publishes the local user's page choices through m_Door.
// Invoke handlers only apply what arrives and do not use the door; OnDocumentSelected and
// AddWhiteboardDocument are the two methods that send. Whiteboard calls go through m_pDataDlg,
// mostly with their arguments packed in an array, which this helper builds for a single value.
AMFVariant OneElementArray(const AMFVariant& element)
{
    AMFVariant array = AMFVariant::MakeArray();
    array.PushToArray(element);
    return array;
}

// Only the file id and the page number travel; a document's name or page count stays behind.
AMFVariant PageBody(const AMFVariant& document)
{
    AMFVariant body = AMFVariant::MakeObject();
    body["m_FileID"] = document["m_FileID"];
    body["m_curPageNum"] = document["m_curPageNum"];
    return body;
}

} // namespace

// Dispatches on eventType. A docAdd ends here and is not passed on as a shape change, while a
// docRemove updates the list and then still reaches the whiteboard, like the other types. An event
// that is not a plain object is dropped.
void InvokeEffects::OnSharpsChange(D& window, AMFVariant& invoke)
{
    const AMFVariant event = InvokeParameter(invoke, 1);
    if (event.Type() != VT_Object || event.IsArray())
        return;
    const std::string type = event["eventType"].AsString();
    if (type == "docAdd") {
        if (window.m_Panels.m_pDocListDlg)
            window.m_Panels.m_pDocListDlg->AddDocument(event);
        // A selected document is shown through the list, which already holds it from the call
        // above; an unselected one is only preloaded, leaving the current page in place.
        if (event["m_FileSelect"].AsBool()) {
            if (window.m_Panels.m_pDocListDlg)
                window.m_Panels.m_pDocListDlg->ShowPage(event["m_FileID"].AsInt(), event["m_curPageNum"].AsInt(), false);
        } else if (window.m_Panels.m_pDataDlg) {
            window.m_Panels.m_pDataDlg->CallWhiteboard("PreloadDoc", event);
        }
        return;
    }
    if (type == "docRemove" && window.m_Panels.m_pDocListDlg)
        window.m_Panels.m_pDocListDlg->RemoveDocument(event["m_FileID"].AsUInt());
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->CallWhiteboard("OnShapeChange", OneElementArray(event));
}

// Hands each element to the whiteboard in array order without looking at its eventType. If the
// parameter is not an array the loop does not run, but the current document is still reselected.
void InvokeEffects::OnSharpsChangeAll(D& window, AMFVariant& invoke)
{
    const AMFVariant& events = InvokeParameter(invoke, 1);
    for (unsigned i = 0; events.IsArray() && i < events.MapSize(); ++i) {
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->CallWhiteboard("OnShapeChange", OneElementArray(events[i]));
    }
    if (window.m_Panels.m_pDocListDlg)
        window.m_Panels.m_pDocListDlg->ReselectCurrent();
}

// The two scroll values go as one array, parameter 2 before parameter 3.
void InvokeEffects::OnWBScroll(D& window, AMFVariant& invoke)
{
    AMFVariant scroll = AMFVariant::MakeArray();
    scroll.PushToArray(InvokeParameter(invoke, 2));
    scroll.PushToArray(InvokeParameter(invoke, 3));
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->CallWhiteboard("OnNotifyWBScroll", scroll);
}

// The invoke's content is not read: the local list makes the page itself, with the same call
// AddWhiteboardDocument uses.
void InvokeEffects::OnAddDoc(D& window, AMFVariant&)
{
    if (window.m_Panels.m_pDocListDlg)
        window.m_Panels.m_pDocListDlg->NewWhiteboardPage();
}

void InvokeEffects::OnPreloadPage(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDataDlg)
        window.m_Panels.m_pDataDlg->CallWhiteboard("PreloadPage", OneElementArray(InvokeParameter(invoke, 2)));
}

void InvokeEffects::OnAddNewFile(D& window, AMFVariant& invoke)
{
    if (window.m_pFileTransfer)
        window.m_pFileTransfer->OnAddNewFile(invoke);
}

void InvokeEffects::OnDelNewFile(D& window, AMFVariant& invoke)
{
    if (window.m_pFileTransfer)
        window.m_pFileTransfer->OnDelNewFile(invoke, window.m_Session.m_nChairmanID);
}

// Publishing comes before the panel check, so the choice is sent even without a data area. With
// publish false the page is only shown here.
void CMeetingMainDlg::OnDocumentSelected(AMFVariant document, bool publish)
{
    if (publish)
        m_Door.ShowChosenPage(PageBody(document));
    if (!m_Panels.m_pDataDlg)
        return;
    m_Panels.m_pDataDlg->CallWhiteboard("ShowPage", OneElementArray(document));
    m_Panels.m_pDataDlg->SetWhiteboardTabTitle(QString::fromStdString(document["m_DocName"].AsString()));
}

// For document type 1 with 3 pages, a request for page 4 makes a new page, while page 3 is just
// shown. Without a document list no page can be made, and the request is used as it came.
void CMeetingMainDlg::AddWhiteboardDocument(AMFVariant document)
{
    AMFVariant shown = document;
    // The whiteboard asked for a page after its last: a new page, which the others add too.
    if (document["m_curPageNum"].AsUInt() > document["m_PageCount"].AsUInt() && document["m_DocType"].AsInt() == 1
        && m_Panels.m_pDocListDlg) {
        shown = m_Panels.m_pDocListDlg->NewWhiteboardPage();
        // Sent before ShowChosenPage at the end, so that the others are told to add the page
        // before they are told to show it.
        m_Door.AddWhiteboardPage();
    }
    if (m_Panels.m_pDataDlg) {
        m_Panels.m_pDataDlg->CallWhiteboard("ShowPage", OneElementArray(shown));
        m_Panels.m_pDataDlg->SetWhiteboardTabTitle(QString::fromStdString(shown["m_DocName"].AsString()));
    }
    if (m_Panels.m_pDocListDlg)
        m_Panels.m_pDocListDlg->ShowPage(shown["m_FileID"].AsInt(), shown["m_curPageNum"].AsInt(), true);
    m_Door.ShowChosenPage(PageBody(shown));
}
