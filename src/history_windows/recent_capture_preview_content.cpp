#include "history_windows/recent_capture_preview_content.h"

#include "guide_windows/guide_window_session.h"
#include "history/capture_history_file_trasher.h"
#include "history/capture_image_decoding.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "history_windows/recent_capture_audio_waveform_preview.h"
#include "history_windows/recent_capture_fullscreen_presenter.h"
#include "history_windows/recent_capture_playback_view.h"
#include "history_windows/recent_capture_screenshot_zoom_view.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/pending_saves.h"
#include "platform/media/audio_peaks.h"
#include "ui/theme/theme_symbol.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace recent_capture_preview_detail {

RecentCaptureScreenshotEditing& installedEditing() {
  static RecentCaptureScreenshotEditing editing;
  return editing;
}

// The triangle above a preview's message.
class PreviewMessageSymbol : public QWidget {
 public:
  explicit PreviewMessageSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(40, 36); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.6);
    ThemeSymbol::paint(p, rect(), QStringLiteral("exclamationmark.triangle"), 28, colour);
  }
};

}  // namespace recent_capture_preview_detail

using namespace recent_capture_preview_detail;

void RecentCaptureScreenshotEditing::install(RecentCaptureScreenshotEditing editing) {
  installedEditing() = std::move(editing);
}

const RecentCaptureScreenshotEditing& RecentCaptureScreenshotEditing::installed() { return installedEditing(); }

// ---------------------------------------------------------------------------------------------

RecentCapturePreviewContent::RecentCapturePreviewContent(const LogManager::LogEvent& event, LogManager& logManager,
                                                         Options options, QWidget* parent)
    : RecentCapturePreviewContent(CaptureHistorySheetSubject::forRecord(event, logManager), std::move(options), parent) {
  m_logManager = &logManager;
}

RecentCapturePreviewContent::RecentCapturePreviewContent(CaptureHistorySheetSubject subject, Options options,
                                                         QWidget* parent)
    : QWidget(parent),
      m_subject(std::move(subject)),
      m_options(std::move(options)),
      m_zoomState(new RecentCaptureScreenshotZoomState(this)),
      m_box(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("recentCapturePreviewContent"));
  m_box->setContentsMargins(0, 0, 0, 0);
  m_box->setSpacing(0);
  applyHeightLimit();
  rebuild();
}

RecentCapturePreviewContent::~RecentCapturePreviewContent() {
  if (m_onScreen) {
    RecentCaptureFullscreenPresenter::dismissPlayer(true);
    RecentCaptureFullscreenPresenter::dismissScreenshot();
  }
  // The question about a save in place goes with the view; the edit it was about is kept
  // as a copy, the answer that loses nothing.
  if (m_lossQuestion) {
    m_lossQuestion->disconnect(this);
    delete m_lossQuestion.data();
    // Not beside a file that went to the Trash or away meanwhile: that would bring it back.
    const std::optional<QString> file = m_subject.availableFileNow();
    if (file) {
      qlog(QStringLiteral("Quillora: the window closed while asked about saving over %1; the edit is saved as a copy")
               .arg(*file));
      saveUnattended(m_askedImage, *file, true, m_subject.recordEditedCopy, m_subject.recordInPlaceEdit,
                     [subject = m_subject] { return subject.availableFileNow(); });
    } else {
      qlog(QStringLiteral("Quillora: the window closed while asked about saving over %1, which is gone or in the "
                          "Trash; the edit is not saved")
               .arg(m_askedFile));
    }
  }
  tellUnseenFailure();
  // The views that observe the session go before it.
  delete m_shown.data();
  endSession();
}

void RecentCapturePreviewContent::tellUnseenFailure() {
  // A failure the editor showed goes with it (its window closed, the editing ended) unless a
  // notice says it again: the user may never have seen the label.
  const std::optional<UnseenFailure> failure = std::exchange(m_unseenFailure, std::nullopt);
  if (!failure) return;
  const RecentCaptureScreenshotEditing& editing = RecentCaptureScreenshotEditing::installed();
  if (failure->fileGone && editing.reportFileGone) editing.reportFileGone(failure->file);
  else if (editing.reportWriteFailure) editing.reportWriteFailure(failure->file, failure->errorNumber);
}

void RecentCapturePreviewContent::setEvent(const LogManager::LogEvent& event) {
  if (m_logManager) setSubject(CaptureHistorySheetSubject::forRecord(event, *m_logManager));
}

