#include "settings/ui/controls/views/quillora_file_drop_zone.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

QuilloraFileDropZone::QuilloraFileDropZone(QWidget* area, FilesHandler onFileURLs)
    : QObject(area), m_area(area), m_onFileURLs(std::move(onFileURLs)) {
  watch(area);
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

QStringList QuilloraFileDropZone::localFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.append(url.toLocalFile());
  return paths;
}

bool QuilloraFileDropZone::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded: {
      // Controls added later (a new compose step) take part too.
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
      return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!m_enabled || localFiles(drag->mimeData()).isEmpty()) {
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
      const QStringList paths = m_enabled ? localFiles(drop->mimeData()) : QStringList();
      if (paths.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (m_onFileURLs) m_onFileURLs(paths);
      return true;
    }
    default: return false;
  }
  Q_UNUSED(watched);
}
