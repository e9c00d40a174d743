#pragma once

#include <QList>
#include <QString>
#include <functional>

// The program's four message boxes. The window layer installs the real dialogs with
// SetMessageHandler; without one (command-line tools) messages go to standard error.
enum class TMsgKind { Confirm, Info, Warning, Error };

// Shows msg; the result matters only for Confirm (true = Yes).
using TMessageHandler = std::function<bool(TMsgKind kind, const QString& msg)>;

// Installs handler and returns the previous one.
TMessageHandler SetMessageHandler(TMessageHandler handler);

bool Confirm(const QString& msg);
void ShowInfo(const QString& msg);
// With abort the command then ends silently (EAbort).
void ShowWarning(const QString& msg, bool abort = false);
void ShowError(const QString& msg, bool abort = false);
// Raises an ordinary error carrying msg; the command runner shows it as a warning.
[[noreturn]] void RaiseError(const QString& msg);

// A question with three ways out ("Simpan perubahan?": Ya, Tidak, Batal). The window layer
// installs the dialog with SetQuestionHandler; without one the answer is Batal, which loses
// nothing.
enum class TAnswer { Yes, No, Cancel };
using TQuestionHandler = std::function<TAnswer(const QString& msg)>;
TQuestionHandler SetQuestionHandler(TQuestionHandler handler);
TAnswer AskYesNoCancel(const QString& msg);

// Test hook: while alive, records every message instead of showing it and answers
// Confirm with the queued answers (No when none is queued), and the three-way questions (recorded
// as Confirm) with theirs (Batal when none is queued).
class TMessageRecorder {
public:
    struct Entry {
        TMsgKind kind;
        QString text;
    };

    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    void setNextAnswer(bool yes) { m_answers.append(yes); }
    void setNextAnswer(TAnswer answer) { m_questionAnswers.append(answer); }
    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const;
    QString last() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
    QList<bool> m_answers;
    QList<TAnswer> m_questionAnswers;
    TMessageHandler m_previous;
    TQuestionHandler m_previousQuestion;
};
