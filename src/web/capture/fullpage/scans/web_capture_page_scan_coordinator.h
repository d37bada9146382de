#pragma once

#include "web/capture/fullpage/web_capture_step.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class AppSettings;
class UserDefaults;
class WebCaptureEngine;

// One scan's preview, for the side panel and its enlarged sheet.
struct WebCaptureScanPreview {
  QUuid id;
  int scanNumber = 0;
  QImage image;
};

// Scans the current page of a capture window before it is saved, and saves it once the scans
// are done. One per capture window, owned by its view model. This form runs one scan per page
// (the page captured whole at its settled size); the scan is the validation the browsers wait
// for before a final capture at the stabilised size. Interface thread only.
class WebCapturePageScanCoordinator final : public QObject {
  Q_OBJECT
 public:
  // Over the shared settings' defaults (automatic capture is read there at every decision).
  explicit WebCapturePageScanCoordinator(QObject* parent = nullptr);
  explicit WebCapturePageScanCoordinator(const UserDefaults& defaults, QObject* parent = nullptr);
  ~WebCapturePageScanCoordinator() override;

  bool isScanning() const { return m_isScanning; }
  bool isSavingFinal() const { return m_isSavingFinal; }
  std::optional<QString> statusText() const { return m_statusText; }
  std::optional<WebCaptureScanPreview> expandedPreview() const { return m_expandedPreview; }
  QList<WebCaptureScanPreview> previews() const { return m_previews; }
  void setExpandedPreview(std::optional<WebCaptureScanPreview> preview);

  // Of the current tab's validated scan: the page's size and the reader's scroll position.
  double stabilizedPageWidth() const;
  double stabilizedPageHeight() const;
  double originalScrollY() const;

  // Called with the final image and the page's address once a save after scans has its image.
  std::function<void(const QImage& image, const std::optional<QUrl>& pageURL)> onSaveFinalImage;

  // Makes the tab current and, for a ready page, scans it when automatic capture is on or a
  // save after scans waits for it. Cheap and idempotent: called on every refresh.
  void startScans(const std::optional<QUuid>& tabID, const std::optional<QUrl>& pageURL, bool isDocumentReady,
                  bool isLoading, WebCaptureEngine& engine);
  // Forgets the tab's scans (a running one is cancelled) and its pending saves.
  void discardTabSession(const std::optional<QUuid>& tabID);
  bool canSaveFinalImage() const;
  // Scans the page and saves it when the scan is done.
  void startScansThenSave(const QUuid& tabID, const QUrl& pageURL, WebCaptureEngine& engine);
  void reset();
  bool isPanelVisible() const;

  static QString sessionKey(const QUuid& tabID, const QUrl& pageURL);

 signals:
  void changed();

 private:
  struct TabSession {
    QString key;
    bool isValidated = false;
    double pageWidth = 0;
    double pageHeight = 0;
    double scrollY = 0;
    std::optional<QString> statusText;
    QList<WebCaptureScanPreview> previews;
  };

  QCoro::Task<void> runScan(QUuid tabID, QUrl pageURL, QString key, QPointer<WebCaptureEngine> engine,
                            WebCaptureCancellationToken cancel);
  void cancelRunningScan();
  void publishCurrentSession();

  const UserDefaults& m_defaults;
  std::optional<QUuid> m_currentTabID;
  QHash<QUuid, TabSession> m_sessions;
  QSet<QString> m_pendingSaveKeys;
  std::optional<QString> m_scanningKey;
  std::optional<WebCaptureCancellationToken> m_scanCancel;
  bool m_isScanning = false;
  bool m_isSavingFinal = false;
  std::optional<QString> m_statusText;
  QList<WebCaptureScanPreview> m_previews;
  std::optional<WebCaptureScanPreview> m_expandedPreview;
};
