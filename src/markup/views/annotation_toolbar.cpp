#include "markup/views/annotation_toolbar.h"

#include "guide_windows/layout/views/flow_layout.h"
#include "markup/annotation_tool_shortcut.h"
#include "markup/views/annotation_color_controls.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_slider.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace annotation_toolbar_detail {

struct ToolEntry {
  AnnotationTool tool;
  const char* symbol;
  const char* name;
};

const ToolEntry kToolEntries[] = {
    {AnnotationTool::select, "cursorarrow", QT_TRANSLATE_NOOP("AnnotationToolbar", "Select")},
    {AnnotationTool::arrow, "arrow.up.right", QT_TRANSLATE_NOOP("AnnotationToolbar", "Arrow")},
    {AnnotationTool::line, "line.diagonal", QT_TRANSLATE_NOOP("AnnotationToolbar", "Line")},
    {AnnotationTool::rectangle, "rectangle", QT_TRANSLATE_NOOP("AnnotationToolbar", "Rectangle")},
    {AnnotationTool::ellipse, "circle", QT_TRANSLATE_NOOP("AnnotationToolbar", "Ellipse")},
    {AnnotationTool::text, "", QT_TRANSLATE_NOOP("AnnotationToolbar", "Text")},
    {AnnotationTool::freehand, "pencil.tip", QT_TRANSLATE_NOOP("AnnotationToolbar", "Draw")},
    {AnnotationTool::pixelate, "eye.slash.fill", QT_TRANSLATE_NOOP("AnnotationToolbar", "Pixelate / Blur")},
    {AnnotationTool::counter, "number.circle.fill", QT_TRANSLATE_NOOP("AnnotationToolbar", "Counter")},
    {AnnotationTool::highlighter, "highlighter", QT_TRANSLATE_NOOP("AnnotationToolbar", "Highlighter")},
};

QColor primaryAt(const QWidget* widget, qreal alpha) {
  QColor c = widget->palette().color(QPalette::WindowText);
  c.setAlphaF(alpha);
  return c;
}

// One group of the toolbar's flowing row, set off from the group before it by a thin rule, except
// where it begins a line.
class ToolbarGroup : public QWidget {
 public:
  ToolbarGroup(bool leadingRule, QWidget* parent) : QWidget(parent), m_leadingRule(leadingRule) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(leadingRule ? 9 : 0, 0, 0, 0);
    m_row->setSpacing(4);
  }
  QHBoxLayout* row() const { return m_row; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_leadingRule || x() <= 0) return;
    QPainter p(this);
    QColor c = palette().color(QPalette::WindowText);
    c.setAlphaF(0.12);
    p.fillRect(QRect(0, (height() - 24) / 2, 1, 24), c);
  }
  void moveEvent(QMoveEvent*) override { update(); }

 private:
  bool m_leadingRule;
  QHBoxLayout* m_row;
};

// Out of the tree at once (so no lookup finds it), deleted once its own signal has returned.
void retire(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace annotation_toolbar_detail

using namespace annotation_toolbar_detail;

// ---- MarkupToolbarButton ---------------------------------------------------------------------

MarkupToolbarButton::MarkupToolbarButton(Look look, const QString& symbol, const QString& text, QSize size,
                                         QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_symbol(symbol), m_size(size) {
  setText(text);
  setFixedSize(size);
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::NoFocus);
  m_accent = palette().color(QPalette::Highlight);
}

void MarkupToolbarButton::setSymbol(const QString& symbol) {
  m_symbol = symbol;
  update();
}

void MarkupToolbarButton::setAccentColor(const QColor& color) {
  m_accent = color;
  update();
}

void MarkupToolbarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath shape;
  shape.addRoundedRect(r, 6, 6);
  const bool on = isCheckable() && isChecked();
  QColor fill, outline, ink;
  switch (m_look) {
    case Look::primary:
      fill = m_accent;
      outline = QColor(255, 255, 255, 46);
      ink = Qt::white;
      break;
    case Look::normal:
      fill = primaryAt(this, 0.055);
      outline = primaryAt(this, 0.08);
      ink = primaryAt(this, 0.84);
      break;
    case Look::quiet:
      fill = primaryAt(this, 0.045);
      outline = primaryAt(this, 0.08);
      ink = primaryAt(this, 0.72);
      break;
    case Look::tool:
    case Look::toggle:
      fill = on ? QColor(m_accent.red(), m_accent.green(), m_accent.blue(), 46) : primaryAt(this, 0.04);
      outline = primaryAt(this, 0.06);
      // The accent as the label of a chosen tool or segment, made to read on its tinted fill
      // (a light accent on a light bar, the high-contrast theme's dark bar).
      ink = on ? ThemePaint::readableText(
                     m_accent, ThemePaint::composited(fill, palette().color(QPalette::Window).toRgb()))
               : primaryAt(this, 0.82);
      break;
  }
  if (!isEnabled()) ink.setAlphaF(ink.alphaF() * 0.35);
  if (isDown()) fill = fill.darker(115);
  p.fillPath(shape, fill);
  p.setPen(QPen(outline, 0.5));
  p.drawPath(shape);
  if (!m_symbol.isEmpty()) {
    const qreal side = m_look == Look::toggle ? 12 : 14;
    ThemeSymbol::paint(p, QRectF(QPointF(0, 0), QSizeF(side + 2, side + 2)).translated(r.center() - QPointF(side / 2 + 1, side / 2 + 1)),
                       m_symbol, side, ink);
  } else {
    QFont f = font();
    f.setPixelSize(m_look == Look::toggle ? 11 : 13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text());
  }
}

