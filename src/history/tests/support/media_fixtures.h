#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Small movie and audio files made by the real ffmpeg for the thumbnail and playback tests.
namespace MediaFixtures {

inline bool runFfmpeg(const QStringList& args) {
  QProcess p;
  p.setProgram(QStringLiteral("/usr/bin/ffmpeg"));
  p.setArguments(QStringList{"-v", "error", "-y", "-nostdin"} + args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(2000);
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A 10-frames-per-second movie whose frame n is grey at luma 20·n (frame numbers burnt in as
// brightness), `seconds` long. Extra arguments go before the output (metadata, codec options).
inline bool writeNumberedMovie(const QString& path, double seconds, const QStringList& extra = {},
                               const QString& size = QStringLiteral("320x240")) {
  return runFfmpeg(QStringList{"-f", "lavfi", "-i",
                               QStringLiteral("color=c=black:s=%1:r=10:d=%2,format=yuv420p,geq=lum='min(N*20,235)':cb=128:cr=128")
                                   .arg(size)
                                   .arg(seconds)} +
                   QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p"} + extra + QStringList{path});
}

// The same movie stored sideways: a display matrix of a quarter turn, as phones write.
inline bool writeTurnedMovie(const QString& path, double seconds) {
  const QString plain = path + QStringLiteral(".plain.mp4");
  return writeNumberedMovie(plain, seconds) &&
         runFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", path});
}

inline bool writeToneAudio(const QString& path, double seconds) {
  return runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:a", "aac",
                    path});
}

}  // namespace MediaFixtures
