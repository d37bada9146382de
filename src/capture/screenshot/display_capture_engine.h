#pragma once

#include "capture/screenshot/display_capture_error.h"
#include "capture/screenshot/display_layout_analyzer.h"
#include "capture/screenshot/image_format.h"
#include "capture/screenshot/screenshot_manager.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <functional>
#include <optional>

class Scheduler;

// What a capture of several displays gave: the images of the displays that succeeded, in the
// order they finished, and, when any display failed, the error naming all failures.
struct DisplayCaptureResult {
  QList<QPair<DisplayInfo, QImage>> images;
  QList<DisplayInfo> failedDisplays;
  std::optional<DisplayCaptureError> error;
  bool withdrawn = false;  // a display's still was stopped by us (a cancel, a quit)
  bool whileAsking = false;  // (withdrawn) while the desktop's question to the user was up
};

struct MultiDisplayImageSaveOutcome {
  QList<QPair<DisplayInfo, QString>> savedURLs;  // in capture order
  bool hasMissingFilesOnDisk = false;
  QList<DisplayInfo> missingDisplays;
  int errorNumber = 0;  // the errno of the first write that failed, 0 when none was told
};

// Still images of several displays at once and their files. Main thread; captures and saves run
// on workers.
class DisplayCaptureEngine : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY stateChanged)
  Q_PROPERTY(double captureProgress READ captureProgress NOTIFY stateChanged)
 public:
  using CaptureFunction = std::function<DisplayStill(quint32 displayID)>;
  using DisplayList = std::function<QList<DisplayInfo>()>;
  using Completion = std::function<void(const DisplayCaptureResult&)>;
  // The path written; empty on failure, with the reason in `error` and the failed write's errno
  // (0 when none) in `errorNumber`.
  using SaveFunction = std::function<QString(const QImage&, const QString& path, ImageFormat, int webPQuality,
                                             double quality, QString* error, int* errorNumber)>;

  static DisplayCaptureEngine& shared();
  // availableDisplays numbers the files; captureTimeoutMs bounds a whole capture: displays that
  // have not answered by then count as failed and their late images are dropped.
  DisplayCaptureEngine(CaptureFunction capture, SaveFunction save, DisplayList availableDisplays,
                       std::function<QString()> outputDirectory, Scheduler& scheduler, int captureTimeoutMs = 15000,
                       QObject* parent = nullptr);

  bool isCapturing() const { return m_isCapturing; }
  double captureProgress() const { return m_captureProgress; }
  bool isSaving() const { return m_isSaving; }

  // Refuses at once (on the calling thread) when a capture runs or the list is empty.
  void captureDisplays(const QList<DisplayInfo>& displays, Completion completion);
  // The capture itself, for callers that have set isCapturing already.
  void beginCapture();
  void captureDisplaysConcurrently(const QList<DisplayInfo>& displays, Completion completion);

  // Writes one file per display (never replacing a file), then checks each is on disk with
  // content. The completion runs on the main thread. isSaving is set meanwhile.
  void saveImages(const QList<QPair<DisplayInfo, QImage>>& images, const QString& directory, ImageFormat format,
                  double quality, std::function<void(const MultiDisplayImageSaveOutcome&)> completion);

  QString outputDirectory() const { return m_outputDirectory(); }

  static QList<DisplayInfo> sortedInCaptureOrder(QList<DisplayInfo> displays);
  static int displayNumber(const DisplayInfo& display, const QList<DisplayInfo>& availableDisplays);
  static QString displayScreenshotFileName(const DisplayInfo& display, const QString& timestampText,
                                           const QString& extension, const QList<DisplayInfo>& availableDisplays);

 signals:
  void stateChanged();

 private:
  CaptureFunction m_capture;
  SaveFunction m_save;
  DisplayList m_availableDisplays;
  std::function<QString()> m_outputDirectory;
  Scheduler& m_scheduler;
  int m_captureTimeoutMs;
  bool m_isCapturing = false;
  bool m_isSaving = false;
  double m_captureProgress = 0;
  quint64 m_generation = 0;
};