void RecentCapturePreviewContent::setSubject(CaptureHistorySheetSubject subject) {
  const bool newID = subject.id != m_subject.id;
  m_subject = std::move(subject);
  if (newID) {
    resetForNewEvent();
  } else if (m_isEditingScreenshot) {
    // The editor keeps the picture it was opened on and the edit made of it: a Save asks first
    // when the file holds another picture by then.
  } else if (!reloadIfSavedOver() && hasAvailableFile() != m_showsFile) {
    // Moved to the Trash, or back: the same picture (and the place it was zoomed to) otherwise.
    rebuild();
  }
}

bool RecentCapturePreviewContent::reloadIfSavedOver() {
  if (!m_onScreen || m_subject.isRecording || !fileChangedSinceShown()) return false;
  // Another program saved over it: what is shown, and edited next, is what the file holds now.
  m_screenshotImage = QImage();
  m_zoomState->setZoom(1);
  loadPreview();
  return true;
}

bool RecentCapturePreviewContent::fileChangedSinceShown() const {
  const std::optional<QString> path = m_subject.availableFile();
  if (!m_shownStamp || !path) return false;
  const std::optional<RecentCaptureFileStamp> now = RecentCaptureFileStamp::of(*path);
  return now && *now != *m_shownStamp;
}

void RecentCapturePreviewContent::setMaxPreviewHeight(std::optional<double> height) {
  m_options.maxPreviewHeight = height;
  applyHeightLimit();
  // The zoomable image sizes itself from the limit.
  if (m_shown && !m_screenshotImage.isNull() && !m_isEditingScreenshot) rebuild();
}

void RecentCapturePreviewContent::setEditingScreenshot(bool editing) {
  if (editing == m_isEditingScreenshot) return;
  // Leaving the editor while a save is being written keeps that save; it lands as usual.
  m_isEditingScreenshot = editing;
  if (!editing) {
    tellUnseenFailure();
    m_screenshotEditError.reset();
  }
  // Out of the editor, a picture saved over it meanwhile shows.
  if (editing || !reloadIfSavedOver()) rebuild();
  emit editingScreenshotChanged(editing);
}

void RecentCapturePreviewContent::bindEditing(GuideWindowSession* session) {
  if (!session) return;
  QPointer<GuideWindowSession> guard(session);
  setEditingScreenshot(session->isScreenshotEditing());
  connect(session, &GuideWindowSession::isScreenshotEditingChanged, this,
          &RecentCapturePreviewContent::setEditingScreenshot);
  connect(this, &RecentCapturePreviewContent::editingScreenshotChanged, session, [guard](bool editing) {
    if (guard) guard->setScreenshotEditing(editing);
  });
}

bool RecentCapturePreviewContent::hasAvailableFile() const { return m_subject.isAvailable(); }

std::optional<double> RecentCapturePreviewContent::previewHeightLimit() const {
  if (!m_options.maxPreviewHeight) return std::nullopt;
  if (m_options.allowsScreenshotZoom && !m_subject.isRecording)
    return *m_options.maxPreviewHeight + 52;
  return m_options.maxPreviewHeight;
}

