#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_results_panel.h"

#include "hotkeys/hotkey_manager.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A plain button whose label is a column of texts over a faint rounded card.
class HotkeySearchResultButton : public QAbstractButton {
 public:
  explicit HotkeySearchResultButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
  QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    QColor fill = ThemeSystemColors::primary(ThemeEnvironment::colorScheme(this));
    fill.setAlphaF(isDown() ? 0.10f : 0.04f);
    p.fillPath(shape, fill);
  }
};

}  // namespace

HotkeysTabSearchResultsPanel::HotkeysTabSearchResultsPanel(HotkeyManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager) {
  setObjectName(QStringLiteral("hotkeysTabSearchResults"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 12);
  m_column->setSpacing(10);
}

QString HotkeysTabSearchResultsPanel::countText(qsizetype count) {
  return QString::number(count) + QStringLiteral(" shortcut") + (count == 1 ? QString() : QStringLiteral("s"));
}

void HotkeysTabSearchResultsPanel::setResults(const QList<HotkeysTabSearchEntry>& results, const QString& query) {
  while (QLayoutItem* item = m_column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (results.isEmpty()) {
    auto* empty = new SettingsText(QStringLiteral("No shortcuts match \u201C") + query + QStringLiteral("\u201D."),
                                   SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary);
    empty->setObjectName(QStringLiteral("hotkeysSearchEmpty"));
    empty->setContentsMargins(0, 8, 0, 8);
    m_column->addWidget(empty);
    return;
  }
  auto* count =
      new SettingsText(countText(results.size()), SettingsTextStyle::caption, QFont::DemiBold, SettingsText::Tone::secondary);
  count->setObjectName(QStringLiteral("hotkeysSearchCount"));
  m_column->addWidget(count);
  for (const HotkeysTabSearchEntry& entry : results) {
    auto* button = new HotkeySearchResultButton;
    button->setObjectName(QStringLiteral("hotkeySearchResult.") + entry.action);
    button->setAccessibleName(entry.title);
    button->setText(entry.title);
    auto* label = new QVBoxLayout(button);
    label->setContentsMargins(10, 10, 10, 10);
    label->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(new SettingsText(entry.title, SettingsTextStyle::body, QFont::Medium, SettingsText::Tone::primary));
    line->addStretch(1);
    auto* shortcut = new SettingsText(m_manager.shortcutDisplayString(entry.action), SettingsTextStyle::caption,
                                      QFont::Normal, SettingsText::Tone::secondary);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(shortcut->font().pointSizeF());
    shortcut->setFont(mono);
    line->addWidget(shortcut);
    label->addLayout(line);
    // The same word as the row: a key another application holds never reaches us, whatever it reads.
    if (m_manager.isHeldElsewhere(entry.action)) {
      auto* refusal = new SettingsText(QStringLiteral("In use by another application"), SettingsTextStyle::caption,
                                       QFont::Normal, SettingsText::Tone::secondary);
      refusal->setObjectName(QStringLiteral("hotkeySearchRefusal"));
      label->addWidget(refusal);
    }
    label->addWidget(new SettingsText(entry.cardTitle, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary));
    if (!entry.detail.isEmpty()) {
      auto* detail = new SettingsText(entry.detail, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::tertiary);
      detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 2);
      label->addWidget(detail);
    }
    // Widgets inside the label must not take the click from the button.
    for (QWidget* child : button->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QAbstractButton::clicked, this, [this, entry] {
      if (onSelect) onSelect(entry);
    });
    m_column->addWidget(button);
  }
}

QAbstractButton* HotkeysTabSearchResultsPanel::resultButton(const QString& action) const {
  return findChild<QAbstractButton*>(QStringLiteral("hotkeySearchResult.") + action);
}
