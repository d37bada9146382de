#include "tools/magnifier/views/toolkit_magnifier_settings_panel.h"

#include "colour_vision/colour_vision_mapping.h"
#include "hotkeys/hotkey_manager.h"
#include "settings/store/system_colors.h"
#include "ui/kit/views/tools_inspector_group.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "tools/magnifier/toolkit_magnifier_desktop_still.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/magnifier/toolkit_magnifier_state.h"
#include "tools/magnifier/views/toolkit_magnifier_style_controls_view.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_slider.h"
#include "ui/theme/views/themed_toggle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace magnifier_panel_detail {

// The thin blue bar at the leading edge of the lens row.
class MagnifierAccentBar : public QWidget {
 public:
  MagnifierAccentBar() { setFixedWidth(3); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorblindAdjustedColor(SystemColors::blue()));
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
  }
};

ToolsLabel* captionLabel(const QString& text, ToolsLabel::Foreground foreground, QFont::Weight weight = QFont::Normal) {
  return new ToolsLabel(text, ToolsTextStyle::caption, weight, foreground);
}

// The caption-2 labels at the ends of a slider.
ToolsLabel* sliderEndLabel(const QString& text, int width, Qt::Alignment alignment) {
  auto* label = captionLabel(text, ToolsLabel::Foreground::tertiary);
  label->setFont(toolsCaption2Font(label->font()));
  label->setFixedWidth(width);
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

QIcon lensButtonSymbol(const QString& name, const QColor& colour) {
  QPixmap pixmap(32, 32);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  ThemeSymbol::paint(painter, QRectF(0, 0, 16, 16), name, 12, colour);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace magnifier_panel_detail

using namespace magnifier_panel_detail;

QString ToolkitMagnifierSettingsPanel::zoomText(double zoom) {
  // Two significant digits, ties to the even digit: 2.25 shows 2.2x, 1.75 shows 1.8x. The C
  // library rounds exact ties that way; QString::asprintf rounds them up.
  char text[32];
  std::snprintf(text, sizeof text, "%.2gx", zoom);
  return QString::fromLatin1(text);
}

QString ToolkitMagnifierSettingsPanel::sizeText(double size) { return QString::number(qint64(size)) + QStringLiteral(" pt"); }

QString ToolkitMagnifierSettingsPanel::dimText(double intensity) {
  return QString::number(qint64(intensity * 100)) + QStringLiteral("%");
}

QString ToolkitMagnifierSettingsPanel::edgeText(double softness) {
  if (softness == 0) return QStringLiteral("Hard");
  return QString::number(qint64(softness * 100)) + QStringLiteral("%");
}

ToolkitMagnifierSettingsPanel* ToolkitMagnifierSettingsPanel::makeShared(bool showStatusText, bool showLensControls,
                                                                         QWidget* parent) {
  return new ToolkitMagnifierSettingsPanel(
      ToolkitMagnifierState::shared(), HotkeyManager::shared(), showStatusText, showLensControls,
      [] {
        ToolkitMagnifierOverlayController& overlay = ToolkitMagnifierOverlayController::shared();
        if (overlay.state().isEnabled()) overlay.updateOverlay(overlay.lastImage());
      },
      parent);
}

ToolkitMagnifierSettingsPanel::ToolkitMagnifierSettingsPanel(ToolkitMagnifierState& state, HotkeyManager& hotkeyManager,
                                                             bool showStatusText, bool showLensControls,
                                                             std::function<void()> redrawLens, QWidget* parent)
    : QWidget(parent), m_state(state), m_hotkeys(hotkeyManager), m_redrawLens(std::move(redrawLens)) {
  setObjectName(QStringLiteral("magnifierSettingsPanel"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(16);

  if (showStatusText) {
    auto* status = captionLabel(QStringLiteral("Use the on-screen toolkit, system tray, or magnifier hotkey to show or hide "
                                               "the lens. These controls stay ready whenever Magnifier is available."),
                                ToolsLabel::Foreground::secondary);
    status->setObjectName(QStringLiteral("statusText"));
    status->setWordWrap(true);
    stack->addWidget(status);
  }

  if (showLensControls) {
    auto* lens = new ToolsInspectorGroup(QStringLiteral("Lens"));
    lens->setObjectName(QStringLiteral("lensGroup"));
    auto* lensRow = new QWidget;
    auto* lensLayout = new QHBoxLayout(lensRow);
    lensLayout->setContentsMargins(0, 0, 0, 0);
    lensLayout->setSpacing(10);
    lensLayout->addWidget(new MagnifierAccentBar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_lensTitle = new ToolsLabel(QString(), ToolsTextStyle::subheadline, QFont::DemiBold);
    m_lensTitle->setObjectName(QStringLiteral("lensTitle"));
    m_lensDetail = captionLabel(QString(), ToolsLabel::Foreground::secondary);
    m_lensDetail->setObjectName(QStringLiteral("lensDetail"));
    m_lensDetail->setWordWrap(true);
    texts->addWidget(m_lensTitle);
    texts->addWidget(m_lensDetail);
    lensLayout->addLayout(texts, 1);
    lensLayout->addSpacing(8);
    m_lensButton = new QPushButton;
    m_lensButton->setObjectName(QStringLiteral("lensButton"));
    lensLayout->addWidget(m_lensButton);
    lens->addContent(lensRow);
    stack->addWidget(lens);
    connect(m_lensButton, &QPushButton::clicked, this, [this] { m_state.setEnabled(!m_state.isEnabled()); });

    auto* tracking = new ToolsInspectorGroup(QStringLiteral("Tracking"));
    tracking->setObjectName(QStringLiteral("trackingGroup"));
    m_freezeRow = makeSwitchRow(QStringLiteral("Freeze Magnifier"), &m_freezeSubtitle, &m_freezeToggle);
    m_freezeRow->setObjectName(QStringLiteral("freezeRow"));
    m_freezeToggle->setObjectName(QStringLiteral("freezeToggle"));
    m_freezeRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_freezeRow));
    tracking->addContent(m_freezeRow);
    if (ToolkitMagnifierDesktopStill::isUsed()) {
      // Never let the lens seem to follow what it cannot see.
      QLabel* limits = captionLabel(
          QStringLiteral("On this desktop the lens follows the pointer only over Quillora's windows, and shows a still "
                         "of the display taken when it opens; a change of zoom or size takes a new one."),
          ToolsLabel::Foreground::secondary);
      limits->setObjectName(QStringLiteral("desktopLimits"));
      limits->setWordWrap(true);
      tracking->addContent(limits);
    }
    stack->addWidget(tracking);
    connect(m_freezeToggle, &QAbstractButton::clicked, this, [this](bool frozen) {
      m_state.setFrozen(frozen);
      if (m_state.isEnabled() && m_redrawLens) m_redrawLens();
    });
  }

  auto* zoomAndSize = new ToolsInspectorGroup(QStringLiteral("Zoom & Size"));
  zoomAndSize->setObjectName(QStringLiteral("zoomAndSizeGroup"));
  m_zoom = makeValueBlock(QStringLiteral("zoom"), QStringLiteral("Zoom Level"), QStringLiteral("1.5x"), 1.5, 5, 0.25,
                          QStringLiteral("5x"), [this] { return m_state.zoomLevel(); },
                          [this](double value) { m_state.setZoomLevel(value); });
  m_size = makeValueBlock(QStringLiteral("size"), QStringLiteral("Magnifier Size"), QStringLiteral("120"), 120, 520, 10,
                          QStringLiteral("520"), [this] { return m_state.size(); },
                          [this](double value) { m_state.setSize(value); });
  zoomAndSize->addContent(m_zoom.block);
  zoomAndSize->addContent(m_size.block);
  stack->addWidget(zoomAndSize);

  auto* appearance = new ToolsInspectorGroup(QStringLiteral("Appearance"));
  appearance->setObjectName(QStringLiteral("appearanceGroup"));
  appearance->addContent(new ToolkitMagnifierStyleControlsView(m_state, false, true));
  stack->addWidget(appearance);

  auto* focus = new ToolsInspectorGroup(QStringLiteral("Focus"));
  focus->setObjectName(QStringLiteral("focusGroup"));
  QLabel* focusSubtitle = nullptr;
  QWidget* focusRow = makeSwitchRow(QStringLiteral("Focus Mode"), &focusSubtitle, &m_focusToggle);
  focusSubtitle->setText(QStringLiteral("Dim everything outside the magnified area while keeping the lens clear."));
  m_focusToggle->setObjectName(QStringLiteral("focusToggle"));
  focus->addContent(focusRow);
  m_focusBlocks = new QWidget;
  auto* focusBlocks = new QVBoxLayout(m_focusBlocks);
  focusBlocks->setContentsMargins(0, 0, 0, 0);
  focusBlocks->setSpacing(10);
  m_dim = makeValueBlock(QStringLiteral("dim"), QStringLiteral("Dim Intensity"), QStringLiteral("0%"), 0, 0.8, 0.05,
                         QStringLiteral("80%"), [this] { return m_state.dimIntensity(); },
                         [this](double value) { m_state.setDimIntensity(value); });
  m_edge = makeValueBlock(QStringLiteral("edge"), QStringLiteral("Edge Softness"), QStringLiteral("Hard"), 0, 1, 0.1,
                          QStringLiteral("Feathered"), [this] { return m_state.edgeSoftness(); },
                          [this](double value) { m_state.setEdgeSoftness(value); });
  focusBlocks->addWidget(m_dim.block);
  focusBlocks->addWidget(m_edge.block);
  focus->addContent(m_focusBlocks);
  stack->addWidget(focus);
  connect(m_focusToggle, &QAbstractButton::clicked, this, [this](bool enabled) {
    if (enabled != m_state.focusModeEnabled()) m_state.setFocusModeEnabled(enabled);
    if (m_state.isEnabled() && m_redrawLens) m_redrawLens();
  });

  connect(&m_state, &ToolkitMagnifierState::isEnabledChanged, this, [this] { showState(); });
  connect(&m_state, &ToolkitMagnifierState::zoomLevelChanged, this, [this] { showState(); });
  connect(&m_state, &ToolkitMagnifierState::sizeChanged, this, [this] { showState(); });
  connect(&m_state, &ToolkitMagnifierState::focusModeEnabledChanged, this, [this] { showState(); });
  connect(&m_state, &ToolkitMagnifierState::dimIntensityChanged, this, [this] { showState(); });
  connect(&m_state, &ToolkitMagnifierState::edgeSoftnessChanged, this, [this] { showState(); });
  connect(&m_state, &ToolkitMagnifierState::trackingModeChanged, this, [this] { showState(); });
  connect(&m_hotkeys, &HotkeyManager::hotkeysChanged, this, [this] { showState(); });
  showState();
}

QWidget* ToolkitMagnifierSettingsPanel::makeSwitchRow(const QString& title, QLabel** subtitle, ThemedToggle** toggle) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->setAlignment(Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(new ToolsLabel(title, ToolsTextStyle::body));
  auto* sub = captionLabel(QString(), ToolsLabel::Foreground::secondary);
  sub->setWordWrap(true);
  texts->addWidget(sub);
  layout->addLayout(texts, 1);
  layout->addSpacing(8);
  auto* control = new ThemedToggle;
  control->setCheckable(true);
  control->setAccessibleName(title);
  layout->addWidget(control, 0, Qt::AlignTop);
  *subtitle = sub;
  *toggle = control;
  return row;
}

ToolkitMagnifierSettingsPanel::ValueBlock ToolkitMagnifierSettingsPanel::makeValueBlock(
    const QString& name, const QString& title, const QString& left, double lower, double upper, double step,
    const QString& right, std::function<double()> get, std::function<void(double)> set) {
  ValueBlock block;
  block.title = title;
  block.block = new QWidget;
  block.block->setObjectName(name + QStringLiteral("Block"));
  auto* column = new QVBoxLayout(block.block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->addWidget(captionLabel(title, ToolsLabel::Foreground::secondary));
  header->addStretch(1);
  block.value = new QLabel;
  block.value->setObjectName(name + QStringLiteral("Value"));
  QFont valueFont = toolsFont(block.value, ToolsTextStyle::caption, QFont::Bold);
  valueFont.setStyleHint(QFont::Monospace);
  block.value->setFont(valueFont);
  header->addWidget(block.value);
  column->addLayout(header);
  auto* sliderRow = new QHBoxLayout;
  sliderRow->setSpacing(8);
  sliderRow->addWidget(sliderEndLabel(left, 40, Qt::AlignLeft));
  block.slider = new ThemedSlider({std::move(get), std::move(set)}, lower, upper, step,
                                  block.block->palette().color(QPalette::Highlight));
  block.slider->setObjectName(name + QStringLiteral("Slider"));
  sliderRow->addWidget(block.slider, 1);
  sliderRow->addWidget(sliderEndLabel(right, 52, Qt::AlignRight));
  column->addLayout(sliderRow);
  return block;
}

void ToolkitMagnifierSettingsPanel::showValue(ValueBlock& block, const QString& text) {
  block.value->setText(text);
  block.block->setAccessibleName(block.title + QStringLiteral(", ") + text);
  block.slider->reload();
}

void ToolkitMagnifierSettingsPanel::showState() {
  const bool enabled = m_state.isEnabled();
  const bool frozen = m_state.trackingMode().frozen;
  if (m_lensTitle) {
    m_lensTitle->setText(enabled ? QStringLiteral("Lens visible") : QStringLiteral("Lens hidden"));
    m_lensDetail->setText(!enabled ? QStringLiteral("Use the toolkit, system tray, or a hotkey to show or hide the lens.")
                          : frozen ? QStringLiteral("Frozen \u2014 lens stays put while the cursor moves.")
                                   : QStringLiteral("Following cursor \u2014 lens tracks your pointer."));
    const QString symbol = enabled ? QStringLiteral("eye.slash") : QStringLiteral("eye");
    m_lensButton->setText(enabled ? QStringLiteral("Hide Lens") : QStringLiteral("Show Lens"));
    m_lensButton->setIcon(lensButtonSymbol(symbol, colorblindAdjustedColor(SystemColors::blue())));
    m_lensButton->setProperty("symbol", symbol);
    const QString shortcut = m_hotkeys.shortcutDisplayString(QStringLiteral("magnifier_toggle_freeze"));
    m_freezeSubtitle->setText(
        QStringLiteral("Lock the lens and capture center in place while your cursor moves freely. Use this toggle or ") +
        (shortcut.isEmpty() ? QStringLiteral("not assigned") : shortcut) + QStringLiteral("."));
    m_freezeToggle->setChecked(frozen);
    m_freezeRow->setEnabled(enabled);
    static_cast<QGraphicsOpacityEffect*>(m_freezeRow->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.55);
  }
  showValue(m_zoom, zoomText(m_state.zoomLevel()));
  showValue(m_size, sizeText(m_state.size()));
  m_focusToggle->setChecked(m_state.focusModeEnabled());
  m_focusBlocks->setVisible(m_state.focusModeEnabled());
  showValue(m_dim, dimText(m_state.dimIntensity()));
  showValue(m_edge, edgeText(m_state.edgeSoftness()));
}
