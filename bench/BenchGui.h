#pragma once

// The start of a benchmark program that shows screens: Google Benchmark's arguments, the
// offscreen platform unless another is chosen, and the shops' locale and date names, since
// display texts depend on them and runs must compare.
#include "KvFunctions.h"

#include <QApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <functional>

inline int RunGuiBenchmarkProgram(int argc, char** argv, const std::function<int()>& run) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    SetIndonesianDateNames();
    return run();
}

// A screen benchmark whose list did not show the rows it should is no measurement.
inline bool BenchCheckRows(benchmark::State& state, int rows, int expected) {
    if (rows == expected)
        return true;
    state.SkipWithError(
        QStringLiteral("%1 rows shown instead of %2").arg(rows).arg(expected).toStdString().c_str());
    return false;
}