void RecentCapturePreviewContent::applyHeightLimit() {
  if (const auto limit = previewHeightLimit()) {
    setFixedHeight(qRound(*limit));
  } else {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

bool RecentCapturePreviewContent::canSaveEditedScreenshotInPlace() const {
  const RecentCaptureScreenshotEditing& editing = RecentCaptureScreenshotEditing::installed();
  if (!editing.knowsImageType) return false;
  const std::optional<QString> path = m_subject.file();
  return path && editing.knowsImageType(QFileInfo(*path).suffix());
}

namespace {

// Whether the file at `path` holds another picture than the one read from it when it was
// `edited`: another program saved over it since. Not when it is not there (a save finds where it
// went, or that it went).
bool savedOverSince(const std::optional<RecentCaptureFileStamp>& edited, const std::optional<QString>& path) {
  if (!edited || !path) return false;
  const std::optional<RecentCaptureFileStamp> now = RecentCaptureFileStamp::of(*path);
  return now && *now != *edited;
}

QString savedOverLoss() {
  return QCoreApplication::translate("RecentCapturePreviewContent",
                                     "the picture another program saved over it after it was opened here (the edit is "
                                     "of the one before)");
}

}  // namespace

void RecentCapturePreviewContent::saveEditedScreenshot(const QImage& image, bool asCopy) {
  const RecentCaptureScreenshotEditing& editing = RecentCaptureScreenshotEditing::installed();
  if (!editing.isInstalled() || m_isSavingScreenshot) return;
  // Encoding a large picture takes longer than a frame: it is written on a worker while the
  // editor stays as it is, and the outcome comes back here.
  m_isSavingScreenshot = true;
  if (m_savingLabel) m_savingLabel->show();
  // Not into the Trash, nor beside a file that has gone (so far that its record no longer finds
  // it, as after another program saved over it and moved it away): the editor says so, and a
  // notice does once it has gone.
  const QString asked = m_subject.file().value_or(QDir(m_subject.saveLocation).filePath(m_subject.fileName));
  const std::optional<QString> path = currentFileForAnswer(asked);
  if (!path) return;
  if (asCopy) {
    startWriting(image, *path, asCopy);
    return;
  }
  // The edit is of the picture read when the editor opened: written over another one that was
  // saved there since, it would take that one's place unasked.
  const std::optional<RecentCaptureFileStamp> edited = m_shownStamp;
  if (!editing.inPlaceLosses) {
    if (savedOverSince(edited, path)) askBeforeLosing(image, *path, {savedOverLoss()});
    else startWriting(image, *path, false);
    return;
  }
  // What the file would lose is read from it on a worker; only then is anything written.
  QPointer<RecentCapturePreviewContent> self(this);
  const QString file = *path;
  const auto losses = editing.inPlaceLosses;
  const auto recordCopy = m_subject.recordEditedCopy, recordInPlace = m_subject.recordInPlaceEdit;
  const std::function<std::optional<QString>()> locate = [subject = m_subject] { return subject.availableFileNow(); };
  const quint64 generation = m_generation;
  PendingSaves::start(
      [self, generation, image, file, losses, recordCopy, recordInPlace, locate, edited, pending = PendingSaves::begin()] {
        const QStringList lost = losses(image, file);
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  [self, generation, image, file, lost, recordCopy, recordInPlace, locate, edited, pending] {
                                    // Gone, or showing another record: no one to ask about this file.
                                    if (!self || self->m_generation != generation) {
                                      if (self) self->endSaving();
                                      saveUnattended(image, file, false, recordCopy, recordInPlace, locate, edited);
                                      return;
                                    }
                                    // Where the file is by now (renamed while looked at, say).
                                    QStringList asked = lost;
                                    if (savedOverSince(edited, locate())) asked.prepend(savedOverLoss());
                                    if (asked.isEmpty()) {
                                      if (const std::optional<QString> now = self->currentFileForAnswer(file))
                                        self->startWriting(image, *now, false);
                                    } else {
                                      self->askBeforeLosing(image, file, asked);
                                    }
                                  },
                                  Qt::QueuedConnection);
      });
}

namespace {

// While a question is open over a window, that window can have the keyboard again (a click on it,
// an activation the window manager grants late), and its own shortcuts still see the keys: an
// Escape typed there is the question's Cancel, not the editor's.
class EscapeUnderMeansCancel : public QObject {
 public:
  EscapeUnderMeansCancel(QMessageBox* box, QWidget* under) : QObject(box), m_box(box), m_under(under) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The key reaches the window's widgets, or only its shortcuts (a window under a question gets
    // no key presses of its own).
    QKeySequence key;
    QWidget* widget = nullptr;
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
      key = QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination());
      widget = qobject_cast<QWidget*>(watched);
    } else if (event->type() == QEvent::Shortcut) {
      key = static_cast<QShortcutEvent*>(event)->key();
      widget = qobject_cast<QWidget*>(watched) ? qobject_cast<QWidget*>(watched) : qobject_cast<QWidget*>(watched->parent());
    } else {
      return false;
    }
    if (!widget || !m_under || widget->window() != m_under || !m_box->isVisible()) return false;
    if (!QKeySequence::keyBindings(QKeySequence::Cancel).contains(key)) return false;
    event->accept();
    if (std::exchange(m_cancelled, true)) return true;  // its key press after its override
    if (QAbstractButton* cancel = m_box->escapeButton())
      QMetaObject::invokeMethod(cancel, &QAbstractButton::click, Qt::QueuedConnection);
    return true;
  }

 private:
  QMessageBox* m_box;
  QPointer<QWidget> m_under;
  bool m_cancelled = false;
};

}  // namespace

