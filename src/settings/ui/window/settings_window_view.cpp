#include "settings/ui/window/settings_window_view.h"

#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

struct SettingsTabTitle {
  SettingsTab tab;
  const char* title;
};

constexpr SettingsTabTitle kSettingsTabTitles[] = {
    {SettingsTab::screenshots, "Screenshots"},     {SettingsTab::recording, "Recording"},
    {SettingsTab::saveLocation, "Save Location"},  {SettingsTab::hotkeys, "Hot Keys"},
    {SettingsTab::appearance, "Appearance"},       {SettingsTab::notifications, "Notifications"},
    {SettingsTab::support, "Support"}};

int pageIndex(SettingsTab tab) {
  const SettingsTab shown = tab == SettingsTab::about ? SettingsTab::support : tab;
  return int(shown);
}

std::optional<SettingsTab> tabNamed(const QString& raw) {
  for (quint8 index = 0; index <= quint8(SettingsTab::about); ++index) {
    const auto tab = SettingsTab(index);
    if (settingsTabRawValue(tab) == raw) return tab;
  }
  return std::nullopt;
}

}  // namespace

SettingsWindowView::SettingsWindowView(SettingsTab initialTab, AppSettings& settings, NotificationCenter& center,
                                       QWidget* parent)
    : QWidget(parent), m_settings(settings), m_observers(center) {
  setObjectName(QStringLiteral("SettingsWindowView"));
  setAccessibleName(QStringLiteral("Settings"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(QStringLiteral("SettingsTabStrip"));
  m_tabs->setDrawBase(false);
  m_tabs->setExpanding(false);
  m_pages = new QStackedWidget(this);
  for (const SettingsTabTitle& entry : kSettingsTabTitles) {
    m_tabs->addTab(QString::fromUtf8(entry.title));
    auto* pageWidget = new QWidget(m_pages);
    pageWidget->setObjectName(settingsTabRawValue(entry.tab));
    m_pages->addWidget(pageWidget);
  }
  column->addWidget(m_tabs, 0, Qt::AlignHCenter);
  column->addWidget(m_pages, 1);
  selectTab(initialTab);
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
    m_pages->setCurrentIndex(index);
    emit currentTabChanged(SettingsTab(index));
  });
  m_observers.add(QStringLiteral("QuilloraSelectSettingsTab"), [this](const Notification& notification) {
    if (const std::optional<SettingsTab> tab = tabNamed(notification.userInfo.value(QStringLiteral("settingsTabRawValue")).toString()))
      selectTab(*tab);
  });
}

SettingsTab SettingsWindowView::currentTab() const { return SettingsTab(m_pages->currentIndex()); }

void SettingsWindowView::selectTab(SettingsTab tab) {
  const int index = pageIndex(tab);
  m_pages->setCurrentIndex(index);
  m_tabs->setCurrentIndex(index);
}

QWidget* SettingsWindowView::page(SettingsTab tab) const { return m_pages->widget(pageIndex(tab)); }

void SettingsWindowView::setTabStripVisible(bool visible) { m_tabs->setVisible(visible); }
