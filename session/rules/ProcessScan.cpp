/*
 * Compares each process with each watched name and returns the matches in process order.
 */
#include "ProcessScan.h"

std::vector<WatchedProcess> ProcessScan::Match(const std::vector<ProcessEntry>& processes,
                                               const std::vector<QString>& appNames)
{
    std::vector<WatchedProcess> rows;
    if (appNames.empty())
        return rows;
    std::vector<std::string> names;
    names.reserve(appNames.size());
    // Converted once, ahead of the nested loops. Case is not folded, so an entry with capitals
    // matches no lower-cased process name.
    for (const QString& name : appNames)
        names.push_back(name.toStdString());
    for (const ProcessEntry& process : processes) {
        for (const std::string& name : names) {
            if (process.name == name)
                rows.push_back(WatchedProcess{process.name, static_cast<uint32_t>(process.pid)});
        }
    }
    return rows;
}
