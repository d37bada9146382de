#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace PortalRequest {
class Withdrawal;
}
class LogManager;
class NotificationCenter;
class QProcess;
class Scheduler;

// A still image of one display, or why there is none.
struct DisplayStill {
  QImage image;
  QString error;  // the capture's own description of the failure
  QString reason;  // the failure as the user is told it; empty: the description above
  QString notice;  // a whole sentence the user reads instead (the desktop's own answers)
  bool withdrawn = false;  // stopped by us (a cancel, a quit) before the desktop gave it
  bool whileAsking = false;  // (withdrawn) while the desktop's question to the user was up
  bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// Everything the screenshot service reaches outside itself. standard() wires the application's
// real services; tests replace single members.
struct ScreenshotEnvironment {
  // Settings, read at the moment they are needed.
  std::function<QString()> screenshotFormat;  // "ScreenshotFormat" as stored
  std::function<bool()> allowScreenshotsDuringRecording;
  std::function<QString()> displayMode;
  std::function<bool()> isRecording;
  std::function<QString()> outputDirectory;  // resolved afresh for every request

  // What the user sees.
  std::function<void(const QString& title, const QString& body)> showNotification;
  std::function<void(const QString& title, const QString& body)> showBlockedNotice;  // not logged as a capture notice
  // Asks once whether banners may be shown; the answer (granted, error text) only logs.
  std::function<void(std::function<void(bool, const QString&)>)> requestNotificationPermission;
  std::function<void(const QStringList& paths)> revealSavedFiles;
  std::function<void()> activateApplication;

  // The screenshot tool, always started through the vetted launcher.
  QString toolPath;
  std::function<std::unique_ptr<QProcess>(const QString&, const QStringList&)> makeProcess;
  int toolTimeoutMs = 10 * 60 * 1000;  // a selection nobody finishes is ended after this long
  // Set where the desktop may first ask the user whether screenshots are allowed (Wayland): asked
  // before the tool starts, and waited for as long as the user takes. False when the wait was
  // withdrawn (through the handle given: a cancel, a newer selection; or a quit). Blocking;
  // worker threads.
  std::function<bool(const std::shared_ptr<const PortalRequest::Withdrawal>&)> askDesktopBeforeTool;
  // Ends the display stills' waits for that question (a cancel). Any thread.
  std::function<void()> withdrawDesktopQuestionWaits;

  // Display and window images.
  std::function<std::optional<quint32>()> mainDisplayID;
  std::function<DisplayStill(quint32 displayID)> captureDisplay;  // blocking, bounded; worker threads
  std::function<QString(quint32 displayID)> displayLabel;        // for the focus display's file and notice
  // Shows the display picker; the completion receives the chosen display or nothing.
  std::function<void(std::function<void(std::optional<quint32>)>)> presentDisplayPicker;
  std::function<std::optional<QImage>(quint32 windowID, bool includeShadow)> captureWindowImage;  // any thread
  // Called as the window picker opens, so that window stills hold only the window's own pixels
  // by the time one is picked.
  std::function<void()> prepareWindowCapture;
  // Set where the desktop chooses the windows itself (its own chooser, as on Wayland): window
  // screenshots then skip our window picker and take one still per window chosen there, or one
  // failed still saying why there are none. Blocking, bounded; worker threads.
  std::function<QList<DisplayStill>(bool multiple)> captureChosenWindows;

  // Where the screenshot tool writes before the result is checked and published: a folder only
  // this user can enter (StandardFolders::stillsStaging()).
  std::function<QString()> stagingFolder;

  // Encoders. Each writes under the destination's name or the next free one and reports the path.
  // They are called on worker threads.
  // False when nothing was written; `errorNumber` then holds the failed write's errno (or 0).
  std::function<bool(const QImage&, const QString& destination, const QString& format, QString* written,
                     int* errorNumber)>
      writeImage;
  std::function<std::optional<QString>(const QImage&, const QString& destination, const QString& label)> convertToWebP;
  std::function<std::optional<QString>(const QImage&, const QString& destination, const QString& label)> convertToAVIF;
  std::function<bool()> avifEncoderAvailable;
  std::function<bool()> builtInAVIFAvailable;

