#pragma once
// Media shared by benchmark programs: the 1080p test movie, ffmpeg runs, picture
// comparison, and waiting on the event loop.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class TMPVPlayer;

// Runs ffmpeg quietly with these arguments; false (and a line on stderr) on failure.
bool RunFfmpeg(const QStringList &args);
// 120 s of 1920x1080 at 30 fps, H.264 with a keyframe every 240 frames, and sound; made
// once in folder. Empty when ffmpeg failed.
QString MakeMovie(const QString &folder);
// The movie for a benchmark program: made once in the folder given as argument
// folderArg, else in bench-media beside the program. Empty when ffmpeg failed.
QString BenchMovie(int argc, char **argv, int folderArg);
// Opens movie paused in a player of its own with the video output vo and no sound, and
// waits until its video is known; false (and a line on stderr) when it does not load.
bool OpenPaused(TMPVPlayer &mpv, const QString &movie, const QString &vo);
// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool WaitUntil(const std::function<bool()> &pred, int timeoutMs);
// Mean absolute difference per channel (0..255); 255 when the sizes differ.
double MeanDifference(const QImage &a, const QImage &b);