void RecentCapturePreviewContent::askBeforeLosing(const QImage& image, const QString& file, const QStringList& lost) {
  auto* box = new QMessageBox(window());
  box->setObjectName(QStringLiteral("inPlaceLossQuestion"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(tr("Save"));
  box->setTextFormat(Qt::PlainText);
  box->setText(tr("Saving over \u201c%1\u201d cannot keep everything the file has.").arg(QFileInfo(file).fileName()));
  QString details = tr("It would lose:");
  for (const QString& item : lost) details += QStringLiteral("\n\u2022 ") + item;
  details += QStringLiteral("\n\n") + tr("Save Copy writes the edit to a new file beside it and leaves the original as it is.");
  box->setInformativeText(details);
  for (QLabel* label : box->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  QPushButton* copy = box->addButton(tr("Save Copy"), QMessageBox::AcceptRole);
  copy->setObjectName(QStringLiteral("inPlaceLossSaveCopy"));
  QPushButton* cancel = box->addButton(QMessageBox::Cancel);
  cancel->setText(tr("Cancel"));
  QPushButton* anyway = box->addButton(tr("Save Anyway"), QMessageBox::DestructiveRole);
  anyway->setObjectName(QStringLiteral("inPlaceLossSaveAnyway"));
  anyway->setAutoDefault(false);
  box->setDefaultButton(copy);
  box->setEscapeButton(cancel);
  m_lossQuestion = box;
  m_askedImage = image;
  m_askedFile = file;
  QPointer<RecentCapturePreviewContent> self(this);
  m_askedPending = PendingSaves::awaitingAnswer([self] {
    if (self) self->answerForQuit();
  });
  connect(box, &QMessageBox::finished, this, [this, box, copy, anyway] {
    const QImage image = std::exchange(m_askedImage, {});
    const QString asked = std::exchange(m_askedFile, {});
    // Let go only once the writing holds its own token.
    const PendingSaves::Token held = std::exchange(m_askedPending, {});
    m_lossQuestion = nullptr;
    const bool asCopy = box->clickedButton() == copy;
    if (!asCopy && box->clickedButton() != anyway) {
      // Cancelled: nothing is written and the editor keeps the edit.
      endSaving();
      return;
    }
    const std::optional<QString> file = currentFileForAnswer(asked);
    if (!file) return;
    if (!asCopy) qlog(QStringLiteral("Quillora: saving over %1, losing what it cannot keep, as asked").arg(*file));
    startWriting(image, *file, asCopy);
  });
  new EscapeUnderMeansCancel(box, window());
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

std::optional<QString> RecentCapturePreviewContent::currentFileForAnswer(const QString& asked) {
  const std::optional<QString> file = m_subject.availableFileNow();
  if (file) {
    if (QFileInfo(*file).absoluteFilePath() != QFileInfo(asked).absoluteFilePath())
      qlog(QStringLiteral("Quillora: %1 was renamed to %2 while asked; the edit follows it").arg(asked, *file));
    return file;
  }
  qlog(QStringLiteral("Quillora: %1 is gone or in the Trash; the edit is not saved").arg(asked));
  endSaving();
  m_screenshotEditError = tr("The edit was not saved: the file was moved to the Trash or is no longer there.");
  if (m_editErrorLabel) CaptureHistorySheetParts::showError(m_editErrorLabel, m_screenshotEditError);
  if (m_isEditingScreenshot) m_unseenFailure = UnseenFailure{asked, ENOENT, true};
  else if (const auto& gone = RecentCaptureScreenshotEditing::installed().reportFileGone) gone(asked);
  return std::nullopt;
}

void RecentCapturePreviewContent::answerForQuit() {
  if (!m_lossQuestion) return;
  QMessageBox* box = m_lossQuestion;
  box->disconnect(this);
  m_lossQuestion = nullptr;
  delete box;
  const QImage image = std::exchange(m_askedImage, {});
  const QString asked = std::exchange(m_askedFile, {});
  const PendingSaves::Token held = std::exchange(m_askedPending, {});
  const std::optional<QString> file = currentFileForAnswer(asked);
  if (!file) return;
  qlog(QStringLiteral("Quillora: quitting while asked about saving over %1; the edit is saved as a copy").arg(*file));
  startWriting(image, *file, true);
}

void RecentCapturePreviewContent::endSaving() {
  m_isSavingScreenshot = false;
  if (m_savingLabel) m_savingLabel->hide();
}

void RecentCapturePreviewContent::saveUnattended(const QImage& image, const QString& file, bool asCopy,
                                                 std::function<void(const QString&)> recordCopy,
                                                 std::function<void(const QString&)> recordInPlace,
                                                 std::function<std::optional<QString>()> locate,
                                                 std::optional<RecentCaptureFileStamp> edited) {
  const RecentCaptureScreenshotEditing editing = RecentCaptureScreenshotEditing::installed();
  if (!editing.isInstalled()) return;
  PendingSaves::Token pending = PendingSaves::begin();
  // What a save in place would lose is read from the file where it is now, not from a name it
  // has left (nothing there: nothing to lose, and nothing would be asked).
  const QString current = locate ? locate().value_or(file) : file;
  const bool savedOver = !asCopy && savedOverSince(edited, current);
  if (savedOver)
    qlog(QStringLiteral("Quillora: %1 holds another picture than the one edited, and its window has closed; the edit "
                        "is saved as a copy")
             .arg(current));
  PendingSaves::start([image, file = current, asCopy = asCopy || savedOver, editing, recordCopy = std::move(recordCopy),
                        recordInPlace = std::move(recordInPlace), locate = std::move(locate), pending] {
    bool copy = asCopy;
    if (!copy && editing.inPlaceLosses) {
      const QStringList lost = editing.inPlaceLosses(image, file);
      if (!lost.isEmpty()) {
        qlog(QStringLiteral("Quillora: saving over %1 would lose %2, and its window has closed; the edit is saved as a copy")
                 .arg(file, lost.join(QStringLiteral(", "))));
        copy = true;
      }
    }
    // No view is left to say that it failed: a notice does. The save stays pending until the
    // write has taken its own hold: a quit in between would end the process with the edit unwritten.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [=, pending = pending] {
      writeEditedScreenshot(image, file, copy, copy ? recordCopy : recordInPlace, locate,
                            [file, report = editing.reportWriteFailure, gone = editing.reportFileGone](
                                const std::optional<QString>& written, int errorNumber, bool fileGone) {
                              if (written) return;
                              qlog(QStringLiteral("Quillora: the edit of %1 could not be saved").arg(file));
                              PendingSaves::noteFailed();
                              if (fileGone && gone) gone(file);
                              else if (report) report(file, errorNumber);
                            });
    }, Qt::QueuedConnection);
  });
}

void RecentCapturePreviewContent::startWriting(const QImage& image, const QString& file, bool asCopy) {
  const RecentCaptureScreenshotEditing& editing = RecentCaptureScreenshotEditing::installed();
  QPointer<RecentCapturePreviewContent> self(this);
  const quint64 generation = m_generation;
  m_unseenFailure.reset();
  // The history learns of the file even when this view has gone meanwhile (its window closed
  // during the save): the rewritten file is a new file on disk, which its record must name.
  const std::function<void(const QString&)> record = asCopy ? m_subject.recordEditedCopy : m_subject.recordInPlaceEdit;
  const CaptureHistorySheetSubject subject = m_subject;
  // A failure is told in the editor while it is open; once it has gone (its window closed, the
  // editing ended) a notice tells it instead.
  writeEditedScreenshot(image, file, asCopy, record, [subject] { return subject.availableFileNow(); },
                        [self, generation, asCopy, file, report = editing.reportWriteFailure, gone = editing.reportFileGone](
                            const std::optional<QString>& written, int errorNumber, bool fileGone) {
                          // A quit closes the editor with the application: its label would go unread.
                          const bool editorShowsIt = self && generation == self->m_generation &&
                                                     self->m_isEditingScreenshot && !PendingSaves::quitUnderWay();
                          if (!written) PendingSaves::noteFailed();
                          if (self) self->finishSavingEditedScreenshot(generation, written, asCopy, errorNumber, fileGone);
                          if (!written && editorShowsIt && self) self->m_unseenFailure = UnseenFailure{file, errorNumber, fileGone};
                          if (!written && !editorShowsIt) {
                            if (fileGone && gone) gone(file);
                            else if (report) report(file, errorNumber);
                          }
                        });
}

void RecentCapturePreviewContent::writeEditedScreenshot(
    const QImage& image, const QString& file, bool asCopy, std::function<void(const QString&)> record,
    std::function<std::optional<QString>()> locate,
    std::function<void(const std::optional<QString>&, int errorNumber, bool fileGone)> done, int attempt) {
  // Held until the history has the file: a quit waits for it.
  PendingSaves::Token pending = PendingSaves::begin();
  const RecentCaptureScreenshotEditing editing = RecentCaptureScreenshotEditing::installed();
  // Where the file is now, not where it was when Save was pressed: renamed, it is followed; in
  // the Trash or gone, nothing is written (a copy beside it would bring it back).
  const std::optional<QString> now = locate ? locate() : std::optional<QString>(file);
  if (!now) {
    qlog(QStringLiteral("Quillora: %1 is gone or in the Trash; the edit is not saved").arg(file));
    QMetaObject::invokeMethod(QCoreApplication::instance(), [done, pending] {
      if (done) done(std::nullopt, ENOENT, true);
    }, Qt::QueuedConnection);
    return;
  }
  if (QFileInfo(*now).absoluteFilePath() != QFileInfo(file).absoluteFilePath())
    qlog(QStringLiteral("Quillora: %1 was renamed to %2; the edit follows it").arg(file, *now));
  const QString target = asCopy && editing.editedCopyPath ? editing.editedCopyPath(*now) : *now;
  PendingSaves::start([image, original = *now, target, asCopy, record = std::move(record), locate = std::move(locate),
                        done = std::move(done), editing, attempt, pending = std::move(pending)] {
    int errorNumber = 0;
    const std::optional<QString> written =
        editing.writeImage ? editing.writeImage(image, target, !asCopy, original, &errorNumber) : std::nullopt;
    // The save stays pending until the main thread has recorded it or started its next try: a
    // quit in between would end the process with the edit unwritten.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [=, pending = pending] {
      // The file left its name while it was being written: it is looked for again, a few times.
      if (!written && !asCopy && errorNumber == ENOENT && locate && attempt < 3) {
        writeEditedScreenshot(image, original, asCopy, record, locate, done, attempt + 1);
        return;
      }
      if (written && record) record(*written);
      if (done) done(written, errorNumber, false);
    }, Qt::QueuedConnection);
  });
}

