/*
 * Prepares plain table widgets as skinned download lists and appends rows to them.
 */
#include "DownloadList.h"

#include "SkinKit.h"

#include <QHeaderView>
#include <QTableWidget>

void SetUpDownloadList(QTableWidget& list, int columnCount)
{
    dsSkinWindow(&list, SKIN_LISTCTRL, QStringLiteral("downloadlistctrl"), 1);
    list.setColumnCount(columnCount);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setWordWrap(false);
    list.setShowGrid(true);
    list.verticalHeader()->hide();
}

int AppendDownloadListRow(QTableWidget& list)
{
    const int index = list.rowCount();
    list.insertRow(index);
    // QTableWidget returns null for a cell that was never given an item, so each one gets its own
    // here; the table takes ownership of them.
    for (int column = 0; column < list.columnCount(); ++column)
        list.setItem(index, column, new QTableWidgetItem());
    return index;
}
