/*
 * Builds file trees and times work on them with a monotonic clock; the time a caller measures
 * around RunFindSort comes back as the divisor of PrintAgainstFind's ratio.
 */
#include "benchtree.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace benchtree {

bool MakeFiles(const QString& folder, int count, const std::function<QString(int)>& name,
               QList<QByteArray>* paths) {
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QLatin1Char('/') + name(i);
        QFile file(path);
        // A failure here leaves the earlier files on disk and their paths in the list.
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (paths)
            paths->append(QFile::encodeName(path));
    }
    return true;
}

double MedianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setUp();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper middle: 4 runs give the third smallest time, as 5 do.
    // It needs at least one run, or there is no element to read.
    return times[times.size() / 2];
}

double MedianMs(int runs, const std::function<void()>& work) {
    return MedianMs(
        runs, [] {}, work);
}

void RunFindSort(const QString& root) {
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    // The second bash fills $0 and root arrives as $1, so spaces or quotes in the path are never
    // parsed as shell text.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("find \"$1\" -name '*.mp3' | sort"),
                 QStringLiteral("bash"), root});
    shell.waitForFinished(-1);
}

void PrintFind(int width, double findMs) {
    std::printf("%-*s %10.1f ms\n", width, "find DIR -name '*.mp3' | sort", findMs);
}

void PrintAgainstFind(int width, const char* label, double ms, double findMs) {
    std::printf("%-*s %10.1f ms   %.2fx find\n", width, label, ms, ms / findMs);
}

} // namespace benchtree
