#include "markup/views/screenshot_markup_editor_view.h"

#include "markup/annotation_document.h"
#include "markup/annotation_renderer.h"
#include "markup/counter_object.h"
#include "markup/markup_image_pixels.h"
#include "markup/pixelate_object.h"
#include "markup/text_object.h"
#include "markup/views/annotation_tool_shortcut_monitor.h"
#include "markup/views/crop_editor_view.h"
#include "markup/views/zoomable_scroll_container.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace markup_editor_detail {

QString key(const char* name) { return QString::fromLatin1(name); }

// A blank picture when the host's image is empty, so the editor always has something to draw on.
QImage editableImage(const QImage& image) {
  if (!image.isNull()) return MarkupImagePixels::pixelImage(image);
  QImage blank(std::max(1, image.width()), std::max(1, image.height()), QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  return blank;
}

QToolButton* zoomBarButton(const QString& symbol, const QString& text, const QString& help, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setToolTip(help);
  if (symbol.isEmpty()) {
    button->setText(text);
  } else {
    button->setIcon(QIcon(QStringLiteral(":/icons/quillora-symbols/scalable/%1.svg").arg(symbol)));
    button->setObjectName(symbol);
  }
  return button;
}

}  // namespace markup_editor_detail

using namespace markup_editor_detail;

ScreenshotMarkupEditorView::ScreenshotMarkupEditorView(const QImage& image, const QColor& accent, Host host,
                                                       QWidget* parent)
    : ScreenshotMarkupEditorView(image, accent, std::move(host), UserDefaults::standard(), Scheduler::main(), parent) {}

