#include "markup/views/crop_editor_view.h"

#include "markup/views/crop_area_view.h"
#include "markup/views/crop_size_widgets.h"
#include "markup/views/crop_toolbar.h"
#include "ui/theme/theme_symbol.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace crop_editor_view_detail {

// The image stretched to the zoomed frame; the crop area lies over it as a child.
class CropImageLayer : public QWidget {
 public:
  CropImageLayer(const CropEditorModel& model, QWidget* parent) : QWidget(parent), m_model(model) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_model.displayImage());
  }

 private:
  const CropEditorModel& m_model;
};

// The bottom bar: the zoom, snapping and its hint on the left; the output size and "Revert to
// Original" on the right. One row where both parts fit; where they do not (a narrow window,
// the output size shown), the right part takes a second row, so the bar never makes the editor
// wider than its window.
class CropBottomBar : public QWidget {
 public:
  explicit CropBottomBar(QWidget* parent) : QWidget(parent), m_left(new QWidget(this)), m_right(new QWidget(this)) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    for (QWidget* part : {m_left, m_right}) {
      auto* row = new QHBoxLayout(part);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(kSpacing);
    }
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(12, 6, 12, 6);
    m_grid->setHorizontalSpacing(kSpacing);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    arrange(false);
  }
  QHBoxLayout* leftRow() const { return static_cast<QHBoxLayout*>(m_left->layout()); }
  QHBoxLayout* rightRow() const { return static_cast<QHBoxLayout*>(m_right->layout()); }
  bool isStacked() const { return m_stacked; }

  QSize minimumSizeHint() const override {
    const QMargins m = m_grid->contentsMargins();
    const QSize left = m_left->minimumSizeHint().expandedTo(m_left->minimumSize()),
                right = m_right->minimumSizeHint().expandedTo(m_right->minimumSize());
    const int height = m_stacked ? left.height() + m_grid->verticalSpacing() + right.height()
                                 : std::max(left.height(), right.height());
    return {std::max(left.width(), right.width()) + m.left() + m.right(), height + m.top() + m.bottom()};
  }
  QSize sizeHint() const override {
    const QMargins m = m_grid->contentsMargins();
    const QSize left = m_left->sizeHint().expandedTo(m_left->minimumSize()),
                right = m_right->sizeHint().expandedTo(m_right->minimumSize());
    if (m_stacked)
      return {std::max(left.width(), right.width()) + m.left() + m.right(),
              left.height() + m_grid->verticalSpacing() + right.height() + m.top() + m.bottom()};
    return {left.width() + kSpacing + right.width() + m.left() + m.right(),
            std::max(left.height(), right.height()) + m.top() + m.bottom()};
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) rearrange();
    return QWidget::event(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    rearrange();
  }

 private:
  static constexpr int kSpacing = 12;

  // A part's size with every control it may show: the rows are chosen for that, and each part
  // is as tall as its tallest control, so a control shown or hidden (Revert to Original under a
  // drag, the output size) changes neither the rows nor the bar's height, and the picture above
  // stays where it is under the pointer.
  static QSize widest(QWidget* part) {
    QLayout* row = part->layout();
    const QMargins m = row->contentsMargins();
    int width = 0, height = 0, count = 0;
    for (int i = 0; i < row->count(); ++i) {
      QWidget* control = row->itemAt(i)->widget();
      if (!control) continue;
      const QSize hint = control->sizeHint().expandedTo(control->minimumSize()).boundedTo(control->maximumSize());
      width += hint.width();
      height = std::max(height, hint.height());
      ++count;
    }
    return {width + row->spacing() * std::max(0, count - 1) + m.left() + m.right(), height + m.top() + m.bottom()};
  }
  void rearrange() {
    const QMargins m = m_grid->contentsMargins();
    const QSize left = widest(m_left), right = widest(m_right);
    for (auto [part, size] : {std::pair{m_left, left}, std::pair{m_right, right}})
      if (part->minimumHeight() != size.height()) part->setMinimumHeight(size.height());
    const int oneRow = left.width() + kSpacing + right.width() + m.left() + m.right();
    const bool stacked = oneRow > width();
    if (stacked != m_stacked) arrange(stacked);
  }
  void arrange(bool stacked) {
    m_stacked = stacked;
    m_grid->removeWidget(m_left);
    m_grid->removeWidget(m_right);
    if (stacked) {
      m_grid->addWidget(m_left, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
      m_grid->addWidget(m_right, 1, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    } else {
      m_grid->addWidget(m_left, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
      m_grid->addWidget(m_right, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    }
    updateGeometry();
  }

  QWidget* m_left;
  QWidget* m_right;
  QGridLayout* m_grid = nullptr;
  bool m_stacked = false;
};

QFrame* horizontalDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  return line;
}

}  // namespace crop_editor_view_detail

using crop_editor_view_detail::CropBottomBar;
using crop_editor_view_detail::CropImageLayer;
using crop_editor_view_detail::horizontalDivider;

CropEditorView::CropEditorView(const QImage& sourceImage, std::optional<QRectF> initialCropRect,
                               std::optional<QSizeF> initialOutputSize, bool canTransformImage,
                               UserDefaults& defaults, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      m_model(new CropEditorModel(sourceImage, initialCropRect, initialOutputSize, defaults, scheduler, this)) {
  setObjectName(QStringLiteral("cropEditor"));
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  m_toolbar = new CropToolbar(defaults, this);
  m_toolbar->setCanTransformImage(canTransformImage);
  column->addWidget(m_toolbar);
  column->addWidget(horizontalDivider(this));

  m_scroll = new QScrollArea(this);
  m_scroll->setAlignment(Qt::AlignCenter);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(false);
  QPalette dark = m_scroll->palette();
  dark.setColor(QPalette::Window, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
  m_scroll->setPalette(dark);
  m_scroll->viewport()->setBackgroundRole(QPalette::Window);
  m_scroll->viewport()->setAutoFillBackground(true);
  m_imageLayer = new CropImageLayer(*m_model, nullptr);
  m_cropArea = new CropAreaView(scheduler, m_imageLayer);
  m_scroll->setWidget(m_imageLayer);
  column->addWidget(m_scroll, 1);
  column->addWidget(horizontalDivider(this));

  auto* bar = new CropBottomBar(this);
  QHBoxLayout* row = bar->leftRow();
  m_zoomLabel = makeCropHintLabel({}, 11, bar);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  m_zoomLabel->setFont(mono);
  m_zoomLabel->setFixedWidth(44);
  row->addWidget(m_zoomLabel);
  m_snap = new QCheckBox(tr("Snap handles to image edges"), bar);
  m_snap->setToolTip(tr("When dragging a crop handle near the image boundary, snap it exactly to that edge. "
                        "Hold Ctrl while dragging to temporarily disable."));
  row->addWidget(m_snap);
  row->addWidget(makeCropHintLabel(tr("Hold Ctrl while dragging to disable temporarily."), 11, bar));
  row = bar->rightRow();

  m_resizeOutput = new QCheckBox(tr("Resize output"), bar);
  row->addWidget(m_resizeOutput);
  m_outputWidth = makeCropSizeField(tr("Output width in pixels"), 62, bar);
  m_outputWidth->setObjectName(QStringLiteral("outputWidthField"));
  m_times = makeCropHintLabel(QStringLiteral("×"), 12, bar);
  m_outputHeight = makeCropSizeField(tr("Output height in pixels"), 62, bar);
  m_outputHeight->setObjectName(QStringLiteral("outputHeightField"));
  m_px = makeCropHintLabel(tr("px"), 11, bar);
  m_lock = new QToolButton(bar);
  m_lock->setObjectName(QStringLiteral("outputAspectLock"));
  m_lock->setAutoRaise(true);
  m_lock->setFixedSize(20, 20);
  m_lock->setIconSize(QSize(14, 14));
  for (QWidget* w : {static_cast<QWidget*>(m_outputWidth), static_cast<QWidget*>(m_times),
                     static_cast<QWidget*>(m_outputHeight), static_cast<QWidget*>(m_px), static_cast<QWidget*>(m_lock)}) {
    row->addWidget(w);
  }
  auto* divider = new QFrame(bar);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedHeight(18);
  row->addWidget(divider);
  m_revert = new QPushButton(tr("Revert to Original"), bar);
  m_revert->setAutoDefault(false);
  row->addWidget(m_revert);
  column->addWidget(bar);

  // The crop area reports a turn later; the model ignores a rectangle it already holds.
  connect(m_cropArea, &CropAreaView::cropRectChanged, m_model, &CropEditorModel::setCropRect);
  connect(m_cropArea, &CropAreaView::dragEnded, m_model, &CropEditorModel::dragEnded);
  connect(m_toolbar, &CropToolbar::presetChosen, m_model, &CropEditorModel::setPreset);
  connect(m_toolbar, &CropToolbar::customChosen, m_model, &CropEditorModel::setSelectedCustom);
  connect(m_toolbar, &CropToolbar::cropRectEdited, m_model, &CropEditorModel::setCropRect);
  connect(m_toolbar, &CropToolbar::rotateRequested, m_model, &CropEditorModel::rotateCounterClockwise);
  connect(m_toolbar, &CropToolbar::flipRequested, m_model, &CropEditorModel::flipHorizontal);
  connect(m_toolbar, &CropToolbar::cancelRequested, this, &CropEditorView::cancelled);
  connect(m_toolbar, &CropToolbar::commitRequested, this, &CropEditorView::commit);
  connect(m_snap, &QCheckBox::toggled, m_model, &CropEditorModel::setSnapEnabled);
  connect(m_resizeOutput, &QCheckBox::toggled, m_model, &CropEditorModel::setResizeOutputEnabled);
  connect(m_lock, &QToolButton::clicked, m_model, [this] { m_model->setOutputAspectLocked(!m_model->outputAspectLocked()); });
  connect(m_revert, &QPushButton::clicked, m_model, &CropEditorModel::revertToOriginal);
  const auto draftsEdited = [this] { m_model->setOutputDrafts(m_outputWidth->text(), m_outputHeight->text()); };
  connect(m_outputWidth, &QLineEdit::textChanged, this, draftsEdited);
  connect(m_outputHeight, &QLineEdit::textChanged, this, draftsEdited);
  connect(m_outputWidth, &QLineEdit::editingFinished, m_model,
          [this] { m_model->normalizeOutputDrafts(CropEditorModel::OutputField::width); });
  connect(m_outputHeight, &QLineEdit::editingFinished, m_model,
          [this] { m_model->normalizeOutputDrafts(CropEditorModel::OutputField::height); });
  connect(m_model, &CropEditorModel::changed, this, &CropEditorView::refresh);
  refresh();
}

void CropEditorView::refresh() {
  const CropEditorModel& m = *m_model;
  m_toolbar->setImageSize(m.imageSize());
  m_toolbar->setState(m.preset(), m.selectedCustom(), m.cropRect());
  const QSize frame = (m.imageSize() * m.zoomScale()).toSize();
  if (m_imageLayer->size() != frame) m_imageLayer->resize(frame);
  m_cropArea->setGeometry(QRect(QPoint(0, 0), frame));
  m_cropArea->setImageSize(m.imageSize());
  m_cropArea->setZoomScale(m.zoomScale());
  m_cropArea->setAspectRatio(m.effectiveAspectRatio());
  m_cropArea->setSnapEnabled(m.snapEnabled());
  m_cropArea->setCropRect(m.cropRect());
  m_imageLayer->update();
  m_zoomLabel->setText(QString::number(qint64(std::trunc(m.zoomScale() * 100))) + '%');
  const QSignalBlocker blockSnap(m_snap);
  m_snap->setChecked(m.snapEnabled());
  const QSignalBlocker blockResize(m_resizeOutput);
  m_resizeOutput->setChecked(m.resizeOutputEnabled());
  for (QWidget* w : {static_cast<QWidget*>(m_outputWidth), static_cast<QWidget*>(m_times),
                     static_cast<QWidget*>(m_outputHeight), static_cast<QWidget*>(m_px), static_cast<QWidget*>(m_lock)}) {
    w->setVisible(m.resizeOutputEnabled());
  }
  const QSignalBlocker blockWidth(m_outputWidth);
  const QSignalBlocker blockHeight(m_outputHeight);
  if (m_outputWidth->text() != m.outputWidthDraft()) m_outputWidth->setText(m.outputWidthDraft());
  if (m_outputHeight->text() != m.outputHeightDraft()) m_outputHeight->setText(m.outputHeightDraft());
  // Drawn as a symbol: a padlock character is an empty box where no font has it.
  m_lock->setIcon(lockSymbol(m.outputAspectLocked() ? QStringLiteral("lock.fill") : QStringLiteral("lock"),
                             m_lock->palette().color(QPalette::ButtonText), m_lock->devicePixelRatioF()));
  m_lock->setToolTip(m.outputAspectLocked() ? tr("Keep crop aspect ratio") : tr("Allow custom output ratio"));
  m_revert->setVisible(!m.isFullImage());
}

QIcon CropEditorView::lockSymbol(const QString& name, const QColor& color, qreal scale) {
  QPixmap pixmap(QSize(14, 14) * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  ThemeSymbol::paint(painter, QRectF(0, 0, 14, 14), name, 12, color);
  return QIcon(pixmap);
}

void CropEditorView::commit() { emit committed(m_model->result()); }

void CropEditorView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  if (event->key() == Qt::Key_Z && ctrl) {
    shift ? m_model->redo() : m_model->undo();
    return;
  }
  if (event->key() == Qt::Key_R && !ctrl) {
    m_model->cyclePreset(!shift);
    return;
  }
  if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_6 && !ctrl) {
    m_model->selectPreset(event->text());
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    emit cancelled();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QWidget* focus = focusWidget();
    if (qobject_cast<const QLineEdit*>(focus) == nullptr) {
      commit();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void CropEditorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_model->fitZoom(QSizeF(m_scroll->size()));
}

void CropEditorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_model->fitZoom(QSizeF(m_scroll->size()));
}
