#include "diagnostics/diagnostics_window.h"

#include "diagnostics/capture_run_journal.h"
#include "diagnostics/capture_run_observer.h"
#include "diagnostics/diagnostics_window_model.h"
#include "platform/foundation/window_frame_geometry.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPointer<DiagnosticsWindowController> g_current;
DiagnosticsWindowController::SaveLocationChooser g_chooser;

void chooseWithDialog(QWidget* parent, const QString& proposedPath, std::function<void(const QString&)> done) {
  auto* dialog = new QFileDialog(parent, QStringLiteral("Export Diagnostics"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
  dialog->setNameFilter(QStringLiteral("Plain text (*.txt)"));
  dialog->setDefaultSuffix(QStringLiteral("txt"));
  dialog->selectFile(proposedPath);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString& path) {
    if (!path.isEmpty()) done(path);
  });
  dialog->open();  // a sheet on the diagnostics window; never blocks the caller
}

QList<QRectF> screenFrames() {
  QList<QRectF> frames;
  for (const QScreen* screen : QGuiApplication::screens()) frames.append(screen->availableGeometry());
  return frames;
}

}  // namespace

// The window itself: hands its close and user resizes to the controller.
class DiagnosticsWindow : public QWidget {
 public:
  explicit DiagnosticsWindow(DiagnosticsWindowController* controller) : m_controller(controller) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (m_controller) m_controller->windowShown();
  }
  void closeEvent(QCloseEvent* event) override {
    if (m_controller) m_controller->windowWillClose();
    QWidget::closeEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Only the user's own resizing (from the window system) is remembered.
    if (m_controller && isVisible() && event->spontaneous()) m_controller->saveFrame();
  }

 private:
  QPointer<DiagnosticsWindowController> m_controller;
};

DiagnosticsWindowController::Dependencies DiagnosticsWindowController::Dependencies::shared() {
  return {&CaptureRunObserver::shared(), &CaptureRunJournal::shared(), &UserDefaults::standard(),
          &NotificationCenter::defaultCenter()};
}

DiagnosticsWindowController::DiagnosticsWindowController(const Dependencies& dependencies, QObject* parent)
    : QObject(parent),
      m_deps(dependencies),
      m_session(new DiagnosticsWindowSession(this)),
      m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  buildWindow();
  m_session->controller = this;
  connect(m_deps.observer, &CaptureRunObserver::stateChanged, this, [this] {
    refresh();
    scrollToEnd();
  });
  connect(m_deps.journal, &CaptureRunJournal::recordsChanged, this, [this] {
    refresh();
    scrollToEnd();
  });
  setPinned(false);
  refresh();
}

DiagnosticsWindowController::~DiagnosticsWindowController() {
  if (g_current == this) g_current = nullptr;
  delete m_window.data();
}

DiagnosticsWindowController* DiagnosticsWindowController::current() { return g_current.data(); }

DiagnosticsWindowController* DiagnosticsWindowController::open(const Dependencies& dependencies) {
  DiagnosticsWindowController* controller = g_current.data();
  if (!controller || !controller->window()) {
    controller = new DiagnosticsWindowController(dependencies);
    g_current = controller;
  }
  QWidget* window = controller->window();
  window->show();
  window->raise();
  window->activateWindow();
  controller->postVisibilityChanged();
  return controller;
}

void DiagnosticsWindowController::setSaveLocationChooser(SaveLocationChooser chooser) { g_chooser = std::move(chooser); }

QWidget* DiagnosticsWindowController::window() const { return m_window.data(); }