ScreenshotMarkupEditorView::ScreenshotMarkupEditorView(const QImage& image, const QColor& accent, Host host,
                                                       UserDefaults& defaults, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_scheduler(scheduler), m_accent(accent), m_host(std::move(host)) {
  const QImage source = editableImage(image);
  m_document = std::make_unique<AnnotationDocument>(QSizeF(source.size()));
  m_document->setSourceImage(source);

  // Settings: anything missing, of another type or not a known raw value reads as the default.
  m_state.currentTool =
      AnnotationTools::fromRawValue(m_defaults.stringOr(key(kLastTool), QString())).value_or(AnnotationTool::arrow);
  m_state.currentColor =
      AnnotationColor::fromString(m_defaults.stringOr(key(kLastColor), QString())).value_or(AnnotationColor::red());
  m_state.filled = m_defaults.boolOr(key(kFilled), false);
  const auto storedMode = m_defaults.integerValue(key(kRedactionMode));
  m_state.redactionMode =
      (storedMode ? RedactionModes::fromRawValue(int(*storedMode)) : std::nullopt).value_or(RedactionMode::pixelate);
  m_state.textFillEnabled = m_defaults.boolOr(key(kTextFillEnabled), false);
  m_state.textOutlineEnabled = m_defaults.boolOr(key(kTextOutlineEnabled), false);
  m_state.textStrokeEnabled = m_defaults.boolOr(key(kTextStrokeEnabled), true);
  m_state.canSaveInPlace = m_host.canSaveInPlace;
  m_state.hasSaveCopy = static_cast<bool>(m_host.onSaveCopy);
  m_state.lineWidth = savedWidth(m_state.currentTool);
  m_state.strokePattern =
      StrokePatterns::fromRawValue(m_defaults.stringOr(key(kStrokePattern), QString())).value_or(StrokePattern::solid);

  m_stack = new QStackedLayout(this);
  m_stack->setContentsMargins(0, 0, 0, 0);
  buildNormalMode();

  // Escape is the editor's in both modes; it never closes it.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &ScreenshotMarkupEditorView::handleEscape);

  connect(m_document.get(), &AnnotationDocument::undoStackChanged, this, [this] { refresh(); });
  connect(m_document.get(), &AnnotationDocument::redoStackChanged, this, [this] { refresh(); });
  connect(m_document.get(), &AnnotationDocument::cropRectChanged, this, [this] { layoutCanvas(); });
  connect(m_document.get(), &AnnotationDocument::imageSizeChanged, this, [this] { layoutCanvas(); });
  connect(m_document.get(), &AnnotationDocument::sourceImageChanged, this, [this] { refresh(); });
}

ScreenshotMarkupEditorView::~ScreenshotMarkupEditorView() {
  *m_alive = false;
  // A Save pressed a moment before the window closed is still written: from the document as it
  // stands (the next turn, which would have taken in open text, does not come for this view).
  for (PressedSave& pressed : std::exchange(m_pressedSaves, {}))
    renderInBackground(std::move(pressed.deliver), std::move(pressed.pending));
  delete m_monitor;
  // The views go before the document they show.
  delete m_cropEditor;
  delete m_normal;
}

const QImage& ScreenshotMarkupEditorView::sourceImage() const { return m_document->sourceImage(); }

void ScreenshotMarkupEditorView::buildNormalMode() {
  m_normal = new QWidget(this);
  auto* column = new QVBoxLayout(m_normal);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  m_toolbar = new AnnotationToolbar(m_accent, m_normal);
  m_toolbar->onStateChanged = [this](const AnnotationToolbarState& next) { applyState(next); };
  m_toolbar->onUndo = [this] { undo(); };
  m_toolbar->onRedo = [this] { redo(); };
  m_toolbar->onSave = [this] { save(); };
  m_toolbar->onCopy = [this] { copy(); };
  m_toolbar->onCancel = [this] {
    if (m_host.onCancel) m_host.onCancel();
  };
  m_toolbar->onCrop = [this] { enterCropMode(); };
  if (m_host.onSaveCopy) m_toolbar->onSaveCopy = [this] { saveCopy(); };
  column->addWidget(m_toolbar);

  auto* divider = new QFrame(m_normal);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);

  m_scroll = new ZoomableScrollContainer(m_normal);
  m_scroll->setScaleLimits(0.1, 4);
  m_clip = new QWidget;
  m_clip->setAttribute(Qt::WA_OpaquePaintEvent);
  m_scroll->setContent(m_clip);
  m_scroll->viewport()->installEventFilter(this);
  connect(m_scroll, &ZoomableScrollContainer::zoomRequested, this, [this](double scale) {
    m_fitsView = false;
    m_zoomScale = scale;
    refresh();
  });

  m_bridge = AnnotationCanvasView();
  m_bridge.document = m_document.get();
  m_bridge.onDocumentChanged = [this] {
    ++m_refreshTrigger;
    refresh();
  };
  m_bridge.onSwitchToSelect = [this] {
    m_document->clearSelection();
    setCurrentTool(AnnotationTool::select);
  };
  m_bridge.onTextEditingStarted = [this](qreal fontSize, bool fill, bool outline, bool trace) {
    AnnotationToolbarState next = m_state;
    next.isEditingText = true;
    next.textFillEnabled = fill;
    next.textOutlineEnabled = outline;
    next.textStrokeEnabled = trace;
    if (next.lineWidth != fontSize) next.lineWidth = fontSize;
    applyState(next);
  };
  m_bridge.onTextEditingEnded = [this] {
    m_state.isEditingText = false;
    writeSetting(kTextFontSize, double(m_state.lineWidth));
    refresh();
  };
  AnnotationCanvas* canvas = m_bridge.makeCanvas(m_clip);
  canvas->move(0, 0);
  column->addWidget(m_scroll, 1);

  auto* bar = new QWidget(m_normal);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 4, 12, 4);
  row->setSpacing(8);
  auto* out = zoomBarButton(QStringLiteral("minus.magnifyingglass"), {}, tr("Zoom Out"), bar);
  m_zoomLabel = new QLabel(bar);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  m_zoomLabel->setFont(mono);
  m_zoomLabel->setFixedWidth(44);
  m_zoomLabel->setForegroundRole(QPalette::PlaceholderText);
  auto* in = zoomBarButton(QStringLiteral("plus.magnifyingglass"), {}, tr("Zoom In"), bar);
  auto* fit = zoomBarButton({}, tr("Fit"), tr("Fit"), bar);
  fit->setObjectName(QStringLiteral("fit"));
  connect(out, &QToolButton::clicked, this, &ScreenshotMarkupEditorView::zoomOut);
  connect(in, &QToolButton::clicked, this, &ScreenshotMarkupEditorView::zoomIn);
  connect(fit, &QToolButton::clicked, this, &ScreenshotMarkupEditorView::fitToWindow);
  row->addWidget(out);
  row->addWidget(m_zoomLabel);
  row->addWidget(in);
  row->addWidget(fit);
  row->addStretch(1);
  column->addWidget(bar);
  const auto shortcut = [this](QKeySequence keys, void (ScreenshotMarkupEditorView::*action)()) {
    auto* s = new QShortcut(keys, m_normal);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, action);
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), &ScreenshotMarkupEditorView::zoomOut);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &ScreenshotMarkupEditorView::zoomIn);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), &ScreenshotMarkupEditorView::zoomIn);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &ScreenshotMarkupEditorView::fitToWindow);

  m_monitor = new AnnotationToolShortcutMonitor(
      this, [this] { return m_state.currentTool; }, [this](AnnotationTool tool) { setCurrentTool(tool); });

  m_stack->addWidget(m_normal);
  m_stack->setCurrentWidget(m_normal);
  m_needsFit = true;
  refresh();
}

