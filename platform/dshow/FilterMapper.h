#pragma once
// The filter mapper's registration: a filter's name, merit, pins and media
// types kept under Filter\{legacy filter category}\Instance\{clsid} in the
// component registry, where graph builders look filters up.

#include "ComRegistry.h"
#include "DShowTypes.h"

class FilterMapper
{
public:
    static QString InstanceKey(REFCLSID clsid);
    static HRESULT RegisterFilter(const AMOVIESETUP_FILTER& filter, ComRegistry registry = ComRegistry());
    static HRESULT UnregisterFilter(REFCLSID clsid, ComRegistry registry = ComRegistry());
};