void DiagnosticsWindowController::buildWindow() {
  m_window = new DiagnosticsWindow(this);
  m_window->setObjectName(QStringLiteral("DiagnosticsWindow"));
  m_window->setWindowTitle(QStringLiteral("Diagnostics"));
  m_window->setMinimumSize(int(DiagnosticsWindowModel::kMinimumWidth), int(DiagnosticsWindowModel::kMinimumHeight));
  m_window->resize(int(DiagnosticsWindowModel::kInitialWidth), int(DiagnosticsWindowModel::kInitialHeight));

  auto* outer = new QVBoxLayout(m_window);
  outer->setContentsMargins(24, 16, 24, 24);
  outer->setSpacing(14);

  auto* titleRow = new QHBoxLayout();
  auto* title = new QLabel(QStringLiteral("Diagnostics"), m_window);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  m_pin = new QPushButton(QStringLiteral("Pin"), m_window);
  m_pin->setObjectName(QStringLiteral("pinButton"));
  m_pin->setCheckable(true);
  m_pin->setToolTip(QStringLiteral("Keep the window above other windows"));
  connect(m_pin, &QPushButton::clicked, this, [this] { setPinned(!m_session->isWindowPinned()); });
  titleRow->addWidget(title);
  titleRow->addStretch(1);
  titleRow->addWidget(m_pin);
  outer->addLayout(titleRow);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  m_status = new QLabel(m_window);
  m_status->setObjectName(QStringLiteral("statusLabel"));
  m_status->setForegroundRole(QPalette::PlaceholderText);
  header->addWidget(m_status);
  header->addStretch(1);
  header->addSpacing(8);
  m_copy = new QPushButton(QStringLiteral("Copy"), m_window);
  m_copy->setObjectName(QStringLiteral("copyButton"));
  m_copy->setAccessibleName(QStringLiteral("Copy"));
  m_copy->setToolTip(QStringLiteral("Copy the environment snapshot and transcript"));
  m_export = new QPushButton(QStringLiteral("Export\u2026"), m_window);
  m_export->setObjectName(QStringLiteral("exportButton"));
  m_export->setAccessibleName(QStringLiteral("Export"));
  m_export->setToolTip(QStringLiteral("Save the environment snapshot and transcript"));
  auto* remove = new QPushButton(QStringLiteral("Delete diagnostics"), m_window);
  remove->setObjectName(QStringLiteral("deleteButton"));
  remove->setAccessibleName(QStringLiteral("Delete diagnostics"));
  remove->setToolTip(QStringLiteral("Delete the diagnostic log after confirmation"));
  connect(m_copy, &QPushButton::clicked, this, &DiagnosticsWindowController::copy);
  connect(m_export, &QPushButton::clicked, this, &DiagnosticsWindowController::exportDiagnostics);
  connect(remove, &QPushButton::clicked, this, &DiagnosticsWindowController::deleteDiagnostics);
  header->addWidget(m_copy);
  header->addWidget(m_export);
  header->addWidget(remove);
  outer->addLayout(header);

  m_text = new QPlainTextEdit(m_window);
  m_text->setObjectName(QStringLiteral("diagnosticsText"));
  m_text->setReadOnly(true);
  m_text->setTabChangesFocus(true);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(m_text, 1);

  const auto stored = m_deps.defaults->stringValue(DiagnosticsWindowModel::frameKey());
  if (const auto frame = DiagnosticsWindowModel::restorableFrame(stored, screenFrames())) {
    m_window->setGeometry(frame->toRect());
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    m_window->move(
        WindowFrameGeometry::centredFrame(QSizeF(m_window->size()), QRectF(screen->availableGeometry())).topLeft().toPoint());
  }
}

QString DiagnosticsWindowController::exportText() const {
  return DiagnosticsWindowModel::exportText(m_deps.observer->isSessionActive(), m_deps.observer->activeRunEnvironment(),
                                            m_deps.observer->transcript(), m_deps.journal->text());
}

QString DiagnosticsWindowController::displayText() const {
  return DiagnosticsWindowModel::displayText(m_deps.observer->isSessionActive(), m_deps.observer->activeRunEnvironment(),
                                             m_deps.observer->transcript(), m_deps.journal->text());
}

QString DiagnosticsWindowController::statusText() const {
  return DiagnosticsWindowModel::statusText(m_deps.observer->isSessionActive(), int(m_deps.journal->records().size()));
}

void DiagnosticsWindowController::refresh() {
  if (!m_window) return;
  m_status->setText(statusText());
  const QString text = displayText();
  if (m_text->toPlainText() != text) m_text->setPlainText(text);
  const bool blank = DiagnosticsWindowModel::isBlank(exportText());
  m_copy->setEnabled(!blank);
  m_export->setEnabled(!blank);
}

void DiagnosticsWindowController::scrollToEnd() {
  // After the new text has been laid out.
  QPointer<QPlainTextEdit> text(m_text);
  QTimer::singleShot(0, this, [text] {
    if (text) text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
  });
}