// ---- State and its reactions -------------------------------------------------------------------

qreal ScreenshotMarkupEditorView::savedWidth(AnnotationTool tool) const {
  switch (tool) {
    case AnnotationTool::text: return m_defaults.doubleOr(key(kTextFontSize), 48);
    case AnnotationTool::pixelate: return m_defaults.doubleOr(key(kBlockSize), 12);
    case AnnotationTool::counter: return m_defaults.doubleOr(key(kCounterSize), 20);
    case AnnotationTool::highlighter: return m_defaults.doubleOr(key(kHighlighterWidth), 20);
    default: return m_defaults.doubleOr(key(kShapeWidth), 3);
  }
}

void ScreenshotMarkupEditorView::storeWidth(AnnotationTool tool, qreal width) {
  switch (tool) {
    case AnnotationTool::text: writeSetting(kTextFontSize, double(width)); break;
    case AnnotationTool::pixelate: writeSetting(kBlockSize, double(width)); break;
    case AnnotationTool::counter: writeSetting(kCounterSize, double(width)); break;
    case AnnotationTool::highlighter: writeSetting(kHighlighterWidth, double(width)); break;
    default: writeSetting(kShapeWidth, double(width)); break;
  }
}

void ScreenshotMarkupEditorView::writeSetting(const char* name, const QVariant& value) { m_defaults.set(key(name), value); }

MarkupStrokeStyle ScreenshotMarkupEditorView::currentStyle() const {
  MarkupStrokeStyle style;
  style.color = m_state.currentColor;
  style.lineWidth = m_state.lineWidth;
  style.opacity = m_state.currentTool == AnnotationTool::highlighter ? 0.35 : 1;
  style.filled = m_state.filled;
  style.pattern = m_state.strokePattern;
  return style;
}

qreal ScreenshotMarkupEditorView::textFontSize() const {
  if (m_state.currentTool == AnnotationTool::text || m_state.isEditingText) return m_state.lineWidth;
  return savedWidth(AnnotationTool::text);
}

QSizeF ScreenshotMarkupEditorView::displaySize() const {
  if (const auto crop = m_document->cropRect()) return crop->size();
  return QSizeF(sourceImage().size());
}

void ScreenshotMarkupEditorView::setCurrentTool(AnnotationTool tool) {
  AnnotationToolbarState next = m_state;
  next.currentTool = tool;
  applyState(next);
}

void ScreenshotMarkupEditorView::setCurrentColor(const AnnotationColor& color) {
  AnnotationToolbarState next = m_state;
  next.currentColor = color;
  applyState(next);
}

void ScreenshotMarkupEditorView::setLineWidth(qreal width) {
  AnnotationToolbarState next = m_state;
  next.lineWidth = width;
  applyState(next);
}

void ScreenshotMarkupEditorView::applyState(const AnnotationToolbarState& requested) {
  const AnnotationToolbarState old = m_state;
  AnnotationToolbarState next = requested;
  next.canUndo = m_document->canUndo();
  next.canRedo = m_document->canRedo();
  next.canSaveInPlace = m_host.canSaveInPlace;
  next.hasSaveCopy = static_cast<bool>(m_host.onSaveCopy);
  m_state = next;
  bool restyle = false;
  if (next.currentTool != old.currentTool) {
    m_document->clearSelection();
    storeWidth(old.currentTool, old.lineWidth);
    m_state.lineWidth = savedWidth(next.currentTool);
    writeSetting(kLastTool, AnnotationTools::rawValue(next.currentTool));
  } else if (next.lineWidth != old.lineWidth) {
    restyle = true;
    storeWidth(next.currentTool, next.lineWidth);
  }
  if (next.strokePattern != old.strokePattern) {
    writeSetting(kStrokePattern, StrokePatterns::rawValue(next.strokePattern));
    restyle = true;
  }
  if (next.currentColor != old.currentColor) writeSetting(kLastColor, next.currentColor.rawValue());
  if (next.filled != old.filled) writeSetting(kFilled, next.filled);
  if (next.textFillEnabled != old.textFillEnabled) writeSetting(kTextFillEnabled, next.textFillEnabled);
  if (next.textOutlineEnabled != old.textOutlineEnabled) writeSetting(kTextOutlineEnabled, next.textOutlineEnabled);
  if (next.textStrokeEnabled != old.textStrokeEnabled) writeSetting(kTextStrokeEnabled, next.textStrokeEnabled);
  if (next.redactionMode != old.redactionMode)
    writeSetting(kRedactionMode, RedactionModes::rawValue(next.redactionMode));
  if (next.currentColor != old.currentColor || next.filled != old.filled ||
      next.textFillEnabled != old.textFillEnabled || next.textOutlineEnabled != old.textOutlineEnabled ||
      next.textStrokeEnabled != old.textStrokeEnabled || next.redactionMode != old.redactionMode)
    restyle = true;
  if (restyle) applyStyleToSelection();
  refresh();
}

