#include "archiver/interface/archiver_ql_preview_controller.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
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
  QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
  if (names && names->isServiceRegistered(kPreviewerService).value()) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPreviewerService, kPreviewerPath, kPreviewerService,
                                                       QStringLiteral("ShowFile"));
    // The URI, no parent window, not closing when already shown.
    call << url.toString(QUrl::FullyEncoded) << 0 << false;
    // Fire and forget: the previewer answers nothing worth waiting for.
    bus.asyncCall(call);
    return;
  }
  m_opener(url);
}
