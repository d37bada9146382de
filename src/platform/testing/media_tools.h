#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The outside tools media tests read their results with, run with an explicit path and a
// bounded wait.
namespace MediaTools {

// `ffprobe -show_format -show_streams` of `path` as JSON; empty when the probe fails.
QJsonObject ffprobe(const QString& path);

// Runs `pactl args`; true on exit status 0. `out` receives the trimmed standard output.
bool pactl(const QStringList& args, QString* out = nullptr);

}  // namespace MediaTools
