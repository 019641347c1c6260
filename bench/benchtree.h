// What the benchmarks share: trees of empty MP3 files, the median of timed runs, the
// `find | sort` listing they are measured against, and their figure lines.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace benchtree {

// Creates FOLDER (and its parents) holding COUNT empty files named name(i); appends each
// file's path to PATHS when given. False when a folder or a file cannot be created.
bool MakeFiles(const QString& folder, int count, const std::function<QString(int)>& name,
               QList<QByteArray>* paths = nullptr);

// The median, in milliseconds, of RUNS runs of WORK, each after an untimed SETUP.
double MedianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work);
double MedianMs(int runs, const std::function<void()>& work);

// Runs `find ROOT -name '*.mp3' | sort`, its output discarded.
void RunFindSort(const QString& root);

// "find DIR -name '*.mp3' | sort   N ms", then LABEL's figure beside its ratio to find's;
// WIDTH is the labels' column.
void PrintFind(int width, double findMs);
void PrintAgainstFind(int width, const char* label, double ms, double findMs);

} // namespace benchtree
