#pragma once

struct CListItemData;

// The order of the participant list: the chairman first, then the holders of
// the control, operate and floor rights, then those asking for them, then
// attendees before audit participants and other roles; within a class by name
// (case-insensitive) or, with several cameras per participant, by meeting user
// id, then camera index, so camera rows stay right after their owner's row.
// A total order: -1 (a first), 1 (b first), 0 only for the same row. Rows
// without a record go last.
int CompareUserRows(const CListItemData* a, const CListItemData* b, bool multiStream);

inline bool UserRowLess(const CListItemData* a, const CListItemData* b, bool multiStream)
{
    return CompareUserRows(a, b, multiStream) < 0;
}
