#pragma once

#include "platform/capture/shareable_content.h"
#include "tools/floating_toolkit/views/floating_toolkit_button.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;
class QMenu;
class Scheduler;

// Where the audio of an all-displays recording goes: into the file of one display ("1 file",
// with the displays to choose from) or into every file. It loads the display list itself, again
// whenever the screens change, and its last item opens the feature's guide.
class AllDisplaysAudioToolbarMenu : public FloatingToolkitButton {
  Q_OBJECT
 public:
  // How the display list is read; the default asks the capture layer off the interface thread.
  using DisplayLoader =
      std::function<void(std::function<void(std::optional<QList<ShareableDisplay>> displays, QString error)>)>;

  AllDisplaysAudioToolbarMenu(AppSettings& settings, std::function<void()> onLearnMore, Scheduler& scheduler,
                              QWidget* parent = nullptr, DisplayLoader loader = {});

  void reload();
  void refreshMenu();
  QMenu* itemsMenu() const { return m_menu; }
  bool isLoading() const { return m_loading; }
  QList<ShareableDisplay> displays() const { return m_displays; }

 private:
  void refreshFace();

  AppSettings& m_settings;
  std::function<void()> m_onLearnMore;
  Scheduler& m_scheduler;
  DisplayLoader m_loader;
  QMenu* m_menu;
  QList<ShareableDisplay> m_displays;
  bool m_loading = false;
  std::optional<QString> m_loadError;
  quint64 m_generation = 0;
};
