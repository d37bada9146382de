#include "platform/desktop/widgets_file_chooser.h"

#include "platform/desktop/pinned_window_stacking.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QThread>
#include <QTreeView>
#include <memory>
#include <utility>

namespace {

// What the dialog holds selected, kept only where something exists, absolute and in order.
QStringList existingChoice(const QStringList& selected) {
  QStringList chosen;
  for (const QString& path : selected) {
    const QFileInfo info(path);
    if (info.exists() && !chosen.contains(info.absoluteFilePath())) chosen.append(info.absoluteFilePath());
  }
  return chosen;
}

// The places down the dialog's side as wide as their names (a home folder's name is cut to a few
// letters at Qt's width, and the column scrolls sideways), up to a third of the dialog: the
// splitter keeps the column at least that wide however the dialog is laid out.
void fitPlacesColumn(QFileDialog* dialog) {
  auto* places = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
  if (!places) return;
  const int wanted =
      places->sizeHintForColumn(0) + 2 * places->frameWidth() + places->verticalScrollBar()->sizeHint().width() + 4;
  places->setMinimumWidth(std::min(wanted, dialog->sizeHint().width() / 3));
}

// Choosing a folder, the folders' size (always empty) and type (always "Folder") say nothing:
// their room goes to the names and dates, which then fit without scrolling sideways. The date is
// as wide as its text (at Qt's width for it, it is cut in the middle) and the names take the rest.
void keepFolderColumns(QFileDialog* dialog) {
  auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!details) return;
  details->setColumnHidden(1, true);
  details->setColumnHidden(2, true);
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
}

}  // namespace

WidgetsFileChooser::~WidgetsFileChooser() { dismissAll(); }

void WidgetsFileChooser::dismissAll() {
  const QList<OpenDialog> open = std::exchange(m_open, {});
  for (const OpenDialog& entry : open)
    if (entry.dialog) entry.cancel();
}

void WidgetsFileChooser::choose(const FileChooserRequest& request, Completion completion) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    if (completion) completion({});
    return;
  }
  if (QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(app, [this, request, completion] { choose(request, completion); }, Qt::QueuedConnection);
    return;
  }
  // Over the window it was asked from, wherever the pointer is.
  QWidget* host = qobject_cast<QWidget*>(request.over.data());
  if (host) host = host->window();
  if (!host) host = QApplication::activeWindow();
  auto* dialog = new QFileDialog(host, request.title.isEmpty() ? request.prompt : request.title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setDirectory(request.directory.isEmpty() ? QDir::homePath() : request.directory);
  if (!request.prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, request.prompt);
  switch (request.selection) {
    case FileChooserRequest::Selection::folder:
      dialog->setFileMode(QFileDialog::Directory);
      dialog->setOption(QFileDialog::ShowDirsOnly);
      keepFolderColumns(dialog);
      break;
    case FileChooserRequest::Selection::files:
    case FileChooserRequest::Selection::filesAndFolders:
      dialog->setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
      break;
  }

  auto done = std::make_shared<bool>(false);
  auto finish = [done, completion](const QStringList& paths) {
    if (*done) return;
    *done = true;
    if (completion) completion(paths);
  };
  const bool foldersToo = request.selection == FileChooserRequest::Selection::filesAndFolders;
  const bool several = request.allowsMultiple;
  if (foldersToo) {
    // Qt's open mode would step into a selected folder instead of choosing it: the accept button
    // takes the selection as it stands, folders included.
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
      QObject::disconnect(buttons, &QDialogButtonBox::accepted, dialog, nullptr);
      QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, finish, several] {
        QStringList chosen = existingChoice(dialog->selectedFiles());
        if (chosen.isEmpty()) return;
        if (!several) chosen = chosen.mid(0, 1);
        finish(chosen);
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
      });
    }
  }
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finish](int result) {
    finish(result == QDialog::Accepted ? existingChoice(dialog->selectedFiles()) : QStringList());
  });
  QObject::connect(dialog, &QObject::destroyed, app, [finish] { finish({}); });
  auto cancel = [dialog, finish] {
    finish({});
    dialog->reject();
  };
  // Quitting answers Cancel before anything is torn down.
  QObject::connect(app, &QCoreApplication::aboutToQuit, dialog, cancel);
  m_open.removeIf([](const OpenDialog& entry) { return entry.dialog.isNull(); });
  m_open.append({dialog, cancel});
  // Asked for from a window while another of ours is pinned (Text to Speech), it opens over both.
  keepAbovePinnedWindows(dialog);
  fitPlacesColumn(dialog);
  dialog->open();
}
