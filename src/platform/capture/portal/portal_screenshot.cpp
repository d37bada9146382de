#include "platform/capture/portal/portal_screenshot.h"

#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace PortalScreenshot {

namespace {
// Above what any desktop of a few 8K displays gives: a bigger answer is not a screenshot.
constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;
constexpr int kMaxSide = 1 << 15;
}  // namespace

QImage readAnswer(const QString& uri, QString* error) {
  const QUrl url(uri);
  if (!url.isLocalFile()) {
    *error = QStringLiteral("the desktop's screenshot is not a local file (%1)").arg(uri);
    return {};
  }
  const QFileInfo info(url.toLocalFile());
  if (!info.isFile() || info.size() <= 0 || info.size() > kMaxFileBytes) {
    *error = QStringLiteral("the desktop's screenshot file cannot be read (%1)").arg(info.filePath());
    return {};
  }
  QImageReader reader(info.filePath());
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) {
    *error = QStringLiteral("the desktop's screenshot is not a picture we can read (%1)").arg(info.filePath());
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) {
    *error = reader.errorString();
    return {};
  }
  // One layout for everything that cuts and encodes it.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return image;
}

Result take(int timeoutMs) {
  Result result;
  result.answer = PortalRequest::call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                                      {QString()},
                                      {{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}},
                                      timeoutMs);
  if (!result.answer.ok()) return result;
  result.uri = result.answer.results.value(QStringLiteral("uri")).toString();
  QString error;
  result.image = readAnswer(result.uri, &error);
  if (result.image.isNull()) {
    result.answer.outcome = PortalRequest::Answer::Outcome::failed;
    result.answer.error = error;
  }
  return result;
}

}  // namespace PortalScreenshot
