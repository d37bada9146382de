#pragma once

#include <QColor>
#include <QMetaType>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

// Data-driven crop tests pass optional ratios; declared once for every file of the batch.
Q_DECLARE_METATYPE(std::optional<double>)

// Small helpers the markup tests share: blank and noise canvases and pixel probes.
namespace MarkupTestSupport {

inline QImage blankCanvas(int width = 200, int height = 200) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Opaque random pixels: no mosaic, blur or drawn mark can coincide with it by chance.
inline QImage noiseImage(int width, int height, quint32 seed = 7) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  QRandomGenerator random(seed);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = random.generate() | 0xff000000u;
  }
  return image;
}

inline QImage paint(const std::function<void(QPainter&)>& draw, int width = 200, int height = 200) {
  QImage image = blankCanvas(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return image;
}

inline int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

inline int countPixels(const QImage& image, const std::function<bool(QRgb)>& predicate) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (predicate(image.pixel(x, y))) ++count;
  return count;
}

// What tesseract reads in the picture, letters and digits only.
inline QString ocrText(const QImage& image) {
  QTemporaryDir folder;
  const QString path = folder.filePath("page.png");
  if (!image.save(path, "PNG")) return QStringLiteral("(not saved)");
  QProcess tesseract;
  // One thread: its OpenMP threads spin while they wait for each other, and beside a busy
  // machine's other work one small page took 17 s that way against 0.3 s on one thread.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
  tesseract.setProcessEnvironment(environment);
  tesseract.setStandardInputFile(QProcess::nullDevice());
  tesseract.start(QStringLiteral("/usr/bin/tesseract"), {path, QStringLiteral("stdout")});
  if (!tesseract.waitForFinished(60000) || tesseract.exitCode() != 0) return QStringLiteral("(tesseract failed)");
  QString text = QString::fromUtf8(tesseract.readAllStandardOutput());
  text.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
  return text;
}

}  // namespace MarkupTestSupport

// Root ignores folder permissions. For the life of this object the calling thread checks file
// access as "nobody" instead (the file-system user id is per thread and drops the override
// capabilities), so a read-only folder is read-only for the writer under test as well.
class UnprivilegedFileAccess {
 public:
  UnprivilegedFileAccess() : m_wasRoot(::geteuid() == 0) {
    if (m_wasRoot) ::setfsuid(65534);
  }
  ~UnprivilegedFileAccess() {
    if (m_wasRoot) ::setfsuid(0);
  }

 private:
  bool m_wasRoot;
};

// A disk that is full, for every thread of the process and for root too: no file may grow past
// `bytes` while this object lives (a write beyond fails with EFBIG instead of ending the process).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_previousHandler);
  }

 private:
  rlimit m_saved{};
  void (*m_previousHandler)(int) = SIG_DFL;
};