void ScreenshotMarkupEditorView::applyStyleToSelection() {
  const AnnotationObjectPtr selected = m_document->selectedObject();
  if (!selected) return;
  if (auto* pixelate = dynamic_cast<PixelateObject*>(selected.get())) {
    // A box is converted only when it was picked with the select tool: the box just drawn is
    // selected too, and picking Pixelate or Blur for the next one must not turn what already
    // hides a line into something else.
    if (m_state.currentTool != AnnotationTool::select) return;
    pixelate->blockSize = m_state.lineWidth;
    pixelate->mode = m_state.redactionMode;
    pixelate->setStyle(currentStyle());
  } else if (auto* counter = dynamic_cast<CounterObject*>(selected.get())) {
    counter->radius = m_state.lineWidth;
    MarkupStrokeStyle style;
    style.color = m_state.currentColor;
    style.lineWidth = m_state.lineWidth;
    style.opacity = 1;
    style.filled = m_state.filled;
    style.pattern = StrokePattern::solid;
    counter->setStyle(style);
  } else if (auto* text = dynamic_cast<TextObject*>(selected.get())) {
    text->fillColor = m_state.textFillEnabled ? std::optional(AnnotationColor::black()) : std::nullopt;
    text->outlineColor = m_state.textOutlineEnabled ? std::optional(AnnotationColor::white()) : std::nullopt;
    text->glyphStrokeColor = m_state.textStrokeEnabled ? std::optional(AnnotationColor::white()) : std::nullopt;
    text->setStyle(currentStyle());
  } else {
    selected->setStyle(currentStyle());
  }
  ++m_refreshTrigger;
}

void ScreenshotMarkupEditorView::refresh() {
  m_state.canUndo = m_document->canUndo();
  m_state.canRedo = m_document->canRedo();
  if (m_isCropMode || !m_toolbar) return;
  m_toolbar->setState(m_state);
  m_bridge.sourceImage = sourceImage();
  m_bridge.currentTool = m_state.currentTool;
  m_bridge.currentStyle = currentStyle();
  m_bridge.redactionMode = m_state.redactionMode;
  m_bridge.textFontSize = textFontSize();
  m_bridge.textFillColor = m_state.textFillEnabled ? std::optional(AnnotationColor::black()) : std::nullopt;
  m_bridge.textOutlineColor = m_state.textOutlineEnabled ? std::optional(AnnotationColor::white()) : std::nullopt;
  m_bridge.textGlyphStrokeColor = m_state.textStrokeEnabled ? std::optional(AnnotationColor::white()) : std::nullopt;
  m_bridge.zoomScale = m_zoomScale;
  m_bridge.refreshTrigger = m_refreshTrigger;
  m_bridge.commitEditingTrigger = m_commitEditingTrigger;
  m_bridge.updateCanvas();
  if (m_monitor) m_monitor->setEnabled(!m_state.isEditingText);
  m_zoomLabel->setText(QStringLiteral("%1%").arg(static_cast<long long>(std::trunc(m_zoomScale * 100))));
  layoutCanvas();
}

