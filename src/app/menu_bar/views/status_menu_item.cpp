#include "app/menu_bar/views/status_menu_item.h"

#include "hotkeys/hotkey_config.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const char kTitleProperty[] = "menuTitle";
const char kCommandProperty[] = "menuAction";
const char kToolTipProperty[] = "menuToolTip";
const char kKeyProperty[] = "keyEquivalent";
const char kModifiersProperty[] = "keyEquivalentModifiers";

// The shortcut as Qt would trigger it: the key with Ctrl, Alt, Shift and Meta (Super).
QKeySequence keySequenceFor(const QString& key, const QStringList& modifiers) {
  if (key.isEmpty()) return {};
  const QKeySequence plain = QKeySequence::fromString(key.toUpper(), QKeySequence::PortableText);
  if (plain.isEmpty()) return {};
  int combined = plain[0].toCombined();
  if (modifiers.contains(QLatin1String("control"))) combined |= Qt::ControlModifier;
  if (modifiers.contains(QLatin1String("option"))) combined |= Qt::AltModifier;
  if (modifiers.contains(QLatin1String("shift"))) combined |= Qt::ShiftModifier;
  if (modifiers.contains(QLatin1String("command"))) combined |= Qt::MetaModifier;
  return QKeySequence(combined);
}

// Text and shortcut follow the title and the key equivalent. A tab in the text makes the menu
// show what follows it in place of Qt's own rendering of the shortcut.
void applyTextAndShortcut(QAction* item) {
  const QString shown = StatusMenuItem::shortcutText(item);
  const QString title = StatusMenuItem::title(item);
  item->setText(shown.isEmpty() ? title : title + QLatin1Char('\t') + shown);
  item->setShortcutContext(Qt::WidgetShortcut);
  item->setShortcut(keySequenceFor(StatusMenuItem::keyEquivalent(item), StatusMenuItem::keyEquivalentModifiers(item)));
}

}  // namespace

namespace StatusMenuItem {

QAction* withIdentifier(const QMenu* menu, const QString& identifier) {
  if (!menu) return nullptr;
  for (QAction* item : menu->actions())
    if (item->objectName() == identifier) return item;
  return nullptr;
}

QAction* withTitle(const QMenu* menu, const QString& wanted) {
  if (!menu) return nullptr;
  for (QAction* item : menu->actions())
    if (!item->isSeparator() && title(item) == wanted) return item;
  return nullptr;
}

int indexOf(const QMenu* menu, const QAction* item) { return menu ? int(menu->actions().indexOf(item)) : -1; }

QString title(const QAction* item) {
  const QVariant stored = item->property(kTitleProperty);
  return stored.isValid() ? stored.toString() : item->text();
}

void setTitle(QAction* item, const QString& text) {
  item->setProperty(kTitleProperty, text);
  applyTextAndShortcut(item);
}

QString command(const QAction* item) { return item->property(kCommandProperty).toString(); }

void setCommand(QAction* item, const QString& name) { item->setProperty(kCommandProperty, name); }

std::optional<QString> toolTip(const QAction* item) {
  const QVariant stored = item->property(kToolTipProperty);
  if (!stored.isValid()) return std::nullopt;
  return stored.toString();
}

void setToolTip(QAction* item, const std::optional<QString>& text) {
  item->setProperty(kToolTipProperty, text ? QVariant(*text) : QVariant());
  item->setToolTip(text.value_or(QString()));
}

QString keyEquivalent(const QAction* item) { return item->property(kKeyProperty).toString(); }

QStringList keyEquivalentModifiers(const QAction* item) { return item->property(kModifiersProperty).toStringList(); }

QString shortcutText(const QAction* item) {
  const QString key = keyEquivalent(item);
  if (key.isEmpty()) return {};
  HotkeyConfig config;
  config.key = key;
  config.modifiers = keyEquivalentModifiers(item);
  return config.displayString();
}

void setKeyEquivalent(QAction* item, const QString& key, const QStringList& modifiers) {
  item->setProperty(kKeyProperty, key);
  item->setProperty(kModifiersProperty, modifiers);
  applyTextAndShortcut(item);
}

void clearKeyEquivalent(QAction* item) { setKeyEquivalent(item, QString(), QStringList()); }

void clearKey(QAction* item) { setKeyEquivalent(item, QString(), keyEquivalentModifiers(item)); }

namespace {

constexpr const char* kPlainIcon = "quilloraPlainIcon";

// The symbol with a round check badge in its lower right corner: dark green, a white check and a
// white edge, so that it reads on light and dark menus alike.
QIcon checkedIcon(const QIcon& plain) {
  const QSize size = plain.availableSizes().value(0, QSize(32, 32));
  QPixmap pixmap = plain.pixmap(size);
  if (pixmap.isNull()) {
    pixmap = QPixmap(size);
    pixmap.fill(Qt::transparent);
  }
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double d = std::min(size.width(), size.height()) * 0.62;
  const QRectF badge(size.width() - d, size.height() - d, d, d);
  p.setPen(QPen(Qt::white, std::max(1.0, d / 10)));
  p.setBrush(QColor(0x1a, 0x6e, 0x2e));
  p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
  QPainterPath check;
  check.moveTo(badge.left() + d * 0.27, badge.top() + d * 0.52);
  check.lineTo(badge.left() + d * 0.44, badge.top() + d * 0.69);
  check.lineTo(badge.left() + d * 0.74, badge.top() + d * 0.34);
  p.setPen(QPen(Qt::white, std::max(1.5, d / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(check);
  p.end();
  return QIcon(pixmap);
}

void applyCheckMark(QAction* item) {
  const QIcon plain = item->property(kPlainIcon).value<QIcon>();
  item->setIcon(item->isCheckable() && item->isChecked() ? checkedIcon(plain) : plain);
}

}  // namespace

void showsCheckMark(QAction* item) {
  if (!item || item->property(kPlainIcon).isValid()) return;
  item->setProperty(kPlainIcon, QVariant::fromValue(item->icon()));
  QObject::connect(item, &QAction::toggled, item, [item] { applyCheckMark(item); });
  applyCheckMark(item);
}

}  // namespace StatusMenuItem
