#pragma once

#include "history/capture_history_item.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <optional>

// What a thumbnail tile shows for a kind while it has no image, and how its file is read.
struct RecentCaptureThumbnailStyle {
  QString placeholderSystemImage;  // "photo", "film", "globe"
  bool isScreenshotLike = true;    // a still image; else a movie
  QString previewHelp;             // the row thumbnail's hover help

  static RecentCaptureThumbnailStyle forKind(CaptureHistoryItem::Kind kind);
};

namespace RecentCaptureThumbnails {
// The side of a thumbnail in pixels: twice the 52-point tile.
constexpr int kSide = 104;
// The whole picture scaled to cover the square, keeping its proportions, and cut to its middle.
QImage makeImageThumbnail(const QImage& image);
// The first frame at or after 0.5 s, else 0.05 s, else 0, fitted inside the square and turned
// upright. None for a file without a decodable frame (an audio-only recording).
std::optional<QImage> makeVideoThumbnail(const QString& path);
// The thumbnail of a file by either path; none when it cannot be made.
std::optional<QImage> makeThumbnail(const QString& path, bool isScreenshotLike);
}  // namespace RecentCaptureThumbnails

// Makes the thumbnails of the rows on screen, two at a time on low-priority threads, and keeps
// the latest 512 by row id. A job whose row has left the screen before it starts is skipped (and
// made again when the row returns); a result for a request that was since replaced is dropped.
// Files that yield no thumbnail are remembered as such, without a message. Main thread.
class RecentCaptureThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCapacity = 512;

  explicit RecentCaptureThumbnailLoader(QObject* parent = nullptr);
  ~RecentCaptureThumbnailLoader() override;
  static RecentCaptureThumbnailLoader& shared();

  enum class State { none, loading, ready, failed };
  State state(const QString& id) const;
  // The finished thumbnail; null while none is known.
  QImage image(const QString& id) const;

  // Starts a job unless the id has a result or a running job; marks the id on screen.
  void request(const QString& id, const QString& path, bool isScreenshotLike);
  // The rows on screen now: queued jobs of the others are skipped.
  void setOnScreen(const QSet<QString>& ids);
  // Forgets the id's result (its file changed); a running job's result will be dropped.
  void invalidate(const QString& id);
  void clear();
  // Waits for the running jobs (tests, shutdown); bounded.
  bool waitForIdle(int timeoutMs);

 signals:
  void thumbnailReady(const QString& id);

 private:
  struct Entry {
    State state = State::none;
    QImage image;
    quint64 generation = 0;
  };
  void finish(const QString& id, quint64 generation, std::optional<QImage> result, bool skipped);
  void touch(const QString& id);
  void evict();

  QThreadPool m_pool;
  QHash<QString, Entry> m_entries;
  QList<QString> m_recency;  // least recently used first
  quint64 m_nextGeneration = 0;
  mutable QMutex m_onScreenMutex;
  QSet<QString> m_onScreen;  // read by the jobs
};