void DiagnosticsWindowController::windowShown() {
  if (!m_deps.observer->isSessionActive()) m_deps.journal->reload();
  refresh();
  scrollToEnd();
}

void DiagnosticsWindowController::setPinned(bool pinned) {
  m_session->setWindowPinned(pinned);
  m_pinSession->window = m_window.data();
  m_pinSession->setPinned(pinned);
  if (m_window) {
    m_pin->setChecked(pinned);
    m_pin->setText(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
  }
  postVisibilityChanged();
}

void DiagnosticsWindowController::copy() {
  const QString text = exportText();
  if (DiagnosticsWindowModel::isBlank(text)) return;
  QGuiApplication::clipboard()->setText(text);
}

void DiagnosticsWindowController::exportDiagnostics() {
  const QString text = exportText();
  if (DiagnosticsWindowModel::isBlank(text)) return;
  const QString proposed = QDir(StandardFolders::documents())
                               .filePath(DiagnosticsWindowModel::exportFileName(QDateTime::currentDateTime()));
  QPointer<DiagnosticsWindowController> self(this);
  auto write = [self, text](const QString& path) {
    QString error;
    if (AtomicFile::write(path, text.toUtf8(), &error)) return;
    AlertRequest alert;
    alert.title = QStringLiteral("Couldn\u2019t Export Diagnostics");
    alert.message = error;
    alert.buttons = {QStringLiteral("OK")};
    alert.style = AlertRequest::Style::warning;
    AlertPresenter::current().present(alert, [](int) {});
  };
  (g_chooser ? g_chooser : chooseWithDialog)(m_window, proposed, write);
}

void DiagnosticsWindowController::deleteDiagnostics() {
  AlertRequest confirm;
  confirm.title = QStringLiteral("Delete diagnostics?");
  confirm.message = QStringLiteral("The diagnostic log will be permanently deleted and cannot be restored.");
  confirm.buttons = {QStringLiteral("Cancel"), QStringLiteral("Delete diagnostics")};
  confirm.cancelButton = 0;
  confirm.defaultButton = 0;
  confirm.destructiveButton = 1;
  confirm.style = AlertRequest::Style::warning;
  QPointer<DiagnosticsWindowController> self(this);
  CaptureRunJournal* journal = m_deps.journal;
  CaptureRunObserver* observer = m_deps.observer;
  NotificationCenter* center = m_deps.center;
  AlertPresenter::current().present(confirm, [journal, observer, center](int index) {
    if (index != 1) return;
    journal->deleteAll();
    observer->publishSnapshot(observer->buffer().reset());
    // Other diagnostic stores (the web-capture scan log with its page images) empty themselves.
    if (center) center->post(QStringLiteral("QuilloraDiagnosticsDeleted"));
  });
}

void DiagnosticsWindowController::saveFrame() {
  if (!m_window) return;
  m_deps.defaults->set(DiagnosticsWindowModel::frameKey(), WindowFrameString::encode(QRectF(m_window->geometry())));
}

void DiagnosticsWindowController::windowWillClose() {
  saveFrame();
  if (g_current == this) g_current = nullptr;
  postVisibilityChanged();
  deleteLater();
}

void DiagnosticsWindowController::postVisibilityChanged() {
  m_deps.center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

DiagnosticsTextExportSheet::DiagnosticsTextExportSheet(const QString& title, const QString& text,
                                                       const QString& copyButtonTitle, QWidget* parent)
    : QWidget(parent), m_title(title), m_text(text) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(16);
  auto* body = new QLabel(text.isEmpty() ? QStringLiteral("\u2014") : text, this);
  body->setObjectName(QStringLiteral("sheetText"));
  body->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  body->setTextInteractionFlags(Qt::TextSelectableByMouse);
  body->setWordWrap(true);
  body->setTextFormat(Qt::PlainText);
  auto* copy = new QPushButton(copyButtonTitle, this);
  copy->setObjectName(QStringLiteral("sheetCopyButton"));
  copy->setEnabled(!DiagnosticsWindowModel::isBlank(text));
  connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_text); });
  layout->addWidget(body);
  layout->addWidget(copy);
  setMaximumWidth(900);
}
