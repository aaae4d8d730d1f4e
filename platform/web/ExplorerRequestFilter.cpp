/*
 * Lets requests pass when the navigation rules accept their address as a resource, and otherwise
 * logs the scheme and blocks them.
 */
#include "ExplorerRequestFilter.h"

#include "ExplorerLog.h"
#include "ExplorerNavigationRules.h"

void ExplorerRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (ExplorerNavigationRules::IsLoadableResource(info.requestUrl())) return;
    qCInfo(lcExplorer) << "request for a" << info.requestUrl().scheme() << "address blocked";
    info.block(true);
}