void ScreenshotMarkupEditorView::layoutCanvas() {
  AnnotationCanvas* canvas = m_bridge.canvas();
  if (!canvas || m_isCropMode) return;
  const QSizeF imageSize = QSizeF(sourceImage().size()) * m_zoomScale;
  canvas->resize(imageSize.toSize().expandedTo({1, 1}));
  const QPointF cropOrigin = m_document->cropRect() ? m_document->cropRect()->topLeft() : QPointF();
  canvas->move((-cropOrigin * m_zoomScale).toPoint());
  const QSizeF shown = displaySize() * m_zoomScale;
  m_scroll->setZoom(m_zoomScale, shown);
}

// ---- Zoom --------------------------------------------------------------------------------------

void ScreenshotMarkupEditorView::zoomIn() {
  m_fitsView = false;
  m_zoomScale = std::min(4.0, std::max(0.1, m_zoomScale * 1.25));
  refresh();
}

void ScreenshotMarkupEditorView::zoomOut() {
  m_fitsView = false;
  m_zoomScale = std::min(4.0, std::max(0.1, m_zoomScale / 1.25));
  refresh();
}

void ScreenshotMarkupEditorView::fitZoom(QSizeF available) {
  const QSizeF display = displaySize();
  if (display.width() > 0 && display.height() > 0)
    m_zoomScale = std::min({1.0, (available.width() - 20) / display.width(), (available.height() - 20) / display.height()});
  else
    m_zoomScale = 1;
  m_zoomScale = std::max(m_zoomScale, 0.1);
  refresh();
}

bool ScreenshotMarkupEditorView::eventFilter(QObject* watched, QEvent* event) {
  // Until the user zooms, the picture keeps fitting the area it is shown in: the area is known
  // only once laid out, and follows the window.
  if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize && !m_isCropMode) {
    if (m_needsFit && isVisible()) {
      canvasAreaShown();
    } else if (m_fitsView && m_scroll->viewport()->width() > 1) {
      fitZoom(m_scroll->viewport()->size());
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ScreenshotMarkupEditorView::fitToWindow() {
  m_fitsView = true;
  // The area the canvas is shown in: the editor may be one part of a larger window.
  if (m_scroll && m_scroll->viewport()->width() > 1) {
    fitZoom(m_scroll->viewport()->size());
    return;
  }
  const QWidget* host = window();
  if (!host) return;
  fitZoom(QSizeF(host->width(), host->height() - 90));
}

void ScreenshotMarkupEditorView::canvasAreaShown() {
  if (!m_scroll || m_scroll->viewport()->width() <= 1) return;
  m_needsFit = false;
  m_fitsView = true;
  fitZoom(m_scroll->viewport()->size());
  m_state.lineWidth = savedWidth(m_state.currentTool);
  m_state.strokePattern =
      StrokePatterns::fromRawValue(m_defaults.stringOr(key(kStrokePattern), QString())).value_or(StrokePattern::solid);
  refresh();
}

void ScreenshotMarkupEditorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_needsFit && !m_isCropMode) {
    canvasAreaShown();
    // Keys go to the canvas from the start (Delete, Ctrl+V, the tool letters).
    if (AnnotationCanvas* c = m_bridge.canvas()) c->setFocus(Qt::OtherFocusReason);
  }
}

// ---- Actions -----------------------------------------------------------------------------------

void ScreenshotMarkupEditorView::commitThenPerform(std::function<void()> action) {
  ++m_commitEditingTrigger;
  refresh();
  // A later turn, after the canvas has put the open text into the document.
  m_scheduler.async([alive = std::weak_ptr<bool>(m_alive), action = std::move(action)] {
    if (alive.lock()) action();
  });
}

std::optional<QImage> ScreenshotMarkupEditorView::render(const QImage& source, const QList<AnnotationObjectPtr>& objects,
                                                          const std::optional<QRectF>& cropRect,
                                                          const std::optional<QSize>& outputSize) {
  auto rendered = AnnotationRenderer::render(source, objects, cropRect);
  if (!rendered) return std::nullopt;
  // The kept output size is what "Resize output" asked for.
  if (outputSize && outputSize->isValid() && !outputSize->isEmpty() && *outputSize != rendered->size())
    return rendered->scaled(*outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return rendered;
}

std::optional<QImage> ScreenshotMarkupEditorView::renderImage() const {
  return render(sourceImage(), m_document->objects(), m_document->cropRect(), m_outputSize);
}

void ScreenshotMarkupEditorView::renderInBackground(std::function<void(const QImage&)> deliver,
                                                    PendingSaves::Token pending) {
  if (!deliver) return;
  // A picture of several megapixels takes longer to render than a frame lasts: it is rendered
  // from copies of the objects on a worker, and handed over on this thread. The Save belongs to
  // the user, not to this view: it is handed over even when the window has closed meanwhile.
  QList<AnnotationObjectPtr> objects;
  for (const AnnotationObjectPtr& object : m_document->objects())
    if (object) objects.append(object->duplicate());
  PendingSaves::start([deliver = std::move(deliver), pending = std::move(pending),
                        source = sourceImage(), objects = std::move(objects),
                        crop = m_document->cropRect(), output = m_outputSize] {
    std::optional<QImage> image = render(source, objects, crop, output);
    if (!image) return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [deliver, pending, image = std::move(*image)] {
      deliver(image);
    }, Qt::QueuedConnection);
  });
}

