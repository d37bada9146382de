#include "support/updates/views/app_update_save_window.h"

#include "platform/desktop/file_manager_reveal.h"
#include "platform/foundation/scheduler.h"
#include "ui/windows/views/window_placement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPointer<AppUpdateSaveWindow> currentSaveWindow;
}  // namespace

AppUpdateSaveWindow::AppUpdateSaveWindow() = default;

AppUpdateSaveWindow::~AppUpdateSaveWindow() = default;

AppUpdateSaveWindow* AppUpdateSaveWindow::current() { return currentSaveWindow.data(); }

AppUpdateSaveWindow* AppUpdateSaveWindow::begin(const QUrl& url, const QString& sha256, qint64 declaredBytes) {
  return begin(url, sha256, declaredBytes, Scheduler::main());
}

AppUpdateSaveWindow* AppUpdateSaveWindow::begin(const QUrl& url, const QString& sha256, qint64 declaredBytes,
                                                Scheduler& scheduler) {
  // A previous window only stops being current; its panel stays open and it stays alive.
  auto* window = new AppUpdateSaveWindow;
  currentSaveWindow = window;
  window->showSaving();
  window->m_downloading = true;
  QPointer<AppUpdateSaveWindow> guard(window);
  window->m_downloadId = downloadUpdate(
      url, sha256, declaredBytes,
      [guard](const AppUpdateSaveResult& result) {
        if (!guard) return;
        guard->m_downloading = false;
        guard->showResult(result);
        // A failure is said even when the window was closed while saving: it comes back with it.
        if (!result.savedFile && guard->m_panelClosed && result.error != AppUpdateSaveError::cancelled &&
            !QCoreApplication::closingDown()) {
          guard->m_panelClosed = false;
          guard->presentPanel(QStringLiteral("Download Failed"));
          guard->m_okButton->setFocus();
        }
        guard->releaseWhenFinished();
      },
      scheduler);
  return window;
}

void AppUpdateSaveWindow::showSaving() {
  m_savedPath.reset();
  buildPanel();
  m_messageField->setText(QStringLiteral("Saving the update to Downloads\u2026"));
  m_finderButton->hide();
  m_okButton->hide();
  m_cancelButton->show();
  presentPanel(QStringLiteral("Saving to Downloads"));
}

void AppUpdateSaveWindow::showResult(const AppUpdateSaveResult& result) {
  m_cancelButton->hide();
  if (result.savedFile) {
    m_savedPath = result.savedFile->path;
    m_messageField->setText(QStringLiteral("Saved %1 to Downloads.").arg(result.savedFile->name));
    m_finderButton->show();
    m_okButton->show();
    m_panel->setWindowTitle(QStringLiteral("Saved to Downloads"));
  } else {
    m_savedPath.reset();
    m_messageField->setText(result.failureText());
    m_finderButton->hide();
    m_okButton->show();
    m_panel->setWindowTitle(QStringLiteral("Download Failed"));
  }
  if (!m_panelClosed) m_okButton->setFocus();
}

void AppUpdateSaveWindow::buildPanel() {
  if (m_panel) return;
  m_panel = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  m_panel->setObjectName(QStringLiteral("AppUpdateSaveWindow"));
  m_panel->setFixedSize(420, 120);

  m_messageField = new QLabel(m_panel.get());
  m_messageField->setObjectName(QStringLiteral("message"));
  m_messageField->setTextFormat(Qt::PlainText);  // file names from elsewhere are never markup
  m_messageField->setWordWrap(true);
  m_messageField->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  m_finderButton = new QPushButton(QStringLiteral("Show in File Manager"), m_panel.get());
  m_finderButton->setAutoDefault(false);
  m_okButton = new QPushButton(QStringLiteral("OK"), m_panel.get());
  m_okButton->setDefault(true);  // Return
  m_cancelButton = new QPushButton(QStringLiteral("Cancel"), m_panel.get());
  m_cancelButton->setAutoDefault(false);
  connect(m_cancelButton, &QPushButton::clicked, this, &AppUpdateSaveWindow::cancelDownload);
  connect(m_finderButton, &QPushButton::clicked, this, &AppUpdateSaveWindow::showInFileManager);
  connect(m_okButton, &QPushButton::clicked, this, &AppUpdateSaveWindow::dismiss);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(m_cancelButton);
  row->addWidget(m_finderButton);
  row->addWidget(m_okButton);
  auto* column = new QVBoxLayout(m_panel.get());
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(16);
  column->addWidget(m_messageField, 1);
  column->addLayout(row);

  // Escape, the close button and OK all end here.
  connect(m_panel.get(), &QDialog::finished, this, &AppUpdateSaveWindow::panelClosed);
}

void AppUpdateSaveWindow::presentPanel(const QString& title) {
  m_panel->setWindowTitle(title);
  WindowPlacement::centreOnScreen(m_panel.get());
  m_panel->show();
  m_panel->raise();
  m_panel->activateWindow();
}

QString AppUpdateSaveWindow::message() const { return m_messageField ? m_messageField->text() : QString(); }

bool AppUpdateSaveWindow::isShowInFileManagerVisible() const { return m_finderButton && !m_finderButton->isHidden(); }

bool AppUpdateSaveWindow::isOKVisible() const { return m_okButton && !m_okButton->isHidden(); }

bool AppUpdateSaveWindow::isCancelVisible() const { return m_cancelButton && !m_cancelButton->isHidden(); }

void AppUpdateSaveWindow::cancelDownload() {
  // The completion runs inside, staging file already gone; then the window has nothing to say.
  if (m_downloading) cancelUpdateDownload(m_downloadId);
  dismiss();
}

void AppUpdateSaveWindow::showInFileManager() {
  if (!m_savedPath) return;
  const QString name = QFileInfo(*m_savedPath).fileName();
  QPointer<AppUpdateSaveWindow> self(this);
  FileManagerReveal::showItems({*m_savedPath}, [self, name](FileManagerReveal::Outcome outcome) {
    // Nothing on screen would otherwise answer the press: the window says where the file is.
    if (outcome == FileManagerReveal::Outcome::failed && self && self->m_messageField)
      self->m_messageField->setText(
          QStringLiteral("No file manager could show %1. It was saved to Downloads.").arg(name));
  });
}

void AppUpdateSaveWindow::dismiss() {
  if (m_panel && m_panel->isVisible()) m_panel->accept();
}

void AppUpdateSaveWindow::panelClosed() {
  m_panelClosed = true;
  if (currentSaveWindow == this) currentSaveWindow = nullptr;
  releaseWhenFinished();
}

void AppUpdateSaveWindow::releaseWhenFinished() {
  if (m_panelClosed && !m_downloading) deleteLater();
}