void RecentCapturePreviewContent::finishSavingEditedScreenshot(quint64 generation, const std::optional<QString>& written,
                                                               bool asCopy, int errorNumber, bool fileGone) {
  m_isSavingScreenshot = false;
  if (m_savingLabel) m_savingLabel->hide();
  if (!written) {
    if (generation == m_generation && m_isEditingScreenshot) {
      // With the reason where the write told it: the user can act on a full disk.
      QString text = m_options.editFailureText;
      const auto& reason = RecentCaptureScreenshotEditing::installed().writeFailureReason;
      if (fileGone)
        text = tr("The edit was not saved: the file was moved to the Trash or is no longer there.");
      else if (errorNumber != 0 && reason && text.endsWith(QLatin1Char('.')))
        text = text.chopped(1) + QStringLiteral(": ") + reason(errorNumber) + QLatin1Char('.');
      m_screenshotEditError = text;
      if (m_editErrorLabel) CaptureHistorySheetParts::showError(m_editErrorLabel, m_screenshotEditError);
    }
    emit screenshotSaveFinished(false);
    return;
  }
  // The history has learnt of the file already, whatever the view shows now.
  if (generation != m_generation) {
    emit screenshotSaveFinished(true);
    return;
  }
  m_screenshotEditError.reset();
  const bool wasEditing = m_isEditingScreenshot;
  m_isEditingScreenshot = false;
  if (asCopy) {
    if (!reloadIfSavedOver()) rebuild();
  } else {
    m_screenshotImage = QImage();
    m_zoomState->setZoom(1);
    loadPreview();
  }
  if (wasEditing) emit editingScreenshotChanged(false);
  emit screenshotSaveFinished(true);
}