// ---- StrokePatternGlyph ----------------------------------------------------------------------

StrokePatternGlyph::StrokePatternGlyph(StrokePattern pattern, QWidget* parent) : QWidget(parent), m_pattern(pattern) {
  setFixedSize(22, 14);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StrokePatternGlyph::paintPattern(QPainter& painter, const QRectF& rect, StrokePattern pattern,
                                      const QColor& color) {
  const qreal width = pattern == StrokePattern::dotted ? 2.4 : 2;
  QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  if (pattern == StrokePattern::dashed) pen.setDashPattern({7 / width, 5 / width});
  if (pattern == StrokePattern::dotted) pen.setDashPattern({0.001, 5 / width});
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  const qreal y = rect.center().y();
  painter.drawLine(QPointF(rect.left() + 3, y), QPointF(rect.right() - 3, y));
  painter.restore();
}

void StrokePatternGlyph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPattern(p, rect(), m_pattern, palette().color(QPalette::WindowText));
}

// ---- AnnotationToolbar -----------------------------------------------------------------------

AnnotationToolbar::AnnotationToolbar(const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  column->setSpacing(6);

  // The groups wrap onto further lines when the editor is narrow, so every control stays in
  // reach at any width.
  auto* groups = new QWidget(this);
  groups->setObjectName(QStringLiteral("annotationToolbarGroups"));
  auto* flow = new FlowLayout(8, groups);
  const auto group = [groups, flow](bool leadingRule) {
    auto* box = new ToolbarGroup(leadingRule, groups);
    flow->addWidget(box);
    return std::pair<QWidget*, QHBoxLayout*>(box, box->row());
  };

  auto [toolsBox, tools] = group(false);
  toolsBox->setObjectName(QStringLiteral("annotationTools"));
  for (const ToolEntry& entry : kToolEntries) {
    const bool isText = entry.tool == AnnotationTool::text;
    auto* button = new MarkupToolbarButton(MarkupToolbarButton::Look::tool, QString::fromLatin1(entry.symbol),
                                           isText ? QStringLiteral("Aa") : QString(), {30, 26}, toolsBox);
    button->setCheckable(true);
    button->setAccentColor(m_accent);
    button->setToolTip(AnnotationToolShortcut::helpText(tr(entry.name), entry.tool));
    button->setAccessibleName(tr(entry.name));
    button->setProperty("annotationTool", int(entry.tool));
    connect(button, &QAbstractButton::clicked, this, [this, tool = entry.tool] {
      change([tool](AnnotationToolbarState& s) { s.currentTool = tool; });
    });
    tools->addWidget(button);
    m_toolButtons.append(button);
  }

  auto [coloursBox, colours] = group(true);
  m_colors = new AnnotationColorControls(m_state.currentColor, 19, 3, m_accent, coloursBox);
  connect(m_colors, &AnnotationColorControls::currentColorChanged, this, [this](const AnnotationColor& color) {
    if (color == m_state.currentColor) return;
    change([color](AnnotationToolbarState& s) { s.currentColor = color; });
  });
  colours->addWidget(m_colors);

  auto [optionsBox, options] = group(true);
  m_optionsGroup = optionsBox;
  m_options = new QWidget(optionsBox);
  m_optionsLayout = new QHBoxLayout(m_options);
  m_optionsLayout->setContentsMargins(0, 0, 0, 0);
  m_optionsLayout->setSpacing(8);
  options->addWidget(m_options);

  auto [editBox, edit] = group(true);
  m_cropButton = new MarkupToolbarButton(MarkupToolbarButton::Look::tool, QStringLiteral("crop"), {}, {30, 26}, editBox);
  m_cropButton->setObjectName(QStringLiteral("crop"));
  m_cropButton->setToolTip(tr("Crop (Ctrl+K)"));
  m_cropButton->setAccessibleName(tr("Crop"));
  connect(m_cropButton, &QAbstractButton::clicked, this, [this] {
    if (onCrop) onCrop();
  });
  edit->addWidget(m_cropButton);
  edit->addSpacing(8);
  m_undoButton = new MarkupToolbarButton(MarkupToolbarButton::Look::normal, QStringLiteral("arrow.uturn.backward"), {},
                                         {30, 24}, editBox);
  m_undoButton->setToolTip(tr("Undo (Ctrl+Z)"));
  m_undoButton->setAccessibleName(tr("Undo"));
  m_redoButton = new MarkupToolbarButton(MarkupToolbarButton::Look::normal, QStringLiteral("arrow.uturn.forward"), {},
                                         {30, 24}, editBox);
  m_redoButton->setToolTip(tr("Redo (Ctrl+Shift+Z)"));
  m_redoButton->setAccessibleName(tr("Redo"));
  connect(m_undoButton, &QAbstractButton::clicked, this, [this] {
    if (onUndo) onUndo();
  });
  connect(m_redoButton, &QAbstractButton::clicked, this, [this] {
    if (onRedo) onRedo();
  });
  edit->addWidget(m_undoButton);
  edit->addWidget(m_redoButton);

  auto [actionsBox, actions] = group(true);
  m_actions = new QWidget(actionsBox);
  m_actionsLayout = new QHBoxLayout(m_actions);
  m_actionsLayout->setContentsMargins(0, 0, 0, 0);
  m_actionsLayout->setSpacing(6);
  actions->addWidget(m_actions);
  column->addWidget(groups);

  m_textRow = new QWidget(this);
  auto* textLayout = new QHBoxLayout(m_textRow);
  textLayout->setContentsMargins(0, 0, 0, 0);
  textLayout->setSpacing(8);
  const std::tuple<QString, QString, bool AnnotationToolbarState::*> toggles[] = {
      {tr("Fill"), tr("Text Fill"), &AnnotationToolbarState::textFillEnabled},
      {tr("Outline"), tr("Text Box Outline"), &AnnotationToolbarState::textOutlineEnabled},
      {tr("Trace"), tr("Text Trace"), &AnnotationToolbarState::textStrokeEnabled},
  };
  for (const auto& [label, help, field] : toggles) {
    auto* toggle = new MarkupToolbarButton(MarkupToolbarButton::Look::toggle, {}, label, {56, 20}, m_textRow);
    toggle->setCheckable(true);
    toggle->setAccentColor(m_accent);
    toggle->setToolTip(help);
    connect(toggle, &QAbstractButton::clicked, this, [this, field = field](bool on) {
      change([field, on](AnnotationToolbarState& s) { s.*field = on; });
    });
    textLayout->addWidget(toggle);
    m_textToggles.append(toggle);
  }
  textLayout->addStretch(1);
  column->addWidget(m_textRow);

  const auto windowShortcut = [this](const QKeySequence& keys, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
    return shortcut;
  };
  windowShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
    if (m_state.canUndo && onUndo) onUndo();
  });
  windowShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] {
    if (m_state.canRedo && onRedo) onRedo();
  });
  windowShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), [this] {
    if (!m_state.isEditingText && onCrop) onCrop();
  });
  windowShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
    if (m_state.canSaveInPlace && onSave) onSave();
  });
  windowShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] {
    if (onCopy) onCopy();
  });
  // Return and Ctrl+C copy only while no text box is open, so both reach the box.
  m_returnCopy = windowShortcut(QKeySequence(Qt::Key_Return), [this] {
    if (onCopy) onCopy();
  });
  m_commandCCopy = windowShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
    if (onCopy) onCopy();
  });
  windowShortcut(QKeySequence(Qt::Key_Enter), [this] {
    if (!m_state.isEditingText && onCopy) onCopy();
  });

  m_built = true;
  refreshStatic();
  rebuildOptions();
  rebuildActions();
}