void ScreenshotMarkupEditorView::pressSave(std::function<void(const QImage&)> deliver) {
  if (!deliver) return;
  m_pressedSaves.push_back(PressedSave{std::move(deliver), PendingSaves::begin()});
  commitThenPerform([this] {
    if (m_pressedSaves.empty()) return;
    PressedSave pressed = std::move(m_pressedSaves.front());
    m_pressedSaves.pop_front();
    renderInBackground(std::move(pressed.deliver), std::move(pressed.pending));
  });
}

void ScreenshotMarkupEditorView::save() {
  if (!m_host.canSaveInPlace) return;
  pressSave(m_host.onSave);
}

void ScreenshotMarkupEditorView::saveCopy() { pressSave(m_host.onSaveCopy); }

void ScreenshotMarkupEditorView::copy() {
  commitThenPerform([this] {
    if (const auto image = renderImage()) QGuiApplication::clipboard()->setImage(*image);
  });
}

void ScreenshotMarkupEditorView::undo() {
  m_document->undo();
  ++m_refreshTrigger;
  refresh();
}

void ScreenshotMarkupEditorView::redo() {
  m_document->redo();
  ++m_refreshTrigger;
  refresh();
}

void ScreenshotMarkupEditorView::handleEscape() {
  if (m_state.isEditingText) {
    ++m_commitEditingTrigger;
    refresh();
  } else if (m_isCropMode) {
    leaveCropMode();
  } else if (m_state.currentTool != AnnotationTool::select) {
    m_document->clearSelection();
    setCurrentTool(AnnotationTool::select);
  } else if (m_document->selectedObjectID()) {
    m_document->clearSelection();
    ++m_refreshTrigger;
    refresh();
  }
}

void ScreenshotMarkupEditorView::enterCropMode() {
  if (m_isCropMode || m_state.isEditingText) return;
  m_isCropMode = true;
  delete m_monitor;
  m_cropEditor = new CropEditorView(sourceImage(), m_document->cropRect(),
                                    m_outputSize ? std::optional<QSizeF>(QSizeF(*m_outputSize)) : std::nullopt,
                                    m_document->objects().isEmpty(), m_defaults, m_scheduler, this);
  connect(m_cropEditor, &CropEditorView::cancelled, this, [this] { leaveCropMode(); });
  connect(m_cropEditor, &CropEditorView::committed, this, [this](const CropEditorModel::Result& result) {
    applyCrop(result.image, result.cropRect, result.outputSize);
  });
  m_stack->addWidget(m_cropEditor);
  m_stack->setCurrentWidget(m_cropEditor);
  m_cropEditor->setFocus();
}

void ScreenshotMarkupEditorView::applyCrop(const std::optional<QImage>& image, const std::optional<QRectF>& cropRect,
                                           const std::optional<QSize>& outputSize) {
  // The picture travels with its size and crop in every undo entry.
  if (image) m_document->replaceSourceImage(*image);
  // Records its entry even when the crop stays as it was.
  m_document->setCropRect(cropRect);
  m_outputSize = outputSize;
  leaveCropMode();
}

void ScreenshotMarkupEditorView::leaveCropMode() {
  if (!m_isCropMode) return;
  m_isCropMode = false;
  if (m_cropEditor) {
    m_stack->removeWidget(m_cropEditor);
    m_cropEditor->hide();
    m_cropEditor->deleteLater();
  }
  m_stack->setCurrentWidget(m_normal);
  m_monitor = new AnnotationToolShortcutMonitor(
      this, [this] { return m_state.currentTool; }, [this](AnnotationTool tool) { setCurrentTool(tool); });
  m_needsFit = true;
  canvasAreaShown();
  if (m_bridge.canvas()) m_bridge.canvas()->setFocus();
}
