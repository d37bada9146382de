#include "app/guide_windows.h"

#include "capture/targets/views/app_core_custom_launcher_games_guide_sheet.h"
#include "platform/foundation/log.h"

#include <QVBoxLayout>

GuideWindows& GuideWindows::shared() {
  static GuideWindows windows;
  return windows;
}

void GuideWindows::show(GuideWindowID id, const QVariant&, const std::optional<FeatureGuideFocus>&) {
  if (QWidget* open = m_windows.value(id)) {
    open->show();
    open->raise();
    open->activateWindow();
    return;
  }
  if (id != GuideWindowID::appCoreGamesGuide) {
    qlog(QStringLiteral("📘 Guide window %1 has no content in this build").arg(GuideWindowIDs::rawValue(id)));
    return;
  }
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QStringLiteral("GuideWindow.") + GuideWindowIDs::rawValue(id));
  window->setWindowTitle(GuideWindowIDs::title(id));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->addWidget(new AppCoreCustomLauncherGamesGuideSheet(window));
  window->setMinimumSize(GuideWindowIDs::minimumSize(id));
  window->resize(GuideWindowIDs::defaultSize(id));
  m_windows.insert(id, window);
  window->show();
  window->raise();
  window->activateWindow();
}

bool GuideWindows::isVisible(GuideWindowID id) const {
  const QWidget* window = m_windows.value(id);
  return window && window->isVisible();
}

void GuideWindows::close(GuideWindowID id) {
  if (QWidget* window = m_windows.value(id)) window->close();
}
