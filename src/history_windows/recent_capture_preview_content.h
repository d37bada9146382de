#pragma once

#include "history/log_manager.h"
#include "history/playback/recent_capture_playback_session.h"
#include "history/recent_capture_screenshot_zoom_state.h"
#include "history_windows/capture_history_sheet_subject.h"
#include "history_windows/recent_capture_file_stamp.h"
#include "platform/foundation/pending_saves.h"

#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class GuideWindowSession;
class QLabel;
class QVBoxLayout;

// What the preview needs of the markup editor, installed at start-up by the markup area (which
// sits above this one): the editor itself and its image writing.
struct RecentCaptureScreenshotEditing {
  struct EditorHost {
    QImage image;
    QColor accent;
    bool canSaveInPlace = false;
    std::function<void(const QImage&)> onSave;
    std::function<void(const QImage&)> onSaveCopy;
    std::function<void()> onCancel;
  };
  std::function<QWidget*(const EditorHost& host, QWidget* parent)> makeEditor;
  // Whether an in-place save can write the extension's type.
  std::function<bool(const QString& extension)> knowsImageType;
  // The free "-edited" name beside a file.
  std::function<QString(const QString& path)> editedCopyPath;
  // Writes the image at `path` (in place: atomically over the file; else as a new file that keeps
  // what it can of `original`, the file edited); the path written, or none when nothing was
  // written (`errorNumber`: the errno of the write that failed, 0 when there is none to tell).
  // Runs on a worker thread.
  std::function<std::optional<QString>(const QImage& image, const QString& path, bool inPlace,
                                       const QString& original, int* errorNumber)>
      writeImage;
  // Tells the user that a Save whose window has closed meanwhile could not be written (there is
  // no view left to say so). Interface thread; optional.
  std::function<void(const QString& path, int errorNumber)> reportWriteFailure;
  // The same for a Save not written because its file went to the Trash or away meanwhile.
  std::function<void(const QString& path)> reportFileGone;
  // Why a write failed with `errorNumber`, as a clause in lower case ("the disk is full");
  // optional: without it the editor says only that the edit was not saved.
  std::function<QString(int errorNumber)> writeFailureReason;
  // What a save in place of the image over `path` would lose of the file, in words for the user;
  // empty when nothing. Runs on a worker thread. None: nothing is asked.
  std::function<QStringList(const QImage& image, const QString& path)> inPlaceLosses;

  bool isInstalled() const { return makeEditor && knowsImageType && editedCopyPath && writeImage; }
  static void install(RecentCaptureScreenshotEditing editing);
  static const RecentCaptureScreenshotEditing& installed();
};

