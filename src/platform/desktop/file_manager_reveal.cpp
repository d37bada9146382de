#include "platform/desktop/file_manager_reveal.h"

#include "platform/desktop/folder_handler.h"
#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QMetaObject>
#include <memory>
#include <utility>

namespace FileManagerReveal {

namespace {

FolderOpener& folderOpener() {
  static FolderOpener opener;
  return opener;
}

// The caller's completion, run exactly once: a request dropped before it could run (the
// application quitting with it still queued, the reply never coming) ends as `failed`.
class OnceCompletion {
 public:
  explicit OnceCompletion(Completion completion) : m_completion(std::move(completion)) {}
  ~OnceCompletion() { (*this)(Outcome::failed); }
  OnceCompletion(const OnceCompletion&) = delete;
  OnceCompletion& operator=(const OnceCompletion&) = delete;
  void operator()(Outcome outcome) {
    Completion completion = std::exchange(m_completion, nullptr);
    if (completion) completion(outcome);
  }

 private:
  Completion m_completion;
};
using SharedCompletion = std::shared_ptr<OnceCompletion>;

void finish(const SharedCompletion& completion, Outcome outcome) { (*completion)(outcome); }

void openFolderOf(const QString& path, Fallback fallback, const SharedCompletion& completion) {
  if (fallback == Fallback::none) {
    qlog(QStringLiteral("ℹ️ No file manager answered; the saved file is not revealed"));
    finish(completion, Outcome::failed);
    return;
  }
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
  const FolderOpener& custom = folderOpener();
  const bool opened = custom ? custom(folder) : FolderHandler::open(folder);
  finish(completion, opened ? Outcome::openedFolder : Outcome::failed);
}

}  // namespace

void setFolderOpener(FolderOpener opener) { folderOpener() = std::move(opener); }

void showItems(const QStringList& paths, Completion completion, Fallback fallback) {
  auto once = std::make_shared<OnceCompletion>(std::move(completion));
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    finish(once, Outcome::failed);
    return;
  }
  QMetaObject::invokeMethod(
      app,
      [paths, fallback, completion = std::move(once)] {
        if (paths.isEmpty()) {
          finish(completion, Outcome::failed);
          return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
          openFolderOf(paths.first(), fallback, completion);
          return;
        }
        QStringList uris;
        for (const QString& path : paths) uris.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << uris << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, QCoreApplication::instance(),
                         [first = paths.first(), fallback, completion](QDBusPendingCallWatcher* w) {
                           w->deleteLater();
                           if (w->isError()) openFolderOf(first, fallback, completion);
                           else finish(completion, Outcome::shownInFileManager);
                         });
      },
      Qt::QueuedConnection);
}

}  // namespace FileManagerReveal