QString RecentCapturePreviewContent::messageText() const { return m_messageLabel ? m_messageLabel->text() : QString(); }

void RecentCapturePreviewContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_onScreen) return;
  m_onScreen = true;
  loadPreview();
}

void RecentCapturePreviewContent::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A minimised window hides its children too; only a real removal ends the preview.
  if (!m_onScreen || (window() && window()->isMinimized())) return;
  m_onScreen = false;
  releasePreview();
}

void RecentCapturePreviewContent::loadPreview() {
  const std::optional<QString> path = m_subject.availableFile();
  if (!path) {
    rebuild();
    return;
  }
  const quint64 generation = m_generation;
  QPointer<RecentCapturePreviewContent> self(this);
  if (m_subject.isRecording) {
    if (!m_playbackSession) m_playbackSession = new RecentCapturePlaybackSession(*path, this);
    if (!m_isAudioOnly) {
      const QString file = *path;
      QThreadPool::globalInstance()->start([self, generation, file] {
        const bool audioOnly = AudioPeaks::isAudioOnlyMedia(file);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, audioOnly] {
          if (!self || self->m_generation != generation || !self->m_playbackSession) return;
          self->m_isAudioOnly = audioOnly;
          self->rebuild();
        }, Qt::QueuedConnection);
      });
    }
    rebuild();
    return;
  }
  m_isLoadingScreenshot = true;
  m_loadError.reset();
  // Taken before the picture is read: a save over it from now on shows as a change.
  m_shownStamp = RecentCaptureFileStamp::of(*path);
  const quint64 load = ++m_load;
  rebuild();
  const QString file = *path;
  QThreadPool::globalInstance()->start([self, generation, load, file] {
    // In pixels: the views fit it by its aspect, and the editor works pixel for pixel.
    QImage image = loadImagePixels(file);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, load, image = std::move(image)] {
      // A result for an earlier file (or an earlier load of this one) is dropped.
      if (!self || self->m_generation != generation || self->m_load != load) return;
      self->m_isLoadingScreenshot = false;
      if (image.isNull()) {
        self->m_loadError = self->m_options.loadFailureText;
      } else {
        self->m_screenshotImage = image;
      }
      self->rebuild();
    }, Qt::QueuedConnection);
  });
}