void AnnotationToolbar::change(const std::function<void(AnnotationToolbarState&)>& edit) {
  AnnotationToolbarState next = m_state;
  edit(next);
  if (next == m_state) {
    refreshStatic();  // a checkable button unchecked itself: show the state again
    return;
  }
  setState(next);
  if (onStateChanged) onStateChanged(next);
}

void AnnotationToolbar::setState(const AnnotationToolbarState& state) {
  const AnnotationToolbarState old = m_state;
  m_state = state;
  if (old.currentTool != state.currentTool) setCursor(Qt::ArrowCursor);
  refreshStatic();
  if (old.currentTool != state.currentTool || old.isEditingText != state.isEditingText ||
      old.redactionMode != state.redactionMode || old.strokePattern != state.strokePattern ||
      old.filled != state.filled || !m_sizeSlider)
    rebuildOptions();
  else if (m_sizeSlider && old.lineWidth != state.lineWidth) {
    m_sizeSlider->reload();
    m_sizeSlider->setToolTip(sizeHelpText(m_state));
  }
  if (old.canSaveInPlace != state.canSaveInPlace || old.hasSaveCopy != state.hasSaveCopy) rebuildActions();
}

void AnnotationToolbar::refreshStatic() {
  for (auto* button : m_toolButtons)
    button->setChecked(button->property("annotationTool").toInt() == int(m_state.currentTool));
  if (m_colors->currentColor() != m_state.currentColor) m_colors->setCurrentColor(m_state.currentColor);
  m_cropButton->setEnabled(!m_state.isEditingText);
  m_undoButton->setEnabled(m_state.canUndo);
  m_redoButton->setEnabled(m_state.canRedo);
  m_textRow->setVisible(showsTextOptions(m_state));
  m_textToggles[0]->setChecked(m_state.textFillEnabled);
  m_textToggles[1]->setChecked(m_state.textOutlineEnabled);
  m_textToggles[2]->setChecked(m_state.textStrokeEnabled);
  m_returnCopy->setEnabled(!m_state.isEditingText);
  m_commandCCopy->setEnabled(!m_state.isEditingText);
}

