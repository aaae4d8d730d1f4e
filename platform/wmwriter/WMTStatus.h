#pragma once
// Status values the writer hands to IWMStatusCallback::OnStatus.

enum WMT_STATUS {
    WMT_ERROR = 0,
    WMT_OPENED = 1,
    WMT_STARTED = 11,
    WMT_STOPPED = 12,
    WMT_CLOSED = 21,
};

enum WMT_ATTR_DATATYPE {
    WMT_TYPE_DWORD = 0,
    WMT_TYPE_STRING = 1,
    WMT_TYPE_BINARY = 2,
    WMT_TYPE_BOOL = 3,
    WMT_TYPE_QWORD = 4,
    WMT_TYPE_WORD = 5,
    WMT_TYPE_GUID = 6,
};

// Flag of IWMWriter::WriteSample: the sample is a key frame.
constexpr unsigned WM_SF_CLEANPOINT = 0x1;
