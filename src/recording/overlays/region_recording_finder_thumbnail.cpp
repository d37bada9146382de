#include "recording/overlays/region_recording_finder_thumbnail.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/video_frame_grabber.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <algorithm>

namespace RegionRecordingFinderThumbnail {

namespace {
SerialQueue& thumbnailQueue() {
  static SerialQueue* queue = [] {
    // A thumbnail still being written as the process ends would be inside Qt's image plugins
    // while exit tears them down: the application waits for it before it goes.
    qAddPostRoutine([] { thumbnailQueue().waitForIdle(); });
    return new SerialQueue(QStringLiteral("com.quillora.region.finder.thumbnail"));
  }();
  return *queue;
}
}  // namespace

QString thumbnailPath(const QUrl& url) {
  const QByteArray uri = QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absoluteFilePath()).toEncoded();
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/large/") +
         hash + QStringLiteral(".png");
}

QList<double> frameTimes(double fps) {
  // One frame in: past a first frame that may still be black, at most half a second.
  return {std::min(0.5, 1.0 / std::max(fps, 1.0)), 0.05, 0.0};
}

bool applyIconNow(const QUrl& url, double fps) {
  const QString path = url.toLocalFile();
  const QString name = QFileInfo(path).fileName();
  const auto frame = VideoFrameGrabber::frame(path, frameTimes(fps), QSize(256, 256));
  if (!frame) {
    qlog(QStringLiteral("⚠️ RegionRecordingFinderThumbnail: no frame for ") + name);
    return false;
  }
  QImage image(reinterpret_cast<const uchar*>(frame->pixels.constData()), frame->size.width(), frame->size.height(),
               frame->size.width() * 4, QImage::Format_RGB32);
  image = image.copy();
  const QFileInfo info(path);
  image.setText(QStringLiteral("Thumb::URI"),
                QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded()));
  image.setText(QStringLiteral("Thumb::MTime"), QString::number(info.lastModified().toSecsSinceEpoch()));
  image.setText(QStringLiteral("Thumb::Size"), QString::number(info.size()));
  image.setText(QStringLiteral("Software"), QStringLiteral("Quillora"));
  const QString target = thumbnailPath(url);
  // The thumbnail folders are private to the user, as the freedesktop thumbnail cache requires.
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile::setPermissions(QFileInfo(target).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || !AtomicFile::write(target, png)) {
    qlog(QStringLiteral("⚠️ RegionRecordingFinderThumbnail: NSWorkspace.setIcon failed for ") + name);
    return false;
  }
  return true;
}

void applyIcon(const QUrl& url, double fps) {
  thumbnailQueue().async([url, fps] { applyIconNow(url, fps); });
}

}  // namespace RegionRecordingFinderThumbnail
