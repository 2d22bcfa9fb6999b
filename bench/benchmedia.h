#pragma once
// What several benchmarks share: the 1080p test movie, ffmpeg runs, timing and medians.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Milliseconds fn takes.
double TimeMs(const std::function<void()> &fn);
// The middle value (the upper one of an even count); v must not be empty.
double Median(std::vector<double> v);
// Runs ffmpeg quietly with these arguments; false (and a line on stderr) on failure.
bool RunFfmpeg(const QStringList &args);
// 120 s of 1920x1080 at 30 fps, H.264 with a keyframe every 240 frames, and sound; made
// once in folder. Empty when ffmpeg failed.
QString MakeMovie(const QString &folder);
// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool WaitUntil(const std::function<bool()> &pred, int timeoutMs);
// Mean absolute difference per channel (0..255); 255 when the sizes differ.
double MeanDifference(const QImage &a, const QImage &b);
