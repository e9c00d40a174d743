#include "KvDocumentOpeners.h"

#include <QHash>

namespace {

QHash<int, TDocumentOpener>& openers() {
    static QHash<int, TDocumentOpener> registered;
    return registered;
}

} // namespace

void SetDocumentOpener(int menuId, TDocumentOpener opener) {
    if (opener)
        openers().insert(menuId, std::move(opener));
    else
        openers().remove(menuId);
}

bool OpenDocumentFor(int menuId, const QString& sourceKey, QObject* owner, std::function<void()> onSaved) {
    const auto it = openers().constFind(menuId);
    if (it == openers().constEnd())
        return false;
    // A copy: the opener may replace the registration while its screen is open.
    const TDocumentOpener opener = it.value();
    opener(sourceKey, owner, std::move(onSaved));
    return true;
}
