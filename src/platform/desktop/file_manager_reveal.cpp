#include "platform/desktop/file_manager_reveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMetaObject>

namespace FileManagerReveal {

namespace {

FolderOpener& folderOpener() {
  static FolderOpener opener;
  return opener;
}

void finish(const Completion& completion, Outcome outcome) {
  if (completion) completion(outcome);
}

void openFolderOf(const QString& path, const Completion& completion) {
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
  const FolderOpener& custom = folderOpener();
  const bool opened = custom ? custom(folder) : QDesktopServices::openUrl(folder);
  finish(completion, opened ? Outcome::openedFolder : Outcome::failed);
}

}  // namespace

void setFolderOpener(FolderOpener opener) { folderOpener() = std::move(opener); }

void showItems(const QStringList& paths, Completion completion) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [paths, completion = std::move(completion)] {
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
