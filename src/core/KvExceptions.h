#pragma once

#include <QString>
#include <stdexcept>

// Ends the current command without a further message; the command runner swallows it.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// An ordinary failure carrying a user-readable (Indonesian) text.
class EKvError : public std::runtime_error {
public:
    explicit EKvError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A text that cannot be converted to a date, number etc. (invalid date, bad number).
class EConvertError : public EKvError {
public:
    using EKvError::EKvError;
};

// An error reported by the database server or the client library, with its error number.
// errorCode 0 marks an error of the data layer itself (no server number).
class EDatabaseError : public EKvError {
public:
    EDatabaseError(int errorCode, const QString& message, const QString& sql = QString())
        : EKvError(message), m_errorCode(errorCode), m_sql(sql) {}
    int errorCode() const { return m_errorCode; }
    // The statement that failed, when known.
    const QString& sql() const { return m_sql; }

private:
    int m_errorCode;
    QString m_sql;
};