void RecentCapturePreviewContent::endSession() {
  if (!m_playbackSession) return;
  RecentCapturePlaybackSession* session = m_playbackSession;
  m_playbackSession = nullptr;
  session->pause();
  session->tearDown();
  session->deleteLater();
}

void RecentCapturePreviewContent::releasePreview() {
  RecentCaptureFullscreenPresenter::dismissPlayer(true);
  RecentCaptureFullscreenPresenter::dismissScreenshot();
  // Views observing the session go first, then the session itself.
  if (m_shown && m_playbackSession) {
    m_shown->deleteLater();
    m_shown = nullptr;
  }
  endSession();
}

void RecentCapturePreviewContent::resetForNewEvent() {
  ++m_generation;
  if (m_shown) {
    m_shown->deleteLater();
    m_shown = nullptr;
  }
  endSession();
  m_screenshotImage = QImage();
  m_shownStamp.reset();
  m_loadError.reset();
  m_isAudioOnly.reset();
  m_isLoadingScreenshot = false;
  m_zoomState->setZoom(1);
  const bool wasEditing = m_isEditingScreenshot;
  m_isEditingScreenshot = false;
  m_screenshotEditError.reset();
  applyHeightLimit();
  if (wasEditing) emit editingScreenshotChanged(false);
  if (m_onScreen) {
    loadPreview();
  } else {
    rebuild();
  }
}

void RecentCapturePreviewContent::rebuild() {
  if (m_shown) {
    m_shown->hide();
    m_shown->deleteLater();
  }
  m_messageLabel = nullptr;
  m_editErrorLabel = nullptr;
  m_savingLabel = nullptr;
  QWidget* view = nullptr;
  m_showsFile = hasAvailableFile();
  if (!m_showsFile) {
    view = makeMessage(QStringLiteral("This file could not be found on disk."));
  } else if (m_loadError) {
    view = makeMessage(*m_loadError);
  } else if (m_subject.isRecording) {
    view = makeRecordingView();
  } else {
    view = makeScreenshotView();
  }
  m_shown = view;
  m_box->addWidget(view);
  view->show();
  emit previewChanged();
}

QWidget* RecentCapturePreviewContent::makeMessage(const QString& text) {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("previewMessage"));
  auto* stack = new QVBoxLayout(page);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(12);
  stack->addStretch(1);
  stack->addWidget(new PreviewMessageSymbol(page), 0, Qt::AlignHCenter);
  QLabel* label = CaptureHistorySheetParts::subheadlineLabel(text, page);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  stack->addWidget(label);
  stack->addStretch(1);
  m_messageLabel = label;
  return page;
}

QWidget* RecentCapturePreviewContent::makeLoading() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("previewLoading"));
  auto* stack = new QVBoxLayout(page);
  stack->addStretch(1);
  auto* bar = new QProgressBar(page);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumWidth(160);
  stack->addWidget(bar, 0, Qt::AlignHCenter);
  QLabel* title = CaptureHistorySheetParts::subheadlineLabel(QStringLiteral("Loading preview\u2026"), page);
  title->setAlignment(Qt::AlignCenter);
  stack->addWidget(title);
  stack->addStretch(1);
  return page;
}

