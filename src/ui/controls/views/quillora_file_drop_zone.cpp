#include "ui/controls/views/quillora_file_drop_zone.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QTimer>

QuilloraFileDropZone::QuilloraFileDropZone(QWidget* area, FileURLsHandler onFileURLs, bool allowsClickThrough)
    : QObject(area), m_area(area), m_onFileURLs(std::move(onFileURLs)), m_allowsClickThrough(allowsClickThrough) {
  if (allowsClickThrough) {
    // Qt looks for a drop target only among widgets that take the mouse, so a pass-through overlay
    // would never see a drag: the zone watches the area and its controls instead.
    watch(area);
    return;
  }
  auto* overlay = new QWidget(area);
  overlay->setObjectName(QStringLiteral("quilloraFileDropZoneOverlay"));
  overlay->setAttribute(Qt::WA_NoSystemBackground);
  overlay->setAcceptDrops(true);
  overlay->setGeometry(area->rect());
  overlay->installEventFilter(this);
  overlay->raise();
  overlay->show();
  area->installEventFilter(this);  // to follow its size
  m_overlay = overlay;
}

QuilloraFileDropZone::~QuilloraFileDropZone() = default;

void QuilloraFileDropZone::watch(QWidget* widget) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    child->setAcceptDrops(true);
    child->installEventFilter(this);
  }
}

void QuilloraFileDropZone::setEnabled(bool enabled) {
  m_enabled = enabled;
  if (!enabled) setTargeted(false);
}

void QuilloraFileDropZone::setTargeted(bool targeted) {
  if (m_targeted == targeted) return;
  m_targeted = targeted;
  emit targetedChanged(targeted);
}

bool QuilloraFileDropZone::carriesAcceptedType(const QMimeData* mime) {
  return mime && (mime->hasFormat(QStringLiteral("text/uri-list")) || mime->hasFormat(QStringLiteral("text/plain")));
}

QList<QUrl> QuilloraFileDropZone::fileURLs(const QMimeData* mime) {
  QList<QUrl> urls;
  if (!mime) return urls;
  const QList<QUrl> listed = mime->hasUrls() ? mime->urls() : QList<QUrl>();
  for (const QUrl& url : listed)
    if (url.isLocalFile()) urls.append(url);
  if (!urls.isEmpty()) return urls;
  if (mime->hasFormat(QStringLiteral("text/plain"))) {
    const QUrl url(mime->text().trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.isRelative()) return {url};
  }
  for (const QUrl& url : listed)
    if (url.isValid()) urls.append(url);
  return urls;
}

QStringList QuilloraFileDropZone::localPaths(const QList<QUrl>& urls) {
  QStringList paths;
  for (const QUrl& url : urls)
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.append(url.toLocalFile());
  return paths;
}

bool QuilloraFileDropZone::takes(const QMimeData* mime) const {
  if (!m_enabled || !carriesAcceptedType(mime)) return false;
  return !m_localFilesOnly || !handedOver(mime).isEmpty();
}

QList<QUrl> QuilloraFileDropZone::handedOver(const QMimeData* mime) const {
  QList<QUrl> urls = fileURLs(mime);
  if (m_localFilesOnly) urls.removeIf([](const QUrl& url) { return !url.isLocalFile(); });
  return urls;
}

bool QuilloraFileDropZone::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_area && m_overlay) {
    if (event->type() == QEvent::Resize) m_overlay->setGeometry(m_area->rect());
    if (event->type() == QEvent::ChildAdded) QTimer::singleShot(0, m_overlay, [overlay = m_overlay] { overlay->raise(); });
    return false;
  }
  switch (event->type()) {
    case QEvent::ChildAdded: {
      // Controls added later (a new compose step) take part too.
      if (m_allowsClickThrough)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
      return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!takes(drag->mimeData())) {
        drag->ignore();
        return true;
      }
      ++m_leaveToken;  // moving from one control to the next is no leaving
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      setTargeted(true);
      return true;
    }
    case QEvent::DragLeave: {
      // A leave from one child is followed at once by the enter of its neighbour: only a leave
      // nobody follows ends the hovering.
      const quint64 token = ++m_leaveToken;
      QPointer<QuilloraFileDropZone> self(this);
      QTimer::singleShot(0, this, [self, token] {
        if (self && token == self->m_leaveToken) self->setTargeted(false);
      });
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      ++m_leaveToken;
      setTargeted(false);
      if (!m_enabled || !carriesAcceptedType(drop->mimeData())) {
        drop->ignore();
        return true;
      }
      const QList<QUrl> urls = handedOver(drop->mimeData());
      if (urls.isEmpty()) {
        drop->ignore();
      } else {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
      }
      // Told even when the drop carried nothing usable.
      if (m_onFileURLs) m_onFileURLs(urls);
      return true;
    }
    default: return false;
  }
}
