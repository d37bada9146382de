#include "camera_windows/documents/camera_core_document_side_panel.h"

#include "ui/theme/views/themed_buttons.h"

#include "camera/controller/camera_core_overlay_document_controller.h"
#include "camera_windows/documents/camera_core_document_options_window.h"
#include "camera/model/camera_core_overlay_file_policy.h"
#include "platform/foundation/alert_presenter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// A slot row: number, title, on a rounded plate that shows the selection.
class DocumentSlotRow : public QPushButton {
 public:
  DocumentSlotRow(int slot, QColor accent, QWidget* parent) : QPushButton(parent), m_slot(slot), m_accent(accent) {
    setFlat(true);
    setObjectName(QStringLiteral("documentSlot%1").arg(slot));
    setMinimumHeight(QFontMetrics(font()).height() + 12);
  }
  void setState(const QString& title, bool hasDocument, bool selected) {
    m_title = title;
    m_hasDocument = hasDocument;
    m_selected = selected;
    setText(title);
    setAccessibleName(QStringLiteral("Document slot %1, ").arg(m_slot + 1) + title);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_selected ? withAlpha(m_accent, 0.7) : withAlpha(primary, 0.12), 1));
    p.setBrush(m_selected ? withAlpha(m_accent, 0.16) : withAlpha(primary, 0.04));
    p.drawRoundedRect(plate, 6, 6);
    QFont number = font();
    number.setWeight(QFont::DemiBold);
    p.setFont(number);
    p.setPen(m_selected ? m_accent : palette().color(QPalette::PlaceholderText));
    p.drawText(QRectF(8, 0, 14, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(m_slot + 1));
    p.setFont(font());
    p.setPen(m_hasDocument ? primary : palette().color(QPalette::PlaceholderText));
    const QRectF titleRect(8 + 14 + 8, 0, width() - 38, height());
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(m_title, Qt::ElideRight, int(titleRect.width())));
  }

 private:
  int m_slot;
  QColor m_accent;
  QString m_title;
  bool m_hasDocument = false;
  bool m_selected = false;
};

}  // namespace

