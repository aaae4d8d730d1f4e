#pragma once
// The report lists of records and meetings that end each row in a link cell:
// the skin's download-list look and rows ready for the skin's cell values.

class QTableWidget;

// The download-list skin, `columnCount` columns, one whole row selected at a
// time, no editing, no wrapping, the grid shown and no row numbers.
void SetUpDownloadList(QTableWidget& list, int columnCount);

// A new last row with an empty item in every cell, for the skin's values and
// the row's own data; returns its index.
int AppendDownloadListRow(QTableWidget& list);