std::optional<AnnotationToolbar::SizeRange> AnnotationToolbar::sizeRange(const AnnotationToolbarState& s) {
  if (s.currentTool == AnnotationTool::text || s.isEditingText) return SizeRange{12, 120, 1, tr("Font Size: %1")};
  switch (s.currentTool) {
    case AnnotationTool::pixelate:
      if (s.redactionMode == RedactionMode::solid) return std::nullopt;
      return SizeRange{4, 48, 2, tr("Block Size: %1")};
    case AnnotationTool::counter: return SizeRange{12, 40, 1, tr("Counter Size: %1")};
    case AnnotationTool::highlighter: return SizeRange{10, 100, 2, tr("Highlighter Width: %1")};
    default: return SizeRange{1, 40, 1, tr("Line Width: %1")};
  }
}

QString AnnotationToolbar::sizeHelpText(const AnnotationToolbarState& state) {
  const auto range = sizeRange(state);
  if (!range) return {};
  return range->helpPrefix.arg(static_cast<long long>(std::trunc(state.lineWidth)));
}

bool AnnotationToolbar::showsStrokePattern(const AnnotationToolbarState& s) {
  return s.currentTool == AnnotationTool::arrow || s.currentTool == AnnotationTool::line;
}

bool AnnotationToolbar::showsFillSwitch(const AnnotationToolbarState& s) {
  if (s.isEditingText) return false;
  switch (s.currentTool) {
    case AnnotationTool::counter:
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::highlighter:
    case AnnotationTool::text: return false;
    default: return true;
  }
}

bool AnnotationToolbar::showsRedactionPicker(const AnnotationToolbarState& s) {
  return s.currentTool == AnnotationTool::pixelate && !s.isEditingText;
}

bool AnnotationToolbar::showsTextOptions(const AnnotationToolbarState& s) {
  return s.currentTool == AnnotationTool::text || s.isEditingText;
}

