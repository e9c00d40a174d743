#pragma once

#include <QString>
#include <ostream>

// Readable failure output for QString values in EXPECT_EQ.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