  // The window picker of the capture-target area, which sits above this one: the application
  // installs it at start-up (ScreenshotEnvironment::installWindowPicker). present shows a pick of
  // one window (multiple false) or up to maxCount windows; the completion receives the chosen ids
  // in order, or nothing when the pick is dismissed.
  using WindowPickCompletion = std::function<void(std::optional<QList<quint32>>)>;
  struct WindowPicker {
    std::function<void(bool includeShadow, int maxCount, bool multiple, WindowPickCompletion)> present;
    std::function<bool()> isSelectionActive;
    std::function<void()> dismiss;
  };
  WindowPicker windowPicker;
  LogManager* history = nullptr;
  NotificationCenter* center = nullptr;
  Scheduler* scheduler = nullptr;

  static ScreenshotEnvironment standard();
  // The picker standard() environments reach, looked up at each call.
  static void installWindowPicker(WindowPicker picker);
  // The display picker of the capture-target area, installed the same way: standard()
  // environments' presentDisplayPicker reaches it.
  using DisplayPickerPresent = std::function<void(std::function<void(std::optional<quint32>)>)>;
  static void installDisplayPicker(DisplayPickerPresent present);
};

// The screenshot service: selection, full screen, focus display, window and multi-window
// screenshots, with the common save tail (diagnostics, history record, announcement, reveal,
// notification). Entered on the main thread; capturing, decoding and encoding run on worker
// threads, and the save tail follows on the main thread once the file is verified.
//
// No flow ever replaces or removes a file it did not write: a result is published under the name
// the request gives it, or the next free "name 2.ext" when that is taken by then.
class ScreenshotManager : public QObject {
  Q_OBJECT
 public:
  static ScreenshotManager& shared();
  explicit ScreenshotManager(ScreenshotEnvironment environment, QObject* parent = nullptr);
  ~ScreenshotManager() override;

  static const QStringList& allowedScreenshotTypes();
  static const QString screenshotDidSaveNotification;  // "quilloraScreenshotDidSave"

  void takeScreenshotWithInstructions(const QString& type);
  void takeFocusDisplayScreenshot();
  void takeWindowScreenshot(bool includeShadow);
  void takeMultiWindowScreenshot(bool includeShadow);
  bool isScreenshotBlocked() const;
  void showScreenshotBlockedNotification();

  // Ends a pick that is open and the selection tool if it runs.
  void cancelAllScreenshotOperations();
  // Stops our own running selection tool: terminate, then kill 0.15 s later if it is still there,
  // without waiting for it here; its end is handled when it comes. A selection stopped this way
  // ends as cancelled, and the next tool starts only once the stopped one has ended.
  void terminateStuckScreencapture();

  static QString sanitizedScreenshotFileName(const QString& name);
  static QString fileSizeDescription(const QString& path);
  // The written file's path, or nothing. label names the flow in log lines. Blocks while an
  // encoder runs: the flows call it on worker threads.
  std::optional<QString> writeFinalFormat(const QImage& image, const QString& destination, const QString& label);
  // Screenshots are encoded at maximum quality when written; nothing is re-encoded afterwards.
  void ensureMaxQuality(const QString& path);
  void recordSavedScreenshot(const QString& path, bool reveal);

  // The window is captured and written on a worker; `done` receives the saved file's path, or
  // nothing, on the main thread.
  void captureWindowScreenshot(quint32 windowID, bool includeShadow, const std::optional<QString>& baseName,
                               bool feedback, std::function<void(std::optional<QString>)> done = {});
  // The windows one after the other, then one report for all.
  void captureMultiWindowScreenshots(const QList<quint32>& windowIDs, bool includeShadow);
  void captureFocusDisplay(quint32 displayID);

  // What the window picker hands back: nothing (cancelled) or no windows takes no screenshot;
  // the single form captures only the first window, the multi form all of them in pick order.
  void windowScreenshotPickerCompletion(const std::optional<QList<quint32>>& windowIDs, bool includeShadow);
  void multiWindowScreenshotPickerCompletion(const std::optional<QList<quint32>>& windowIDs, bool includeShadow);

  bool isInteractiveCaptureRunning() const;
  const ScreenshotEnvironment& environment() const { return m_env; }

