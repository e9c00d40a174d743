#include "KvMessages.h"

#include "KvExceptions.h"

#include <QStringList>
#include <cstdio>

namespace {

bool consoleHandler(TMsgKind kind, const QString& msg) {
    const char* prefix = "";
    switch (kind) {
    case TMsgKind::Confirm: prefix = "Konfirmasi: "; break;
    case TMsgKind::Info: prefix = ""; break;
    case TMsgKind::Warning: prefix = "Peringatan: "; break;
    case TMsgKind::Error: prefix = "Kesalahan: "; break;
    }
    std::fprintf(stderr, "%s%s\n", prefix, msg.toLocal8Bit().constData());
    return false;
}

TMessageHandler& handler() {
    static TMessageHandler h = consoleHandler;
    return h;
}

bool show(TMsgKind kind, const QString& msg) {
    const TMessageHandler& h = handler();
    return h ? h(kind, msg) : consoleHandler(kind, msg);
}

} // namespace

TMessageHandler SetMessageHandler(TMessageHandler newHandler) {
    TMessageHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

bool Confirm(const QString& msg) { return show(TMsgKind::Confirm, msg); }

void ShowInfo(const QString& msg) { show(TMsgKind::Info, msg); }

void ShowWarning(const QString& msg, bool abort) {
    show(TMsgKind::Warning, msg);
    if (abort)
        throw EAbort();
}

void ShowError(const QString& msg, bool abort) {
    show(TMsgKind::Error, msg);
    if (abort)
        throw EAbort();
}

void RaiseError(const QString& msg) { throw EKvError(msg); }

TMessageRecorder::TMessageRecorder() {
    m_previous = SetMessageHandler([this](TMsgKind kind, const QString& msg) {
        m_entries.append({kind, msg});
        if (kind == TMsgKind::Confirm && !m_answers.isEmpty())
            return m_answers.takeFirst();
        return false;
    });
}

TMessageRecorder::~TMessageRecorder() { SetMessageHandler(std::move(m_previous)); }

QStringList TMessageRecorder::texts() const {
    QStringList list;
    for (const Entry& e : m_entries)
        list.append(e.text);
    return list;
}
