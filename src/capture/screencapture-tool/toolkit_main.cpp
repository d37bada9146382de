// quillora-screencapture-gui: the toolkit half of quillora-screencapture, which replaces itself
// with this executable for the interactive selection, windows, displays, TIFF files and screens
// its direct path does not read. Same command line, same exit status.
//
// Exit status: 0 when the file was written and also when the user cancelled the selection (then
// no file exists); 1 on a usage error or when nothing could be captured or written; 3, 4 and 5
// when the desktop refused, cancelled or has no service for the still the selection is drawn
// over, 6 and 7 when it did not answer or gave no picture in time (ScreenshotToolStatus).

#include "capture/screencapture-tool/screen_snapshot.h"
#include "capture/screenshot/desktop_capture_notice.h"
#include "capture/screencapture-tool/screencapture_options.h"
#include "capture/screencapture-tool/recording_keys.h"
#include "capture/screencapture-tool/selection_overlay_window.h"
#include "platform/capture/png_encoder.h"
#include "platform/capture/x11_window_locator.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/no_clobber_file.h"

#include <QApplication>
#include <QFile>
#include <QBuffer>
#include <QImageWriter>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {

int failWith(const QString& message) {
  std::fprintf(stderr, "quillora-screencapture: %s\n", message.toLocal8Bit().constData());
  return 1;
}

// No still to select on: the desktop's own answer gets a status of its own, for the service to
// tell the user why.
int failedSnapshot(const StillFailure& failure) {
  failWith(failure.message.isEmpty() ? QStringLiteral("could not read the screen") : failure.message);
  switch (failure.kind) {
    case StillFailure::Kind::refused: return ScreenshotToolStatus::desktopRefused;
    case StillFailure::Kind::cancelled: return ScreenshotToolStatus::desktopCancelled;
    case StillFailure::Kind::noService: return ScreenshotToolStatus::noScreenshotService;
    case StillFailure::Kind::unanswered: return ScreenshotToolStatus::desktopDidNotAnswer;
    case StillFailure::Kind::timedOut: return ScreenshotToolStatus::noPictureInTime;
    default: return 1;
  }
}

// Displays are numbered from 1 with the primary display first, the rest in the server's order.
std::optional<QRect> displayGeometry(int number) {
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  if (number < 1 || number > screens.size()) return std::nullopt;
  return screens[number - 1]->geometry();
}

std::optional<QRect> interactiveSelection(const ScreenSnapshot& snapshot, QApplication& app) {
  SelectionSession session(snapshot, X11WindowLocator::visibleWindows());
  SelectionResult result;
  QObject::connect(&session, &SelectionSession::finished, &app, [&](const SelectionResult& r) {
    result = r;
    app.quit();
  });
  session.setRecordingKeys(RecordingKeys::fromSettings());
  session.start();
  app.exec();
  if (result.handOn) {
    // The overlays gone and the keyboard given back before the application acts (its stop may
    // show a window, and its own grabs must fire again).
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>()) xcb_flush(x11->connection());
    QString error;
    if (!RecordingKeys::handOn(*result.handOn, &error))
      failWith(QStringLiteral("could not hand %1 to Quillora: %2").arg(result.handOn->action, error));
  }
  if (result.kind == SelectionResult::Kind::cancelled) return std::nullopt;
  return result.area;
}

// Never replaces a file: the caller names a fresh one (a private staging name) and removes it
// itself before a retry. A failed write leaves nothing behind.
int writeImage(const QImage& image, const ScreencaptureOptions& options) {
  QString error;
  const QString outputPath = QFile::decodeName(options.outputPath.c_str());
  if (options.format == "png" && PngEncoder::handles(image)) {
    const bool written = NoClobberFile::createExclusive(
        outputPath,
        [&](int fd, QString* problem) { return PngEncoder::writeTo(fd, image, PngEncoder::Compression::fast, problem); },
        &error);
    if (!written) return failWith(QStringLiteral("could not write %1: %2").arg(outputPath, error));
    return 0;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, options.format.c_str());
  if (!writer.write(image)) return failWith(QStringLiteral("could not encode: %1").arg(writer.errorString()));
  if (!AtomicFile::createExclusive(outputPath, bytes, &error))
    return failWith(QStringLiteral("could not write %1: %2").arg(outputPath, error));
  return 0;
}

// A rectangle or the whole desktop as TIFF, or on a screen the front end's direct path does not
// read: one GetImage of just that area on a connection of our own, then the file.
int captureAreaDirectly(const ScreencaptureOptions& options) {
  XcbStillCapture capture;
  if (!capture.isConnected()) return failWith(QStringLiteral("could not read the screen"));
  const auto& r = options.rectangle;
  const QRect area = options.mode == ScreencaptureOptions::Mode::rectangle ? QRect(r.x, r.y, r.width, r.height)
                                                                           : QRect(0, 0, 1 << 16, 1 << 16);
  QString error;
  const QImage image = capture.grabScreenRect(area, false, {}, &error);
  if (image.isNull()) return failWith(error.isEmpty() ? QStringLiteral("could not read the screen") : error);
  return writeImage(image, options);
}

}  // namespace

int main(int argc, char** argv) {
  // A selection left open by a parent that died would hold the keyboard and cover the screen:
  // the kernel ends us when our parent goes away (also when started directly, not through the
  // front end).
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  const auto options = ScreencaptureOptions::fromCommandLine(argc, argv);
  if (!options) return 1;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return failWith(QStringLiteral("no X display"));
  if (options->mode == ScreencaptureOptions::Mode::rectangle || options->mode == ScreencaptureOptions::Mode::wholeDesktop)
    return captureAreaDirectly(*options);
  // Root pixels and widget coordinates must agree for the selection to be exact.
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");

  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  StillFailure failure;
  const auto snapshot = ScreenSnapshot::grab(&failure);
  if (!snapshot) return failedSnapshot(failure);

  QRect area = snapshot->bounds();
  switch (options->mode) {
    case ScreencaptureOptions::Mode::wholeDesktop:
      break;
    case ScreencaptureOptions::Mode::display: {
      const auto geometry = displayGeometry(options->display);
      if (!geometry) return failWith(QStringLiteral("no display %1").arg(options->display));
      area = *geometry;
      break;
    }
    case ScreencaptureOptions::Mode::rectangle:
      area = QRect(options->rectangle.x, options->rectangle.y, options->rectangle.width, options->rectangle.height);
      break;
    case ScreencaptureOptions::Mode::window: {
      const auto window = X11WindowLocator::window(options->windowId);
      if (!window) return failWith(QStringLiteral("window %1 is not on screen").arg(options->windowId));
      area = window->frame;
      break;
    }
    case ScreencaptureOptions::Mode::interactive: {
      const auto chosen = interactiveSelection(*snapshot, app);
      if (!chosen) return 0;  // cancelled: no file, as callers expect
      area = *chosen;
      break;
    }
  }

  const QImage image = snapshot->crop(area);
  if (image.isNull()) return failWith(QStringLiteral("the area lies outside the screen"));
  return writeImage(image, *options);
}