void AnnotationToolbar::rebuildOptions() {
  while (QLayoutItem* item = m_optionsLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) retire(w);
    delete item;
  }
  if (showsRedactionPicker(m_state)) {
    auto* picker = new QWidget(m_options);
    picker->setObjectName(QStringLiteral("redactionModePicker"));
    picker->setToolTip(tr("Redaction Mode"));
    picker->setFixedWidth(184);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::pair<RedactionMode, QString> modes[] = {
        {RedactionMode::pixelate, tr("Pixelate")}, {RedactionMode::blur, tr("Blur")}, {RedactionMode::solid, tr("Solid")}};
    for (const auto& [mode, label] : modes) {
      auto* segment = new MarkupToolbarButton(MarkupToolbarButton::Look::toggle, {}, label, {61, 22}, picker);
      segment->setCheckable(true);
      segment->setAccentColor(m_accent);
      segment->setChecked(mode == m_state.redactionMode);
      connect(segment, &QAbstractButton::clicked, this, [this, mode = mode] {
        change([mode](AnnotationToolbarState& s) { s.redactionMode = mode; });
      });
      row->addWidget(segment);
    }
    m_optionsLayout->addWidget(picker);
  }
  if (const auto range = sizeRange(m_state)) {
    DoubleBinding binding{[this] { return double(m_state.lineWidth); },
                          [this](double value) {
                            change([value](AnnotationToolbarState& s) { s.lineWidth = value; });
                          }};
    m_sizeSlider = new ThemedSlider(binding, range->lower, range->upper, range->step, m_accent, {}, m_options);
    m_sizeSlider->setFixedWidth(80);
    m_sizeSlider->setToolTip(sizeHelpText(m_state));
    m_optionsLayout->addWidget(m_sizeSlider);
  } else {
    m_sizeSlider = nullptr;
  }
  if (showsStrokePattern(m_state)) {
    auto* picker = new QWidget(m_options);
    picker->setObjectName(QStringLiteral("strokePatternPicker"));
    picker->setToolTip(tr("Stroke Pattern"));
    picker->setFixedWidth(104);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (StrokePattern pattern : {StrokePattern::solid, StrokePattern::dashed, StrokePattern::dotted}) {
      auto* segment = new MarkupToolbarButton(MarkupToolbarButton::Look::toggle, {}, {}, {34, 22}, picker);
      segment->setCheckable(true);
      segment->setAccentColor(m_accent);
      segment->setChecked(pattern == m_state.strokePattern);
      auto* glyph = new StrokePatternGlyph(pattern, segment);
      glyph->move(6, 4);
      connect(segment, &QAbstractButton::clicked, this, [this, pattern] {
        change([pattern](AnnotationToolbarState& s) { s.strokePattern = pattern; });
      });
      row->addWidget(segment);
    }
    m_optionsLayout->addWidget(picker);
  }
  if (showsFillSwitch(m_state)) {
    auto* fill = new MarkupToolbarButton(MarkupToolbarButton::Look::toggle,
                                         m_state.filled ? QStringLiteral("square.fill") : QStringLiteral("square"), {},
                                         {26, 22}, m_options);
    fill->setObjectName(QStringLiteral("fillSwitch"));
    fill->setCheckable(true);
    fill->setChecked(m_state.filled);
    fill->setAccentColor(m_accent);
    fill->setToolTip(tr("Fill Shape"));
    connect(fill, &QAbstractButton::clicked, this, [this](bool on) {
      change([on](AnnotationToolbarState& s) { s.filled = on; });
    });
    m_optionsLayout->addWidget(fill);
  }
  m_optionsGroup->setVisible(m_optionsLayout->count() > 0);
}

void AnnotationToolbar::rebuildActions() {
  while (QLayoutItem* item = m_actionsLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) retire(w);
    delete item;
  }
  const auto add = [this](MarkupToolbarButton::Look look, const QString& symbol, const QString& help,
                          const std::function<void()>* action) {
    auto* button = new MarkupToolbarButton(look, symbol, {}, {34, 26}, m_actions);
    button->setAccentColor(m_accent);
    button->setToolTip(help);
    button->setObjectName(symbol);
    connect(button, &QAbstractButton::clicked, this, [action] {
      if (*action) (*action)();
    });
    m_actionsLayout->addWidget(button);
  };
  add(MarkupToolbarButton::Look::quiet, QStringLiteral("xmark"), tr("Close"), &onCancel);
  add(MarkupToolbarButton::Look::normal, QStringLiteral("doc.on.doc"),
      tr("Copy Image and Close (Ctrl+C · Enter · Ctrl+Shift+C)"), &onCopy);
  if (m_state.hasSaveCopy)
    add(MarkupToolbarButton::Look::normal, QStringLiteral("square.and.arrow.down.on.square"), tr("Save Copy"),
        &onSaveCopy);
  if (m_state.canSaveInPlace)
    add(MarkupToolbarButton::Look::primary, QStringLiteral("square.and.arrow.down"), tr("Save"), &onSave);
}

MarkupToolbarButton* AnnotationToolbar::toolButton(AnnotationTool tool) const {
  for (auto* button : m_toolButtons)
    if (button->property("annotationTool").toInt() == int(tool)) return button;
  return nullptr;
}

MarkupToolbarButton* AnnotationToolbar::actionButton(const QString& symbol) const {
  return m_actions->findChild<MarkupToolbarButton*>(symbol);
}

void AnnotationToolbar::enterEvent(QEnterEvent* event) {
  setCursor(Qt::ArrowCursor);
  QWidget::enterEvent(event);
}
