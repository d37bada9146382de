#include "settings_window/tabs/pages/views/settings_tab_page.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/views/informational_views.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr double kTabHeaderSymbolPointSize = 22;  // the title-2 size
}

SettingsTabPageHeader::SettingsTabPageHeader(const QString& symbol, const QString& title, const QColor& accent,
                                             AppSettings& settings, bool alwaysHeaderIcon, QWidget* parent)
    : QWidget(parent), m_symbolName(symbol), m_accent(accent), m_alwaysHeaderIcon(alwaysHeaderIcon) {
  setObjectName(QStringLiteral("tabHeader"));
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(0, 0, 0, 12);
  m_symbol = new SettingsSymbol(symbol, kTabHeaderSymbolPointSize + 6, [this](const QWidget* self) {
    SettingsSymbol::Look look{kTabHeaderSymbolPointSize, iconColor()};
    if (!look.color.isValid()) look.color = self->palette().color(QPalette::WindowText);
    return look;
  });
  m_symbol->setObjectName(QStringLiteral("tabHeaderSymbol"));
  m_row->addWidget(m_symbol, 0, Qt::AlignVCenter);
  auto* text = new SettingsText(title, SettingsTextStyle::headerTitle, QFont::Bold, SettingsText::Tone::primary);
  text->setObjectName(QStringLiteral("tabHeaderTitle"));
  m_row->addWidget(text, 0, Qt::AlignVCenter);
  m_row->addStretch(1);
  colorVisionChangeObserver(settings, this, [this] { refresh(); });
  refresh();
}

QuilloraSettingsIconMode SettingsTabPageHeader::iconMode() const {
  return ThemeEnvironment::context(this).d.effects.settingsIconMode;
}

QColor SettingsTabPageHeader::iconColor() const {
  if (!m_alwaysHeaderIcon && iconMode() == QuilloraSettingsIconMode::essential) return {};
  return colorblindAdjustedColor(m_accent);
}

bool SettingsTabPageHeader::showsHeaderIcon() const { return m_headerIcon && !m_headerIcon->isHidden(); }

bool SettingsTabPageHeader::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::ParentChange) refresh();
  return QWidget::event(event);
}

// The themed header icon takes its colour when made, so a new colour makes a new icon.
void SettingsTabPageHeader::refresh() {
  const bool decorated = m_alwaysHeaderIcon || iconMode() == QuilloraSettingsIconMode::decorated;
  if (m_headerIcon) {
    m_headerIcon->hide();
    m_headerIcon->deleteLater();
    m_headerIcon = nullptr;
  }
  if (decorated) {
    m_headerIcon = new SettingsTabHeaderIcon(m_symbolName, colorblindAdjustedColor(m_accent));
    m_headerIcon->setObjectName(QStringLiteral("tabHeaderIcon"));
    m_row->insertWidget(0, m_headerIcon, 0, Qt::AlignVCenter);
  }
  m_symbol->setVisible(!decorated);
  m_symbol->update();
}

SettingsTabPage::SettingsTabPage(const QString& objectName, SettingsTabPageHeader* header, Padding padding,
                                 int padValue, QWidget* parent)
    : QWidget(parent), m_header(header) {
  setObjectName(objectName);
  auto* outer = new QVBoxLayout(this);
  const int outside = padding == Padding::outsideScroll ? padValue : 0;
  const int inside = padding == Padding::insideScroll ? padValue : 0;
  outer->setContentsMargins(outside, outside, outside, outside);
  m_scroll = new QScrollArea;
  m_scroll->setObjectName(objectName + QStringLiteral("Scroll"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  // The page is as tall as its cards need at the width it has. A wrapped text's minimum height is
  // the one it needs at its narrowest, and the scroll area would otherwise make the page at least
  // that tall: a scroll into blank below the last card.
  content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(inside, inside, inside, inside);
  stack->setSpacing(24);
  stack->addWidget(header);
  m_column = new QVBoxLayout;
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(24);
  stack->addLayout(m_column);
  stack->addStretch(1);
  m_scroll->setWidget(content);
  outer->addWidget(m_scroll);
}

QWidget* findTabPageItem(const QWidget* root, const QString& name) {
  return root ? root->findChild<QWidget*>(name) : nullptr;
}
