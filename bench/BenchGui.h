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
