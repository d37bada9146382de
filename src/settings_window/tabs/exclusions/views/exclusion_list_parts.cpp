#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_root.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The rounded surface behind a list: control background, hairline separator stroke.
class ExclusionListSurface final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = ThemeEnvironment::colorScheme(this);
    const QRectF shape = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(ThemeSystemColors::separator(scheme), 0.5));
    p.setBrush(ThemeSystemColors::controlBackground(scheme));
    p.drawRoundedRect(shape, 12, 12);
  }
};

// A hairline divider that starts after the icon column.
class ExclusionRowDivider final : public QWidget {
 public:
  explicit ExclusionRowDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(60, 0, width() - 60, 1), ThemeSystemColors::separator(ThemeEnvironment::colorScheme(this)));
  }
};

}  // namespace

namespace ExclusionListParts {

QColor adjustedGreen() { return colorblindAdjustedColor(QColor(52, 199, 89)); }
QColor adjustedRed() { return colorblindAdjustedColor(QColor(255, 59, 48)); }
QColor adjustedOrange() { return colorblindAdjustedColor(QColor(255, 149, 0)); }
QColor adjustedBlue() { return colorblindAdjustedColor(QColor(0, 122, 255)); }

QWidget* emptyState(const QString& title, const QString& hint, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("exclusionEmptyState"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 40, 0, 40);
  column->setSpacing(16);
  auto* tray = new SettingsSymbol(QStringLiteral("tray"), 56, [](const QWidget* self) {
    return SettingsSymbol::Look{48, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(self))};
  }, box);
  tray->setMinimumHeight(52);
  column->addWidget(tray, 0, Qt::AlignHCenter);
  auto* heading = new SettingsText(title, SettingsTextStyle::title3, QFont::Normal, SettingsText::Tone::secondary, box);
  heading->setAlignment(Qt::AlignHCenter);
  column->addWidget(heading);
  auto* hintText = new SettingsText(hint, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, box);
  hintText->setAlignment(Qt::AlignHCenter);
  column->addWidget(hintText);
  return box;
}

QWidget* listSurface(const QList<QWidget*>& rows, QWidget* parent, KeyboardRows::Act act) {
  auto* surface = new ExclusionListSurface(parent);
  surface->setObjectName(QStringLiteral("exclusionList"));
  auto* column = new QVBoxLayout(surface);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int i = 0; i < rows.size(); ++i) {
    column->addWidget(rows[i]);
    if (i + 1 < rows.size()) column->addWidget(new ExclusionRowDivider(surface));
  }
  if (act) {
    new KeyboardRowColumn(surface, rows, std::move(act));
    surface->setAccessibleName(QObject::tr("Applications"));
  }
  return surface;
}

QMessageBox* openDestructiveAlert(QWidget* parent, const QString& title, const QString& message,
                                  const QString& destructiveLabel, std::function<void()> onConfirm,
                                  std::function<void()> onCancel) {
  auto* alert = new QMessageBox(parent ? parent->window() : nullptr);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setObjectName(QStringLiteral("exclusionAlert"));
  alert->setIcon(QMessageBox::Warning);
  alert->setWindowTitle(title);
  alert->setText(title);
  alert->setTextFormat(Qt::PlainText);
  alert->setInformativeText(message);
  // A message box sizes itself to its shortest text: held open wide enough for the title in the
  // title bar and the question on two lines (a spacer is the one width it keeps).
  const QFontMetrics metrics(alert->font());
  const int wide =
      std::clamp(std::max(metrics.horizontalAdvance(message) / 2 + 140, metrics.horizontalAdvance(title) + 200), 360, 600);
  if (auto* grid = qobject_cast<QGridLayout*>(alert->layout()))
    grid->addItem(new QSpacerItem(wide, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
  QPushButton* cancel = alert->addButton(QMessageBox::Cancel);
  cancel->setText(QObject::tr("Cancel"));
  QPushButton* destructive = alert->addButton(destructiveLabel, QMessageBox::DestructiveRole);
  destructive->setObjectName(QStringLiteral("exclusionAlertDestructive"));
  destructive->setAutoDefault(false);
  alert->setDefaultButton(cancel);
  alert->setEscapeButton(cancel);
  QObject::connect(alert, &QMessageBox::finished, alert, [alert, destructive, onConfirm, onCancel] {
    if (alert->clickedButton() == destructive && destructive->isEnabled()) {
      if (onConfirm) onConfirm();
    } else if (onCancel) {
      onCancel();
    }
  });
  if (parent) alert->setWindowModality(Qt::WindowModal);
  alert->open();
  return alert;
}

QString removalQuestion(const QString& name) {
  return QStringLiteral("Are you sure you want to remove \"") + name + QStringLiteral("\" from the exclusion list?");
}

QAbstractButton* destructiveButton(QMessageBox* alert) {
  return alert ? alert->findChild<QAbstractButton*>(QStringLiteral("exclusionAlertDestructive")) : nullptr;
}

}  // namespace ExclusionListParts

ExclusionCircleButton::ExclusionCircleButton(const QString& symbol, double symbolPointSize, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_pointSize(symbolPointSize) {
  setFixedSize(32, 32);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  ThemedFocusRing::setRadius(this, ThemedFocusRing::kRound);
}

void ExclusionCircleButton::setFill(const QColor& fill) {
  m_fill = fill;
  update();
}

void ExclusionCircleButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = m_fill;
  if (isDown()) fill = fill.darker(115);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QRectF(0, 0, 32, 32));
  const QRectF glyph(6, 6, 20, 20);
  if (!ThemeSymbol::paint(p, glyph, m_symbol, m_pointSize, Qt::white)) {
    // Without the icon theme's symbol the button still says what it does.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    if (m_symbol == QLatin1String("plus")) {
      p.drawLine(QPointF(16, 9), QPointF(16, 23));
      p.drawLine(QPointF(9, 16), QPointF(23, 16));
    } else {
      p.drawLine(QPointF(10, 11), QPointF(22, 11));
      p.drawRect(QRectF(12, 12, 8, 10));
    }
  }
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1, 1, 30, 30));
  }
}

ExclusionAppIcon::ExclusionAppIcon(const QIcon& icon, QWidget* parent) : QWidget(parent), m_icon(icon) {
  setFixedSize(32, 32);
}

void ExclusionAppIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
  if (!m_icon.isNull()) {
    p.setClipPath(shape);
    m_icon.paint(&p, QRect(0, 0, 32, 32));
    return;
  }
  QColor grey(Qt::gray);
  grey.setAlphaF(0.3f);
  p.fillPath(shape, grey);
  ThemeSymbol::paint(p, QRectF(6, 6, 20, 20), QStringLiteral("app"), 16, Qt::gray);
}
