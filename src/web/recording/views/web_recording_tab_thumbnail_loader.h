#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

// Small pictures of a window's tabs for the audio-tab sheet: at most three taken at once, one per
// turn of the event loop, each at most 360 pixels wide and never enlarged, kept by tab while the
// loader lives. A reset starts a new generation: pictures still under way are dropped when they
// arrive. Interface thread only.
class WebRecordingTabThumbnailLoader final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxInFlight = 3;
  static constexpr int kMaxWidth = 360;

  struct PendingRequest {
    QUuid tabID;
    QPointer<QWidget> webView;
  };

  explicit WebRecordingTabThumbnailLoader(QObject* parent = nullptr);

  std::optional<QImage> thumbnail(const QUuid& tabID) const;
  bool isLoading(const QUuid& tabID) const;
  void requestThumbnail(const QUuid& tabID, QWidget* webView);
  void reset();
  // A new generation with an empty queue and nothing in flight; finished pictures stay.
  void beginGeneration();

  const QHash<QUuid, QImage>& thumbnails() const { return m_thumbnails; }
  const QList<PendingRequest>& pendingQueue() const { return m_pendingQueue; }
  const QSet<QUuid>& inFlightTabIDs() const { return m_inFlight; }
  int generation() const { return m_generation; }

  // One picture of the view's visible area: none when it is 1 pixel or less either way.
  static std::optional<QImage> captureSnapshot(QWidget* webView);
  // Replaces how pictures are taken (tests).
  std::function<std::optional<QImage>(QWidget*)> snapshotter;

 signals:
  void thumbnailsChanged();

 private:
  struct Task {
    QUuid tabID;
    QPointer<QWidget> webView;
    int generation = 0;
  };
  void pumpQueue();
  void scheduleNextCapture();
  void completeRequest(const QUuid& tabID, const std::optional<QImage>& image, int generation);

  QHash<QUuid, QImage> m_thumbnails;
  QList<PendingRequest> m_pendingQueue;
  QSet<QUuid> m_inFlight;
  QList<Task> m_tasks;
  bool m_captureScheduled = false;
  int m_generation = 0;
};
