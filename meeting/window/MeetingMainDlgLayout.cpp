// The window's layout and the chat area. Until the layout rules choose among
// the window's texts, the window always uses the data-and-video text with the
// chat area in the left column.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CSplitterBar.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoPanelDlg.h"

#include <array>

namespace {

// Data and video, chat area in the left column.
constexpr std::array kDataVideoChatLeft = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,\tTopDlg,-,-,-,-,",
    " X,\tUserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " 2,\tUserDocSplitter,+,+,+,+,",
    " X,\tDocListDlg,+,+,+,+,",
    " 2,\tDocPanelSplitter,+,+,+,+,",
    " X,\tExchangeAreaDlg,+,+,+,+,",
    " 30, BottomDlg,-,-,-,-,",
};

} // namespace

void CMeetingMainDlg::Layout()
{
    if (!m_pTopDlg || !m_pLocalUser)
        return;
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    m_Layout.AddWidget("TopDlg", m_pTopDlg.get());
    m_Layout.AddWidget("BottomDlg", m_pBottomDlg.get());
    m_Layout.AddWidget("UserListDlg", m_pUserListDlg.get());
    m_Layout.AddWidget("DocListDlg", m_pDocListDlg.get());
    if (!theApp.m_bFullScreen)
        m_Layout.AddWidget("VideoPanelDlg", m_pVideoPanelDlg.get());
    m_Layout.AddWidget("ExchangeAreaDlg", m_pExchangeAreaDlg.get());
    m_Layout.AddWidget("DataDlg", m_pDataDlg.get());
    m_Layout.AddWidget("DataTextSplitter", m_wndSplitDataText);
    m_Layout.AddWidget("UserDocDataSplitter", m_wndSplitUserDocData);
    m_Layout.AddWidget("DataVideoPanelSplitter", m_wndSplitDataVideo);
    m_Layout.AddWidget("DocPanelSplitter", m_wndSplitDocPanel);
    m_Layout.AddWidget("UserDocSplitter", m_wndSplitUserDoc);

    for (const char* row : kDataVideoChatLeft)
        m_Eva.AddRow(row);
    m_wndSplitUserDocData->SetWindowsBefore({m_pUserListDlg.get(), m_wndSplitUserDoc, m_pDocListDlg.get(),
                                             m_wndSplitDocPanel, m_pExchangeAreaDlg.get()});
    m_wndSplitUserDocData->SetWindowsAfter({m_pDataDlg.get()});
    m_wndSplitDataVideo->SetWindowsBefore({m_pDataDlg.get()});
    m_wndSplitDataVideo->SetWindowsAfter({m_pVideoPanelDlg.get()});
    m_wndSplitUserDoc->SetWindowsBefore({m_pUserListDlg.get()});
    m_wndSplitUserDoc->SetWindowsAfter({m_pDocListDlg.get()});
    m_wndSplitDocPanel->SetWindowsBefore({m_pDocListDlg.get()});
    m_wndSplitDocPanel->SetWindowsAfter({m_pExchangeAreaDlg.get()});

    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
}

void CMeetingMainDlg::SetChatAreaPlacement(int placement)
{
    theApp.m_bShowChatArea = true;
    m_nChatAreaPlacement = placement;
    Layout();
}

void CMeetingMainDlg::ToggleChatArea()
{
    theApp.m_bShowChatArea = !theApp.m_bShowChatArea;
    if (m_nChatAreaPlacement != 0) {
        Layout();
        return;
    }
    if (!m_pUserListDlg || !m_pExchangeAreaDlg)
        return;
    // Re-split the left column in place: equal parts around the bars.
    const QRect list = m_pUserListDlg->geometry();
    const int x = list.x();
    const int y = list.y();
    const int w = list.width();
    const int column = m_wndSplitUserDocData->height();
    const int bar = m_wndSplitUserDoc->height();
    const bool docs = theApp.m_bUseDocList;
    if (theApp.m_bShowChatArea) {
        if (docs) {
            const int h = (column - 2 * bar) / 3;
            m_pUserListDlg->setGeometry(x, y, w, h);
            m_wndSplitUserDoc->setGeometry(x, y + h, w, bar);
            m_pDocListDlg->setGeometry(x, y + h + bar, w, h);
            m_wndSplitDocPanel->setGeometry(x, y + 2 * h + bar, w, bar);
            m_pExchangeAreaDlg->setGeometry(x, y + 2 * h + 2 * bar, w, h);
        } else {
            const int h = (column - bar) / 2;
            m_pUserListDlg->setGeometry(x, y, w, h);
            m_wndSplitDocPanel->setGeometry(x, y + h, w, bar);
            m_pExchangeAreaDlg->setGeometry(x, y + h + bar, w, h);
        }
        m_wndSplitDocPanel->show();
        m_pExchangeAreaDlg->show();
    } else {
        if (docs) {
            const int h = (column - bar) / 2;
            m_pUserListDlg->setGeometry(x, y, w, h);
            m_wndSplitUserDoc->setGeometry(x, y + h, w, bar);
            m_pDocListDlg->setGeometry(x, y + h + bar, w, h);
        } else {
            m_pUserListDlg->setGeometry(x, y, w, column);
        }
        m_wndSplitDocPanel->hide();
        m_pExchangeAreaDlg->hide();
    }
}

void CMeetingMainDlg::ShowLocalNotice(QString text)
{
    if (m_pExchangeAreaDlg)
        m_pExchangeAreaDlg->ShowNotice(QString(), text);
}
