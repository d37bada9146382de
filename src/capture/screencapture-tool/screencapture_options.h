#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of quillora-screencapture:
//   quillora-screencapture [-i] [-x] [-t png|tiff] [-l <window id>] [-R x,y,w,h] [-D <display>] <path>
// -i lets the user drag a region or click a window; -l takes one window, -R one rectangle of the
// virtual desktop and -D one display (counted from 1); with none of them the whole desktop is
// taken. -x (no sounds) is accepted for compatibility: the tool never plays a sound.
struct ScreencaptureOptions {
  enum class Mode { wholeDesktop, interactive, window, rectangle, display };
  Mode mode = Mode::wholeDesktop;
  QString format = QStringLiteral("png");  // "png" or "tiff"
  QString outputPath;
  quint32 windowId = 0;
  QRect rectangle;
  int display = 0;  // 1-based; 0 = none chosen
  bool silent = false;

  // Parses the arguments after the program name. On a usage error returns nothing and says why.
  static std::optional<ScreencaptureOptions> parse(const QStringList& arguments, QString* error);
  static QString usage();
};