QWidget* RecentCapturePreviewContent::makeScreenshotView() {
  if (m_isLoadingScreenshot) return makeLoading();
  if (m_screenshotImage.isNull()) return makeMessage(QStringLiteral("Could not load preview."));
  const RecentCaptureScreenshotEditing& editing = RecentCaptureScreenshotEditing::installed();
  if (m_isEditingScreenshot && m_options.allowsScreenshotEditing && editing.isInstalled()) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("previewEditing"));
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    QPointer<RecentCapturePreviewContent> self(this);
    RecentCaptureScreenshotEditing::EditorHost host;
    host.image = m_screenshotImage;
    host.accent = m_subject.tint;
    host.canSaveInPlace = canSaveEditedScreenshotInPlace();
    // A Save is the user's, not this view's: if the window has closed by the time the picture
    // is rendered, the file it showed is written all the same (nothing is left to show it).
    const std::optional<QString> file = m_subject.file();
    auto writeWithoutView = [file, subject = m_subject, edited = m_shownStamp](const QImage& image, bool asCopy) {
      if (file)
        saveUnattended(image, *file, asCopy, subject.recordEditedCopy, subject.recordInPlaceEdit,
                       [subject] { return subject.availableFileNow(); }, edited);
    };
    host.onSave = [self, writeWithoutView](const QImage& image) {
      if (self) self->saveEditedScreenshot(image, false);
      else writeWithoutView(image, false);
    };
    host.onSaveCopy = [self, writeWithoutView](const QImage& image) {
      if (self) self->saveEditedScreenshot(image, true);
      else writeWithoutView(image, true);
    };
    host.onCancel = [self] {
      if (self) self->setEditingScreenshot(false);
    };
    QWidget* editor = editing.makeEditor(host, page);
    stack->addWidget(editor, 1);
    QLabel* error = CaptureHistorySheetParts::errorLabel(page);
    error->setAlignment(Qt::AlignCenter);
    CaptureHistorySheetParts::showError(error, m_screenshotEditError);
    stack->addWidget(error);
    m_editErrorLabel = error;
    QLabel* saving = CaptureHistorySheetParts::captionLabel(QStringLiteral("Saving\u2026"), true, page);
    saving->setObjectName(QStringLiteral("previewSavingLabel"));
    saving->setAlignment(Qt::AlignCenter);
    saving->setVisible(m_isSavingScreenshot);
    stack->addWidget(saving);
    m_savingLabel = saving;
    return page;
  }
  if (m_options.allowsScreenshotZoom) {
    QPointer<RecentCapturePreviewContent> self(this);
    const QImage image = m_screenshotImage;
    const QColor accent = m_subject.tint;
    return new RecentCaptureScreenshotZoomPreview(
        image, m_options.maxPreviewHeight, accent, QUuid::fromString(m_subject.id), m_zoomState,
        [self, image, accent] {
          if (self) RecentCaptureFullscreenPresenter::presentScreenshot(image, self->m_zoomState, accent);
        },
        this);
  }
  return new RecentCapturePlainImageView(m_screenshotImage, this);
}

QWidget* RecentCapturePreviewContent::makeRecordingView() {
  const std::optional<QString> path = m_subject.file();
  if (!m_playbackSession || !path || !m_isAudioOnly) return makeLoading();
  if (*m_isAudioOnly)
    return new RecentCaptureAudioWaveformPreview(m_playbackSession, *path, m_subject.tint,
                                                 m_options.isCompactPlayback, this);
  return new RecentCapturePlaybackView(m_playbackSession, m_subject.tint, m_options.isCompactPlayback, this);
}

// ---------------------------------------------------------------------------------------------

RecentCapturePlainImageView::RecentCapturePlainImageView(const QImage& image, QWidget* parent)
    : QWidget(parent), m_image(image) {
  setObjectName(QStringLiteral("previewPlainImage"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSizeF RecentCapturePlainImageView::fittedSize(const QSizeF& image, const QSizeF& offered) {
  if (image.width() <= 0 || image.height() <= 0 || offered.width() <= 0 || offered.height() <= 0) return offered;
  const double scale = std::min(offered.width() / image.width(), offered.height() / image.height());
  return {image.width() * scale, image.height() * scale};
}

void RecentCapturePlainImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 8, 8);
  p.setClipPath(clip);
  p.fillRect(rect(), palette().color(QPalette::Button));
  const QSizeF drawn = fittedSize(m_image.deviceIndependentSize(), QSizeF(size()));
  const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
  p.drawImage(target, m_image);
}
