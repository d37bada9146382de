#include "archiver/interface/archiver_ql_preview_controller.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QDesktopServices>

namespace {

bool openWithDesktopHandler(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace

ArchiverQLPreviewController& ArchiverQLPreviewController::shared() {
  static ArchiverQLPreviewController instance;
  return instance;
}

ArchiverQLPreviewController::ArchiverQLPreviewController(Opener opener) { setOpener(std::move(opener)); }

void ArchiverQLPreviewController::setOpener(Opener opener) {
  m_opener = opener ? std::move(opener) : Opener(openWithDesktopHandler);
}

std::optional<QUrl> ArchiverQLPreviewController::previewItem(int /*index*/) const { return m_previewURL; }

void ArchiverQLPreviewController::preview(const QUrl& url) {
  m_previewURL = url;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    m_opener(url);
    return;
  }
  // Whether the previewer is there is asked without waiting: the answer decides the door.
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  ask << kPreviewerService;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, kPreviewerAnswerMs));
  const Opener opener = m_opener;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, url, opener] {
    watcher->deleteLater();
    const QDBusPendingReply<bool> reply = *watcher;
    if (!reply.isValid() || !reply.value()) {
      opener(url);
      return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPreviewerService, kPreviewerPath, kPreviewerService,
                                                       QStringLiteral("ShowFile"));
    // The URI, no parent window, not closing when already shown.
    call << url.toString(QUrl::FullyEncoded) << 0 << false;
    // Fire and forget: the previewer answers nothing worth waiting for.
    QDBusConnection::sessionBus().asyncCall(call, kPreviewerAnswerMs);
  });
}