CameraCoreDocumentSidePanel::CameraCoreDocumentSidePanel(CameraCoreOverlayDocumentController& documents,
                                                         const QColor& accent, QWidget* parent)
    : QWidget(parent), m_documents(documents), m_accent(accent) {
  setObjectName(QStringLiteral("CameraCoreDocumentSidePanel"));
  setAccessibleName(QStringLiteral("CameraCore document side panel"));
  setFixedWidth(240);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(12);
  column->addWidget(cameraDocumentHeading(QStringLiteral("Documents"), this));

  auto* rows = new QVBoxLayout;
  rows->setSpacing(6);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto* row = new DocumentSlotRow(slot, accent, this);
    connect(row, &QPushButton::clicked, this, [this, slot] { m_documents.selectOverlaySlot(slot); });
    rows->addWidget(row);
    m_rows[slot] = row;
  }
  column->addLayout(rows);

  m_dropZone = new QWidget(this);
  m_dropZone->setObjectName(QStringLiteral("documentDropZone"));
  m_dropZone->setAccessibleName(QStringLiteral("Document drop zone"));
  m_dropZone->setAccessibleDescription(QStringLiteral("Drop image, PDF, or text files, or use Choose and Clear"));
  m_dropZone->setAcceptDrops(true);
  m_dropZone->setMinimumHeight(110);
  m_dropZone->installEventFilter(this);
  auto* zone = new QVBoxLayout(m_dropZone);
  zone->setContentsMargins(10, 10, 10, 10);
  zone->setSpacing(10);
  auto* symbol = new QLabel(m_dropZone);
  symbol->setPixmap(QIcon::fromTheme(QStringLiteral("doc.badge.plus")).pixmap(22, 22));
  symbol->setAlignment(Qt::AlignCenter);
  auto* hint = new QLabel(QStringLiteral("Drop image, PDF, or text"), m_dropZone);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  auto* limit = new QLabel(QStringLiteral("Up to %1 documents").arg(kSlotCount), m_dropZone);
  limit->setAlignment(Qt::AlignCenter);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  m_choose = new GlassyButton(QStringLiteral("Choose…"), m_dropZone);
  m_choose->setCompact(true);
  connect(m_choose, &QAbstractButton::clicked, this, [this] { m_documents.presentOverlayDocumentPicker(); });
  m_clear = new GlassyButton(QStringLiteral("Clear"), m_dropZone);
  m_clear->setCompact(true);
  m_clear->setAccessibleName(QStringLiteral("Clear"));
  auto* menu = m_clearMenu = new QMenu(m_clear);
  // Its menu drops from the button, as a menu button's does.
  connect(m_clear, &QAbstractButton::clicked, this,
          [this] { m_clearMenu->popup(m_clear->mapToGlobal(QPoint(0, m_clear->height()))); });
  m_removeSelected = menu->addAction(QStringLiteral("Remove Selected"));
  m_removeSelected->setObjectName(QStringLiteral("removeSelectedDocument"));
  connect(m_removeSelected, &QAction::triggered, this, [this] { m_documents.removeSelectedOverlayDocument(); });
  m_clearAll = menu->addAction(QStringLiteral("Clear All Documents"));
  m_clearAll->setObjectName(QStringLiteral("clearAllDocuments"));
  connect(m_clearAll, &QAction::triggered, this, [this] { m_documents.removeAllOverlayDocuments(); });
  buttons->addStretch(1);
  buttons->addWidget(m_choose);
  buttons->addWidget(m_clear);
  buttons->addStretch(1);
  for (QLabel* label : {symbol, hint, limit}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    zone->addWidget(label);
  }
  zone->addLayout(buttons);
  column->addWidget(m_dropZone);

  m_error = new QLabel(this);
  m_error->setObjectName(QStringLiteral("documentErrorText"));
  m_error->setWordWrap(true);
  QPalette red = m_error->palette();
  red.setColor(QPalette::WindowText, QColor(255, 59, 48));
  m_error->setPalette(red);
  column->addWidget(m_error);

  m_options = new GlassyButton(QStringLiteral("Document Options…"), this);
  m_options->setCompact(true);
  m_options->setObjectName(QStringLiteral("documentOptionsButton"));
  m_options->setToolTip(QStringLiteral("Open size, rotation, flip, and video loupe controls"));
  m_options->setAccessibleName(QStringLiteral("Document Options"));
  connect(m_options, &QAbstractButton::clicked, this, [this] {
    std::optional<QRect> anchor;
    if (QWidget* camera = window(); camera && camera->isVisible()) anchor = camera->frameGeometry();
    CameraCoreDocumentOptionsWindowController::show(m_documents, anchor);
  });
  column->addWidget(m_options, 0, Qt::AlignLeft);
  column->addStretch(1);

  connect(&m_documents, &CameraCoreOverlayDocumentController::changed, this, [this] { refresh(); });
  refresh();
}

QString CameraCoreDocumentSidePanel::rowTitle(int slot) const {
  if (!m_documents.hasOverlayDocument(slot)) return QStringLiteral("Empty");
  const QStringList names = m_documents.overlaySlotDisplayNames();
  const QString name = slot < names.size() ? names.at(slot) : QString();
  return name.isEmpty() ? QStringLiteral("Document") : name;
}

void CameraCoreDocumentSidePanel::refresh() {
  const std::optional<int> selected = m_documents.selectedOverlaySlotIndex();
  int loaded = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const bool has = m_documents.hasOverlayDocument(slot);
    loaded += has ? 1 : 0;
    static_cast<DocumentSlotRow*>(m_rows[slot])->setState(rowTitle(slot), has, selected == slot);
  }
  m_choose->setEnabled(loaded < kSlotCount);
  m_clear->setEnabled(loaded > 0);
  const QString name = m_documents.selectedOverlayDisplayName();
  m_removeSelected->setText(name.isEmpty() ? QStringLiteral("Remove Selected")
                                           : QStringLiteral("Remove “") + name + QStringLiteral("”"));
  m_removeSelected->setEnabled(selected && m_documents.hasOverlayDocument(*selected));
  m_clearAll->setEnabled(loaded > 0);
  const std::optional<QString> error = m_documents.overlayErrorText();
  m_error->setText(error.value_or(QString()));
  m_error->setVisible(error && !error->isEmpty());
}

