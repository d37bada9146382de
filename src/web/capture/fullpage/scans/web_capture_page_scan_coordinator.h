#pragma once

#include "platform/foundation/pending_saves.h"
#include "web/capture/fullpage/scans/web_capture_scan_records.h"
#include "web/capture/fullpage/web_capture_image_save.h"
#include "web/capture/fullpage/web_capture_step.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class Scheduler;
class UserDefaults;
class WebCaptureEngine;
class WebCaptureScanCaptureService;
class WebCaptureScanLog;

// One scan's preview, for the side panel and its enlarged view. Its id stays the same for the
// same scan number while a series refreshes its previews, so a view can follow it.
struct WebCaptureScanPreview {
  QUuid id;
  int scanNumber = 0;
  QImage image;
  bool operator==(const WebCaptureScanPreview& other) const {
    return id == other.id && scanNumber == other.scanNumber && image.cacheKey() == other.image.cacheKey();
  }
};

// Scans the page of a capture-browser tab three to six times, until two scans in a row agree,
// shows the progress and the result, hands the series to the scan log and, when asked (or with
// automatic capture on), captures the page once more at its stabilised size for the owner's
// save handler. One per capture window, owned by its view model, which calls it whenever its
// tabs, the loaded page or the settings change. At most one series runs, for whichever tab;
// each tab keeps what it showed. Interface thread only.
class WebCapturePageScanCoordinator final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
  Q_PROPERTY(bool isSavingFinal READ isSavingFinal NOTIFY isSavingFinalChanged)
  Q_PROPERTY(bool validationFinished READ validationFinished NOTIFY validationFinishedChanged)
  Q_PROPERTY(QStringList renderingProblems READ renderingProblems NOTIFY renderingProblemsChanged)
 public:
  // Writes the owner's file and completes once, with nothing or the save's error.
  using SaveCompletion = std::function<void(const std::optional<WebCaptureSaveError>& error)>;
  using SaveFinalImageHandler =
      std::function<void(const QImage& image, const std::optional<QUrl>& pageURL, SaveCompletion completion)>;

  // Automatic capture is read from `defaults` at every decision; end times come from `scheduler`.
  WebCapturePageScanCoordinator(WebCaptureScanLog& log, const UserDefaults& defaults, Scheduler& scheduler,
                                QObject* parent = nullptr);
  WebCapturePageScanCoordinator(WebCaptureScanLog& log, const UserDefaults& defaults, QObject* parent = nullptr);
  ~WebCapturePageScanCoordinator() override;

  QList<WebCaptureScanPreview> previews() const { return m_previews; }
  bool isScanning() const { return m_isScanning; }
  bool isSavingFinal() const { return m_isSavingFinal; }
  bool validationFinished() const { return m_validationFinished; }
  std::optional<bool> scansMatch() const { return m_scansMatch; }
  std::optional<QString> statusText() const { return m_statusText; }
  QStringList renderingProblems() const { return m_renderingProblems; }
  std::optional<WebCaptureScanPreview> expandedPreview() const { return m_expandedPreview; }
  void setExpandedPreview(const std::optional<WebCaptureScanPreview>& preview);

  // Of the shown tab's last series.
  double originalScrollY() const { return m_originalScrollY; }
  double stabilizedPageWidth() const { return m_stabilizedPageWidth; }
  double stabilizedPageHeight() const { return m_stabilizedPageHeight; }

  SaveFinalImageHandler onSaveFinalImage;

  // Makes the tab the shown one and starts, shows or drops its scans.
  void startScans(const std::optional<QUuid>& tabID, const std::optional<QUrl>& pageURL, bool isDocumentReady,
                  bool isLoading, WebCaptureScanCaptureService& service);
  void startScans(const std::optional<QUuid>& tabID, const std::optional<QUrl>& pageURL, bool isDocumentReady,
                  bool isLoading, WebCaptureEngine& engine);
  // Marks the page's series to end in a save, then starts it; a running series of the page is
  // not restarted and ends in the save.
  void startScansThenSave(const QUuid& tabID, const QUrl& pageURL, WebCaptureScanCaptureService& service);
  void startScansThenSave(const QUuid& tabID, const QUrl& pageURL, WebCaptureEngine& engine);
  bool canSaveFinalImage() const;
  // The owner's own capture of a validated page (the next "Capture Full Page", at the series'
  // stabilised size): the panel follows it, so that it never shows an earlier save's outcome as
  // this one's. Finished with the capture's or the save's error, or nothing once it was saved.
  void directCaptureStarted(const QUuid& tabID);
  void directCaptureFinished(const QUuid& tabID, const std::optional<QString>& errorText, bool cancelled);
  // Forgets the tab's scans: its series is cancelled and its pending saves dropped.
  void discardScans(const std::optional<QUuid>& tabID);
  // Forgets every tab's scans.
  void reset();
  bool isPanelVisible() const;

  // The tab's UUID in upper case, "|", the page's address.
  static QString seriesKey(const QUuid& tabID, const QUrl& pageURL);
  // The page a series of the tab is scanning or saving now; none when none runs.
  std::optional<QUrl> capturingPage(const std::optional<QUuid>& tabID) const;

 signals:
  void previewsChanged();
  void isScanningChanged();
  void isSavingFinalChanged();
  void validationFinishedChanged();
  void scansMatchChanged();
  void statusTextChanged();
  void renderingProblemsChanged();
  void expandedPreviewChanged();
  // After any of the above.
  void changed();

 private:
  struct Session {
    QString key;
    QList<WebCaptureScanPreview> previews;
    bool validationFinished = false;
    std::optional<bool> scansMatch;
    std::optional<QString> statusText;
    QStringList renderingProblems;
    double originalScrollY = 0;
    double stabilizedPageWidth = 0;
    double stabilizedPageHeight = 0;
  };

  // Where a series ended early.
  enum class SeriesStage { scans, finalSave };

  void setPreviews(const QList<WebCaptureScanPreview>& previews);
  void setIsScanning(bool value);
  void setIsSavingFinal(bool value);
  void setValidationFinished(bool value);
  void setScansMatch(std::optional<bool> value);
  void setStatusText(const std::optional<QString>& value);
  void setRenderingProblems(const QStringList& value);

  void clearPublishedState();
  void publishStoredState(const QUuid& tabID);
  void forgetTab(const QUuid& tabID);
  // A running series' status: kept in its session, shown while its tab is.
  void showSeriesStatus(const QUuid& tabID, const QString& key, const QString& text);
  void cancelTask();
  // The tab's session when it still belongs to the series `key`.
  Session* storedSession(const QUuid& tabID, const QString& key);
  void startSeries(const QUuid& tabID, const QUrl& pageURL, const QString& key, WebCaptureScanCaptureService& service);
  QCoro::Task<void> runSeries(QUuid tabID, QUrl pageURL, QString key, QPointer<WebCaptureScanCaptureService> service,
                              WebCaptureCancellationToken cancel);
  // A series that ended early with this error (nothing: it was cancelled); then its end.
  void failSeries(const QUuid& tabID, const QString& key, const std::optional<QString>& errorText,
                  SeriesStage stage);
  void endSeries(const QUuid& tabID, const QString& key, WebCaptureScanCaptureService* service);
  bool isAutomaticCaptureEnabled() const;
  // A quit that comes while a series scans cannot wait for it: the newest scan is saved in its
  // place, or a notice says that nothing was.
  void settleSeriesForQuit();

  WebCaptureScanLog& m_log;
  const UserDefaults& m_defaults;
  Scheduler& m_scheduler;

  QList<WebCaptureScanPreview> m_previews;
  bool m_isScanning = false;
  bool m_isSavingFinal = false;
  bool m_validationFinished = false;
  std::optional<bool> m_scansMatch;
  std::optional<QString> m_statusText;
  QStringList m_renderingProblems;
  std::optional<WebCaptureScanPreview> m_expandedPreview;
  double m_originalScrollY = 0;
  double m_stabilizedPageWidth = 0;
  double m_stabilizedPageHeight = 0;

  QHash<QUuid, Session> m_sessions;
  // The one series task's cancellation; present while a task was started and not cancelled.
  std::optional<WebCaptureCancellationToken> m_task;
  std::optional<QUuid> m_activeTabID;
  std::optional<QString> m_scanningKey;
  // Key of the series whose final save runs.
  std::optional<QString> m_savingKey;
  QSet<QString> m_saveAfterScanKeys;
  // Held while a series scans towards its save: a quit waits for what settleSeriesForQuit does.
  PendingSaves::Token m_quitHold;
  // The series' newest scan, what a quit saves.
  QImage m_newestScan;
  std::optional<QUrl> m_newestScanURL;
};
