/*
 * Routes the program's messages and three-way questions through two replaceable process-wide
 * handlers, and prints to standard error when no handler is installed. Each handler lives in a
 * function-local static, so it exists on first use. The Set functions install a new handler and
 * return the old one so that a caller can put it back. TMessageRecorder works this way: its
 * constructor installs recording lambdas, and its destructor restores the previous handlers, the
 * question handler first.
 */
#include "KvMessages.h"

#include "KvExceptions.h"

#include <QStringList>
#include <cstdio>

namespace {

// Prints the text with a prefix for its kind and always returns false, so a Confirm with no window
// layer reads as No.
bool consoleHandler(TMsgKind kind, const QString& msg) {
    const char* prefix = "";
    switch (kind) {
    case TMsgKind::Confirm:
        prefix = "Konfirmasi: ";
        break;
    case TMsgKind::Info:
        prefix = "";
        break;
    case TMsgKind::Warning:
        prefix = "Peringatan: ";
        break;
    case TMsgKind::Error:
        prefix = "Kesalahan: ";
        break;
    }
    std::fprintf(stderr, "%s%s\n", prefix, msg.toLocal8Bit().constData());
    return false;
}

TMessageHandler& handler() {
    static TMessageHandler h = consoleHandler;
    return h;
}

TQuestionHandler& questionHandler() {
    static TQuestionHandler h;
    return h;
}

bool show(TMsgKind kind, const QString& msg) {
    const TMessageHandler& h = handler();
    // An empty handler, such as a default-constructed function passed to SetMessageHandler, falls
    // back to the console.
    return h ? h(kind, msg) : consoleHandler(kind, msg);
}

} // namespace

TMessageHandler SetMessageHandler(TMessageHandler newHandler) {
    TMessageHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

bool Confirm(const QString& msg) {
    return show(TMsgKind::Confirm, msg);
}

TQuestionHandler SetQuestionHandler(TQuestionHandler newHandler) {
    TQuestionHandler old = std::move(questionHandler());
    questionHandler() = std::move(newHandler);
    return old;
}

TAnswer AskYesNoCancel(const QString& msg) {
    if (const TQuestionHandler& h = questionHandler())
        return h(msg);
    // With no question handler, the question is printed as a confirmation and answered Cancel.
    consoleHandler(TMsgKind::Confirm, msg);
    return TAnswer::Cancel;
}

void ShowInfo(const QString& msg) {
    show(TMsgKind::Info, msg);
}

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

void RaiseError(const QString& msg) {
    throw EKvError(msg);
}

TMessageRecorder::TMessageRecorder() {
    // The lambdas capture this, so the recorder must outlive every message shown while it is
    // installed; queued answers are used up in the order they were queued.
    m_previous = SetMessageHandler([this](TMsgKind kind, const QString& msg) {
        m_entries.append({kind, msg});
        if (kind == TMsgKind::Confirm && !m_answers.isEmpty())
            return m_answers.takeFirst();
        return false;
    });
    m_previousQuestion = SetQuestionHandler([this](const QString& msg) {
        m_entries.append({TMsgKind::Confirm, msg});
        return m_questionAnswers.isEmpty() ? TAnswer::Cancel : m_questionAnswers.takeFirst();
    });
}

TMessageRecorder::~TMessageRecorder() {
    SetQuestionHandler(std::move(m_previousQuestion));
    SetMessageHandler(std::move(m_previous));
}

QStringList TMessageRecorder::texts() const {
    QStringList list;
    for (const Entry& e : m_entries)
        list.append(e.text);
    return list;
}
