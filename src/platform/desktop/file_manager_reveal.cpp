#include "platform/desktop/file_manager_reveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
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

void openFolderOf(const QString& path, const SharedCompletion& completion) {
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
  const FolderOpener& custom = folderOpener();
  const bool opened = custom ? custom(folder) : QDesktopServices::openUrl(folder);
  finish(completion, opened ? Outcome::openedFolder : Outcome::failed);
}

}  // namespace

void setFolderOpener(FolderOpener opener) { folderOpener() = std::move(opener); }

void showItems(const QStringList& paths, Completion completion) {
  auto once = std::make_shared<OnceCompletion>(std::move(completion));
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    finish(once, Outcome::failed);
    return;
  }
  QMetaObject::invokeMethod(
      app,
      [paths, completion = std::move(once)] {
        if (paths.isEmpty()) {
          finish(completion, Outcome::failed);
          return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
          openFolderOf(paths.first(), completion);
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
                         [first = paths.first(), completion](QDBusPendingCallWatcher* w) {
                           w->deleteLater();
                           if (w->isError()) openFolderOf(first, completion);
                           else finish(completion, Outcome::shownInFileManager);
                         });
      },
      Qt::QueuedConnection);
}

}  // namespace FileManagerReveal
