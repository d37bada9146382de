#include "capture_targets/views/own_window_views.h"

#include "capture/screenshot/window_preview_capture.h"
#include "capture_targets/quillora_own_window_recording_resolver.h"
#include "platform/capture/x11_window_list.h"
#include "platform/foundation/notification_center.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

std::optional<QImage> renderOwnTopLevel(quint32 windowID) {
  if (windowID == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (quint32(widget->internalWinId()) != windowID) continue;  // never makes a window native
    if (widget->width() <= 0 || widget->height() <= 0) return std::nullopt;
    const QImage image = widget->grab().toImage();
    if (image.isNull()) return std::nullopt;
    return image;
  }
  return std::nullopt;
}

class OwnWindowVisibilityFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
      auto* widget = qobject_cast<QWidget*>(watched);
      // Menus and tool tips are never windows a user picks.
      const bool transient = widget && (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip);
      if (widget && widget->isWindow() && !transient && !event->spontaneous()) {
        X11WindowList::invalidateRecent();
        NotificationCenter::defaultCenter().post(QuilloraOwnWindowRecordingResolver::kOwnWindowsVisibilityChanged);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

namespace OwnWindowViews {

void installOwnWindowRenderer() { WindowPreviewCapture::setOwnWindowRenderer(&renderOwnTopLevel); }

void installVisibilityNotices() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  static OwnWindowVisibilityFilter* filter = nullptr;
  if (filter) return;
  filter = new OwnWindowVisibilityFilter(app);
  app->installEventFilter(filter);
}

}  // namespace OwnWindowViews