  // A still under way, from the request (or the end of the user's pick) to its history record and
  // notice: every step of the flow holds it, and the last one to end lets go. A quit waits for
  // stillsInProgress() to reach zero so that no capture the user asked for is lost. Any thread.
  using StillInProgress = std::shared_ptr<const void>;
  StillInProgress beginStill();
  int stillsInProgress() const;
  // A still stopped before the desktop gave it (`what`, for the log): one the quit stopped is not
  // saved, as the quit says, and the user hears it from a notice, but while the desktop's question
  // to them was up (`whileAsking`): that stop was theirs. A cancel's is said to nobody. Main thread.
  void stillStopped(const QString& what, bool whileAsking);

 private:
  struct InteractiveCaptureContext {
    QString toolOutputPath;  // the tool's private staging file in our runtime folder
    QString finalPath;       // the free name chosen at the request
    bool bridge = false;     // the tool writes PNG, which is converted to the final format
    QString fileName;
    int attemptsLeft = 1;
    QStringList arguments;
    quint64 run = 0;
  };
  struct DisplayStillRequest {
    QString format;
    quint32 displayID = 0;
    QString filePath;
    QString label;  // "full" or "focus_display"
    QString displayLabel;
  };

  QString formatName() const;
  QString timestamp() const;
  QString outputFolder() const;
  QString destinationFor(const QString& folder, const QString& fileName) const;
  QString folderName() const;
  void notify(const QString& title, const QString& body);

  void startInteractiveCapture(const QString& format, const QString& extension, const QString& fileName,
                               const QString& filePath, const QString& folder, const QString& stamp);
  void launchTool(const InteractiveCaptureContext& context);
  void toolStarted(QProcess* tool, const InteractiveCaptureContext& context);
  void toolFailedToStart(QProcess* tool, const QString& error, const InteractiveCaptureContext& context);
  void launchWaitingSelection();
  struct InteractiveOutcome {
    enum class Kind { saved, invalid, conversionFailed, publishFailed };
    Kind kind = Kind::invalid;
    QString path;   // saved: the published file
    QString error;  // publishFailed: why
    int errorNumber = 0;  // conversionFailed, publishFailed: the failed write's errno, 0 when none was told
  };
  void handleInteractiveCaptureResult(int status, bool crashed, const InteractiveCaptureContext& context);
  void finishInteractiveCapture(int status, const InteractiveOutcome& outcome, const InteractiveCaptureContext& context);
  void failInteractiveCapture(int status, bool exists, const InteractiveCaptureContext& context);
  void relaunchInteractiveCapture(const InteractiveCaptureContext& context);
  void reportInteractiveSave(const QString& path, const InteractiveCaptureContext& context);

  void presentWindowPicker(bool includeShadow, bool multiple);
  void captureChosenWindows(bool multiple);
  void finishChosenWindows(const QList<DisplayStill>& stills, const QList<std::optional<QString>>& written,
                           const QList<int>& errors, bool multiple);
  void startDisplayStill(const DisplayStillRequest& request);
  void finishDisplayStill(const std::optional<QString>& written, const DisplayStillRequest& request, int errorNumber);
  void finishWindowScreenshot(quint32 windowID, bool captured, const std::optional<QString>& written,
                              const QString& filePath, const std::optional<QString>& baseName, bool feedback,
                              const std::function<void(std::optional<QString>)>& done, int errorNumber);

  ScreenshotEnvironment m_env;
  std::shared_ptr<std::atomic<int>> m_stillsInProgress = std::make_shared<std::atomic<int>>(0);
  void endToolsNow();
  void forgetTool(QProcess* tool);

  std::unique_ptr<QProcess> m_tool;
  // Tools signalled to stop that have not ended yet, and the selection waiting for them to end.
  std::vector<std::unique_ptr<QProcess>> m_stoppingTools;
  std::optional<InteractiveCaptureContext> m_launchAfterStop;
  quint64 m_run = 0;
  quint64 m_stoppedRun = 0;  // the run whose tool we stopped ourselves: it ends as cancelled
  // The selection's wait for the desktop's question, while there is one.
  std::shared_ptr<PortalRequest::Withdrawal> m_questionWait;
  static bool s_notificationPermissionRequested;
};
