#include "web/capture/fullpage/web_capture_image_save.h"

#include "capture/screenshot/screenshot_manager.h"
#include "platform/capture/png_encoder.h"
#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"

#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kMaxFileNameBytes = 255;

SerialQueue& webCaptureSaveQueue() {
  // Lives as long as the process: a save queued at exit still finishes.
  static SerialQueue* queue = new SerialQueue(QStringLiteral("web.capture.save"));
  return *queue;
}

QString composedFileName(const QString& label, const QString& date) {
  return QStringLiteral("Web Capture ") + label + QLatin1Char(' ') + date + QStringLiteral(".png");
}

// A capture being written is a hidden sibling (".Web Capture … .<UUID>.png") until it is
// published under its name; one that a killed process left behind goes before the first save
// into its folder.
void sweepAbandonedStagingFiles(const QString& folder) {
  static QMutex mutex;
  static QSet<QString> swept;
  {
    QMutexLocker lock(&mutex);
    if (swept.contains(folder)) return;
    swept.insert(folder);
  }
  static const QRegularExpression staged(QStringLiteral(
      "^\\.Web Capture .*\\.[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.png$"));
  QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  while (entries.hasNext()) {
    const QFileInfo entry(entries.next());
    if (staged.match(entry.fileName()).hasMatch()) QFile::remove(entry.absoluteFilePath());
  }
}

// The label less its last user-perceived character.
QString withoutLastCharacter(const QString& label) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
  finder.toEnd();
  const qsizetype previous = finder.toPreviousBoundary();
  return label.left(previous > 0 ? previous : 0);
}

}  // namespace

QString WebCaptureSaveError::description() const {
  switch (m_kind) {
    case Kind::writeFailed: return QStringLiteral("Could not save the Web Capture: ") + m_message;
    case Kind::directoryUnavailable: return QStringLiteral("The Web Capture save folder is not available.");
    case Kind::pngEncodeFailed: return QStringLiteral("Could not encode the capture as PNG.");
  }
  return {};
}

namespace WebCaptureImageSave {

QString webCaptureFileLabel(const std::optional<QUrl>& pageURL) {
  const QString fallback = QStringLiteral("page");
  if (!pageURL) return fallback;
  const QString host = pageURL->host();
  if (!host.isEmpty()) return host;
  const QString path = pageURL->path(QUrl::FullyDecoded);
  if (path.isEmpty() || path == QLatin1String("/")) return fallback;
  qsizetype first = 0;
  qsizetype last = path.size();
  while (first < last && path.at(first) == QLatin1Char('/')) ++first;
  while (last > first && path.at(last - 1) == QLatin1Char('/')) --last;
  const QString trimmed = path.mid(first, last - first);
  if (trimmed.isEmpty()) return fallback;
  return QString(trimmed).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString webCaptureFileName(const std::optional<QUrl>& pageURL, const QDateTime& now) {
  const QString date = now.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
  // Only the label gives way: the name keeps its date and ".png" and fits a file name's 255 bytes.
  QString label = ScreenshotManager::sanitizedScreenshotFileName(webCaptureFileLabel(pageURL));
  while (!label.isEmpty() && composedFileName(label, date).toUtf8().size() > kMaxFileNameBytes) {
    label = withoutLastCharacter(label);
  }
  return ScreenshotManager::sanitizedScreenshotFileName(composedFileName(label, date));
}

std::optional<WebCaptureSaveError> ensureWebCaptureSaveDirectory(const QString& folder) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
  if (error) return WebCaptureSaveError::writeFailed(QString::fromLocal8Bit(error.message().c_str()));
  const QFileInfo info(folder);
  if (!info.exists() || !info.isDir()) return WebCaptureSaveError::directoryUnavailable();
  return std::nullopt;
}

int pixelsPerMetre(double scale) { return int(std::round(scale * 72 / 0.0254)); }

double imageScale(const QImage& image) {
  const double ratio = image.devicePixelRatio();
  if (!image.isNull() && std::isfinite(ratio) && ratio > 0 && image.width() / ratio > 0) return ratio;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 2.0;
}

namespace {

// The same pixels under a header of their own: the capture still holds the image, and a shared
// image given a new density would first be copied whole (a hundred megabytes for a long page).
// Only read from here on.
QImage sharedPixels(const QImage& image) {
  if (image.isNull() || image.depth() != 32) return image;
  auto* holder = new QImage(image);
  QImage header(const_cast<uchar*>(holder->constBits()), holder->width(), holder->height(), holder->bytesPerLine(),
                holder->format(), [](void* held) { delete static_cast<QImage*>(held); }, holder);
  if (header.isNull()) {
    delete holder;
    return image;
  }
  header.setDevicePixelRatio(image.devicePixelRatio());
  header.setColorSpace(image.colorSpace());
  return header;
}

}  // namespace

WebCaptureSaveOutcome saveWebCaptureImageNow(const QImage& image, const std::optional<QUrl>& pageURL,
                                             const QString& folder, const QDateTime& now, double scale) {
  if (image.isNull()) return WebCaptureSaveError::pngEncodeFailed();
  if (const auto problem = ensureWebCaptureSaveDirectory(folder)) return *problem;
  QImage bitmap = sharedPixels(image);
  const int density = pixelsPerMetre(scale);
  bitmap.setDotsPerMeterX(density);
  bitmap.setDotsPerMeterY(density);
  sweepAbandonedStagingFiles(folder);
  const QString destination = QDir(folder).filePath(webCaptureFileName(pageURL, now));
  // Written whole into a hidden sibling, then published under the first free name: a full disk,
  // a folder that goes or a killed process never leaves a partial PNG under the user's name.
  const QString staged = NoClobberFile::stagingPath(destination);
  QString reason;
  const bool written = NoClobberFile::createExclusive(
      staged, [&bitmap](int fd, QString* error) { return PngEncoder::writeTo(fd, bitmap, PngEncoder::Compression::fast, error); },
      &reason);
  if (!written) {
    QFile::remove(staged);
    return WebCaptureSaveError::writeFailed(reason.isEmpty() ? QStringLiteral("the file could not be written") : reason);
  }
  const QString published = NoClobberFile::publish(staged, destination, &reason);
  if (published.isEmpty()) {
    QFile::remove(staged);
    return WebCaptureSaveError::writeFailed(reason.isEmpty() ? QStringLiteral("the file could not be named") : reason);
  }
  return published;
}

void saveWebCaptureImage(const QImage& image, const std::optional<QUrl>& pageURL, AppSettings& settings,
                         Scheduler& scheduler, std::function<void(const WebCaptureSaveOutcome&)> completion) {
  const double scale = imageScale(image);
  QString folder = RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(settings.defaults());
  if (settings.saveInAppBrowserCapturesInFolder()) folder = QDir(folder).filePath(QStringLiteral("Quillora Web Capture"));
  const QDateTime now = scheduler.now().toLocalTime();
  Scheduler* back = &scheduler;
  webCaptureSaveQueue().async([image, pageURL, folder, now, scale, back, completion = std::move(completion)] {
    // A quit waits for a save whose encoding and writing advance (a long page's PNG can take
    // longer than its bound for stills).
    const PendingSaves::WorkingHere working;
    const WebCaptureSaveOutcome outcome = saveWebCaptureImageNow(image, pageURL, folder, now, scale);
    if (const auto* error = std::get_if<WebCaptureSaveError>(&outcome)) {
      qlog(QStringLiteral("Quillora WebCapture: save failed error=") + error->description());
    }
    back->async([completion, outcome] {
      if (completion) completion(outcome);
    });
  });
}

}  // namespace WebCaptureImageSave
