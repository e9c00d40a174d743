#pragma once

#include "KvDBModule.h"

#include <QString>

// The server a workstation is on, for its status bar: named only when setting.ini lists several
// servers of a cluster (one server needs no saying), empty otherwise.
inline QString ClusterServerText(const TKvDB* db) {
    if (!db || db->Servers().size() < 2)
        return QString();
    return QStringLiteral("Server : ") + db->CurrentServer();
}