// One capture-history record (or any history's image, through its sheet subject) previewed: a screenshot as an image (zoomable or plain, and in the
// markup editor while editing is on), a recording in the player or, when it has sound only, as
// its waveform; a message when the file is gone or in the Trash. A recording's playback session
// is made when the preview comes on screen and ended when it goes off screen. Main thread.
class RecentCapturePreviewContent : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<double> maxPreviewHeight;
    bool isCompactPlayback = false;
    bool allowsScreenshotZoom = false;
    bool allowsScreenshotEditing = false;
    // The texts of an image that cannot be decoded and of an edit that cannot be written.
    QString loadFailureText = QStringLiteral("Could not load this screenshot.");
    QString editFailureText = QStringLiteral("Could not save the edited screenshot.");
  };

  RecentCapturePreviewContent(const LogManager::LogEvent& event, LogManager& logManager, Options options,
                              QWidget* parent = nullptr);
  RecentCapturePreviewContent(CaptureHistorySheetSubject subject, Options options, QWidget* parent = nullptr);
  ~RecentCapturePreviewContent() override;

  const CaptureHistorySheetSubject& subject() const { return m_subject; }
  // Another record of the same history (the first constructor's); a new id starts afresh.
  void setEvent(const LogManager::LogEvent& event);
  // Another file; a new id starts the preview afresh. The same record again (it changed: renamed,
  // saved over, moved to the Trash) shows what its file holds now, except in the editor, which
  // keeps its picture and edit (a Save then asks first, the file holding another picture).
  void setSubject(CaptureHistorySheetSubject subject);
  // Editing follows the guide window session's flag both ways (the host's edit control sets it).
  void bindEditing(GuideWindowSession* session);
  void setMaxPreviewHeight(std::optional<double> height);

  // The editing flag the host binds (the guide window's session); this view clears it after a
  // save, on cancel and on a record change.
  bool isEditingScreenshot() const { return m_isEditingScreenshot; }
  void setEditingScreenshot(bool editing);

  bool hasAvailableFile() const;
  std::optional<double> previewHeightLimit() const;
  bool canSaveEditedScreenshotInPlace() const;
  // Writes the edited image on a worker; a second save while one is written is ignored. A save
  // in place that would lose something of the file (its metadata, its depth, ...) asks first and
  // offers a copy instead (the default); Escape or closing the question cancels the save.
  void saveEditedScreenshot(const QImage& image, bool asCopy);
  // The question asked before a save in place loses something, while it is open.
  QMessageBox* lossQuestion() const { return m_lossQuestion; }
  // A Save with no view left to ask (its window closed): a save in place that would lose
  // something of the file is written as a copy beside it, which loses nothing, and logged.
  // `locate` says where the file is when it is written (none: in the Trash or gone, and nothing
  // is written); without it, `file` is. `edited`: the file as it was when the picture the edit is
  // of was read; another picture saved there since counts as something the save would lose.
  static void saveUnattended(const QImage& image, const QString& file, bool asCopy,
                             std::function<void(const QString&)> recordCopy,
                             std::function<void(const QString&)> recordInPlace,
                             std::function<std::optional<QString>()> locate = {},
                             std::optional<RecentCaptureFileStamp> edited = std::nullopt);
  // Writes the edited picture to `target` on a worker, tells the history (`record`), then calls
  // `done` on the main thread; needs no view, so a Save whose window has closed is still written.
  // Writes the edit of `file` (over it, or as its "-edited" copy) on a worker, wherever `locate`
  // (interface thread) finds the file at that moment: a rename is followed, even one made while
  // it was being written; a file in the Trash or gone is not written (`fileGone`). `done` runs
  // on the interface thread once the history has learnt of the file written.
  static void writeEditedScreenshot(const QImage& image, const QString& file, bool asCopy,
                                    std::function<void(const QString&)> record,
                                    std::function<std::optional<QString>()> locate,
                                    std::function<void(const std::optional<QString>&, int errorNumber, bool fileGone)> done,
                                    int attempt = 0);
  bool isSavingScreenshot() const { return m_isSavingScreenshot; }

  // What is shown, for the hosts and tests.
  RecentCapturePlaybackSession* playbackSession() const { return m_playbackSession; }
  std::optional<bool> isAudioOnly() const { return m_isAudioOnly; }
  const QImage& screenshotImage() const { return m_screenshotImage; }
  bool isLoadingScreenshot() const { return m_isLoadingScreenshot; }
  std::optional<QString> screenshotEditError() const { return m_screenshotEditError; }
  RecentCaptureScreenshotZoomState* zoomState() const { return m_zoomState; }
  QWidget* shownView() const { return m_shown; }
  // The message shown in place of a preview, or empty.
  QString messageText() const;

 signals:
  void editingScreenshotChanged(bool editing);
  // The preview changed what it shows (loaded, failed, switched kind).
  void previewChanged();
  // An edited screenshot was written (`saved`) or could not be.
  void screenshotSaveFinished(bool saved);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void loadPreview();
  // Whether the file now holds another picture than the one shown, read from it earlier.
  bool fileChangedSinceShown() const;
  // Reads the picture again when the file holds another one (outside the editor, on screen);
  // whether it does.
  bool reloadIfSavedOver();
  void finishSavingEditedScreenshot(quint64 generation, const std::optional<QString>& written, bool asCopy,
                                    int errorNumber, bool fileGone);
  void tellUnseenFailure();
  void startWriting(const QImage& image, const QString& file, bool asCopy);
  void askBeforeLosing(const QImage& image, const QString& file, const QStringList& lost);
  // The subject's file as it is now (renamed, moved to the Trash, gone while asked); none, with
  // the edit kept and a notice shown, when there is no longer a file to save.
  std::optional<QString> currentFileForAnswer(const QString& asked);
  // A quit while asked: the question goes and the edit is written as a copy.
  void answerForQuit();
  void endSaving();
  void releasePreview();
  void resetForNewEvent();
  void endSession();
  void rebuild();
  void applyHeightLimit();
  QWidget* makeMessage(const QString& text);
  QWidget* makeLoading();
  QWidget* makeScreenshotView();
  QWidget* makeRecordingView();

  CaptureHistorySheetSubject m_subject;
  QPointer<LogManager> m_logManager;  // the history of setEvent, when built on a record
  Options m_options;
  bool m_isEditingScreenshot = false;
  QImage m_screenshotImage;
  // The file as it was when the picture shown (and edited) was read from it.
  std::optional<RecentCaptureFileStamp> m_shownStamp;
  quint64 m_load = 0;  // the latest load of the picture; an earlier one's result is dropped
  bool m_showsFile = false;  // what is shown is of the file, not that it cannot be found
  bool m_isLoadingScreenshot = false;
  std::optional<QString> m_loadError;
  QPointer<RecentCapturePlaybackSession> m_playbackSession;
  std::optional<bool> m_isAudioOnly;
  RecentCaptureScreenshotZoomState* m_zoomState;
  std::optional<QString> m_screenshotEditError;
  bool m_isSavingScreenshot = false;
  quint64 m_generation = 0;  // results of an earlier record are dropped
  bool m_onScreen = false;

  QVBoxLayout* m_box;
  QPointer<QWidget> m_shown;
  QPointer<QLabel> m_editErrorLabel;
  QPointer<QLabel> m_savingLabel;
  QPointer<QLabel> m_messageLabel;
  QPointer<QMessageBox> m_lossQuestion;
  // The edit and file the open question is about: written as a copy should this view go first.
  QImage m_askedImage;
  QString m_askedFile;
  // Counts the Save as pending while asked; a quit answers for the user with a copy.
  PendingSaves::Token m_askedPending;
  // A failed Save the editor shows: told by a notice too if the editor goes before another Save.
  struct UnseenFailure {
    QString file;
    int errorNumber = 0;
    bool fileGone = false;
  };
  std::optional<UnseenFailure> m_unseenFailure;
};

// The plain image preview: the image fitted into the space offered (enlarged too), centred on
// the control background, in a frame with rounded corners.
class RecentCapturePlainImageView : public QWidget {
  Q_OBJECT
 public:
  explicit RecentCapturePlainImageView(const QImage& image, QWidget* parent = nullptr);
  // The drawn size of an image of `image` points in `offered`.
  static QSizeF fittedSize(const QSizeF& image, const QSizeF& offered);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_image;
};
