#include "settings_window/cards/views/custom_hotkey_row.h"

#include "colour_vision/colour_vision_mapping.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"
#include "platform/foundation/alert_presenter.h"
#include "settings_window/cards/views/desktop_shortcut_caption.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr double kHotkeyRowCornerRadius = 8;

QColor hotkeyRowTeal() { return colorblindAdjustedColor(QColor(48, 176, 199)); }

// A shortcut's name asks for the width of its one line, and at the least for the width that sets
// it in two: a wrapping label asks for a quarter of a long line's room, which its line's stretch
// was glad to take, leaving "Toggle / Magnifier / Freeze" on three lines in a wide row.
class HotkeyRowTitle final : public SettingsText {
 public:
  using SettingsText::SettingsText;

  QSize sizeHint() const override { return sizeAt(oneLineWidth()); }
  QSize minimumSizeHint() const override { return sizeAt(twoLineWidth()); }

 private:
  int extraWidth() const {
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin();
  }
  // A pixel to spare: the advance rounds down where the wrapping does not.
  int textWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text) + 1; }
  int oneLineWidth() const { return textWidth(text()); }
  // The narrowest split of the words into two lines; wrapped at that width, no line is longer.
  int twoLineWidth() const {
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int best = oneLineWidth();
    for (qsizetype i = 1; i < words.size(); ++i)
      best = std::min(best, std::max(textWidth(words.mid(0, i).join(QLatin1Char(' '))),
                                     textWidth(words.mid(i).join(QLatin1Char(' ')))));
    return best;
  }
  QSize sizeAt(int textWidth) const {
    const int width = textWidth + extraWidth();
    return {width, heightForWidth(width)};
  }
};

}  // namespace

CustomHotkeyRow::CustomHotkeyRow(const Texts& texts, HotkeyManager& manager, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_manager(manager) {
  setObjectName(scrollIdentity(texts.action));
  setAccessibleName(texts.title);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 4, 2, 4);
  row->setSpacing(12);

  auto* symbol = new SettingsSymbol(texts.icon, 20, [](const QWidget* self) {
    return SettingsSymbol::Look{17, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(self))};
  });
  row->addWidget(symbol, 0, Qt::AlignVCenter);

  auto* textColumn = new QVBoxLayout;
  textColumn->setSpacing(2);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(4);
  auto* title = new HotkeyRowTitle(texts.title, SettingsTextStyle::body, QFont::Medium, SettingsText::Tone::primary);
  title->setObjectName(QStringLiteral("hotkeyRowTitle"));
  titleLine->addWidget(title);
  if (texts.showInfo) {
    auto* info = new QToolButton;
    info->setAutoRaise(true);
    info->setText(QStringLiteral("ⓘ"));
    info->setAccessibleName(QStringLiteral("Information"));
    info->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(colorblindAdjustedColor(QColor(0, 122, 255)).name()));
    connect(info, &QToolButton::clicked, this, &CustomHotkeyRow::showInfoAlert);
    titleLine->addWidget(info);
  }
  titleLine->addStretch(1);
  textColumn->addLayout(titleLine);
  auto* description =
      new SettingsText(texts.description, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  description->setObjectName(QStringLiteral("hotkeyRowDescription"));
  textColumn->addWidget(description);
  if (auto* desktop = DesktopShortcutCaption::makeFor(texts.action, manager)) textColumn->addWidget(desktop);
  row->addLayout(textColumn, 1);

  m_recorder = new HotkeyRecorderView(texts.action, manager, scheduler);
  m_recorder->recorder().onHotkeyChanged = [this](const HotkeyConfig& config) { return applyRecordedHotkey(config); };
  row->addWidget(m_recorder, 0, Qt::AlignVCenter);
}

HotkeyAssignment CustomHotkeyRow::applyRecordedHotkey(const HotkeyConfig& config) {
  return m_manager.assignHotkey(m_texts.action, config);
}

void CustomHotkeyRow::setHighlightedScrollTarget(const std::optional<QString>& target) {
  const bool highlighted = target && *target == objectName();
  if (highlighted == m_highlighted) return;
  m_highlighted = highlighted;
  update();
}

void CustomHotkeyRow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!m_highlighted) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kHotkeyRowCornerRadius, kHotkeyRowCornerRadius);
  QColor fill = hotkeyRowTeal();
  fill.setAlphaF(0.06f);
  p.fillPath(shape, fill);
  QColor stroke = hotkeyRowTeal();
  stroke.setAlphaF(0.65f);
  p.strokePath(shape, QPen(stroke, 2));
}

void CustomHotkeyRow::showInfoAlert() {
  AlertRequest request;
  request.title = QStringLiteral("Information");
  request.message = m_texts.infoText;
  request.style = AlertRequest::Style::informational;
  request.buttons = {QStringLiteral("OK")};
  request.cancelButton = 0;
  AlertPresenter::current().present(request, [](int) {});
}