QStringList CameraCoreDocumentSidePanel::droppedFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (paths.size() == kMaxDroppedFiles) break;
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

bool CameraCoreDocumentSidePanel::addDroppedFiles(const QStringList& paths) {
  if (paths.isEmpty()) return false;
  for (const QString& path : paths) {
    if (const std::optional<QString> refusal = CameraCoreOverlayFilePolicy::validationError(path)) {
      AlertRequest alert;
      alert.title = QStringLiteral("Unsupported Overlay File");
      alert.message = *refusal;
      alert.style = AlertRequest::Style::warning;
      AlertPresenter::current().present(alert, [](int) {});
      return false;
    }
  }
  m_documents.addOverlayDocuments(paths);
  return true;
}

bool CameraCoreDocumentSidePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_dropZone) return false;
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (!drag->mimeData()->hasUrls()) return false;
      drag->acceptProposedAction();
      m_dropTargeted = true;
      update();
      return true;
    }
    case QEvent::DragLeave:
      m_dropTargeted = false;
      update();
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      m_dropTargeted = false;
      update();
      const QStringList paths = droppedFiles(drop->mimeData());
      if (paths.isEmpty()) return true;
      drop->acceptProposedAction();
      // The alert or the controller's work waits until the drag has finished.
      QMetaObject::invokeMethod(this, [this, paths] { addDroppedFiles(paths); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return false;
  }
}

void CameraCoreDocumentSidePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor background = palette().color(QPalette::Base);
  background.setAlphaF(0.92);
  p.fillRect(rect(), background);
  const QColor primary = palette().color(QPalette::WindowText);
  p.fillRect(QRect(0, 0, 1, height()), withAlpha(primary, 0.12));
  const QRectF zone = QRectF(m_dropZone->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
  p.setBrush(m_dropTargeted ? withAlpha(m_accent, 0.14) : withAlpha(primary, 0.04));
  QPen border(m_dropTargeted ? withAlpha(m_accent, 0.85) : withAlpha(primary, 0.18), 1.5, Qt::SolidLine, Qt::FlatCap,
              Qt::MiterJoin);
  if (!m_dropTargeted) border.setDashPattern({6 / 1.5, 4 / 1.5});
  p.setPen(border);
  p.drawRoundedRect(zone, 10, 10);
}

QLabel* cameraDocumentHeading(const QString& text, QWidget* parent) {
  auto* heading = new QLabel(text, parent);
  QFont headline = heading->font();
  headline.setWeight(QFont::DemiBold);
  heading->setFont(headline);
  return heading;
}

CameraCoreDocumentsToolbarIcon::CameraCoreDocumentsToolbarIcon(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(14, 16);
}

void CameraCoreDocumentsToolbarIcon::paintEvent(QPaintEvent*) {
  const double w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double pw = 0.72 * w, ph = 0.88 * h;
  const double x0 = (w - pw) / 2, y0 = (h - ph) / 2;
  const double c = 0.28 * std::min(pw, ph);
  const QColor foreground = palette().color(QPalette::ButtonText);
  QPainterPath page;
  page.moveTo(x0, y0);
  page.lineTo(x0 + pw - c, y0);
  page.lineTo(x0 + pw, y0 + c);
  page.lineTo(x0 + pw, y0 + ph);
  page.lineTo(x0, y0 + ph);
  page.closeSubpath();
  p.fillPath(page, foreground);
  QPainterPath fold;
  fold.moveTo(x0 + pw - c, y0);
  fold.lineTo(x0 + pw - c, y0 + c);
  fold.lineTo(x0 + pw, y0 + c);
  fold.closeSubpath();
  p.fillPath(fold, withAlpha(palette().color(QPalette::WindowText), 0.22));
  const double t = std::max(0.06 * h, 1.0);
  const QColor line = withAlpha(palette().color(QPalette::Base), 0.85);
  p.setPen(Qt::NoPen);
  p.setBrush(line);
  for (int i = 0; i < 3; ++i) {
    const double length = (i == 2 ? 0.72 : 1.0) * 0.52 * pw;
    p.drawRoundedRect(QRectF(x0 + 0.18 * pw, y0 + (0.42 + 0.14 * i) * ph, length, t), t / 2, t / 2);
  }
}
