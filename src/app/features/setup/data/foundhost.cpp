#include "foundhost.h"

#include <algorithm>

bool insertSorted(QList<FoundHost> &list, const FoundHost &host)
{
    const auto same = [&](const FoundHost &h) {
        return h.host == host.host && h.port == host.port;
    };
    if (std::any_of(list.cbegin(), list.cend(), same))
        return false;
    const auto before = [](const FoundHost &a, const FoundHost &b) {
        const int c = QString::compare(a.host, b.host, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.port < b.port;
    };
    list.insert(std::upper_bound(list.begin(), list.end(), host, before), host);
    return true;
}
