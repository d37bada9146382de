#include "tools/floating_toolkit/views/all_displays_audio_toolbar_menu.h"

#include "platform/foundation/scheduler.h"
#include "recording/engine/integration/all_displays_audio_choice.h"
#include "settings/store/app_settings.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

AllDisplaysAudioToolbarMenu::AllDisplaysAudioToolbarMenu(AppSettings& settings, std::function<void()> onLearnMore,
                                                         Scheduler& scheduler, QWidget* parent, DisplayLoader loader)
    : FloatingToolkitButton(QStringLiteral("speaker.wave.2"), 11, QString(), parent),
      m_settings(settings),
      m_onLearnMore(std::move(onLearnMore)),
      m_scheduler(scheduler),
      m_loader(loader ? std::move(loader) : DisplayLoader([](auto done) { sortedRecordingDisplays(std::move(done)); })),
      m_menu(new QMenu(this)) {
  setObjectName(QStringLiteral("allDisplaysAudioToolbarMenu"));
  setTrailingSymbol(QStringLiteral("chevron.down"));
  setMenu(m_menu);
  connect(m_menu, &QMenu::aboutToShow, this, &AllDisplaysAudioToolbarMenu::refreshMenu);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::allDisplaysDuplicateAudioToAllFiles || id == SettingId::allDisplaysAudioDisplayID) refreshFace();
  });
  if (qGuiApp) {
    auto screensChanged = [this] { reload(); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, screensChanged);
  }
  refreshFace();
  reload();
}

void AllDisplaysAudioToolbarMenu::reload() {
  m_loading = true;
  m_loadError.reset();
  const quint64 generation = ++m_generation;
  QPointer<AllDisplaysAudioToolbarMenu> self(this);
  m_loader([self, generation](std::optional<QList<ShareableDisplay>> displays, QString error) {
    if (!self || generation != self->m_generation) return;  // gone, or a newer load runs
    self->m_loading = false;
    if (displays) {
      self->m_displays = *displays;
    } else {
      self->m_displays.clear();
      self->m_loadError = error;
    }
    self->refreshFace();
  });
  refreshFace();
}

void AllDisplaysAudioToolbarMenu::refreshFace() {
  setCaption(allDisplaysAudioShortSummary(m_settings, m_displays), Caption::beside);
  setAccessibleName(allDisplaysAudioSummary(m_settings));
  refreshMenu();
}

void AllDisplaysAudioToolbarMenu::refreshMenu() {
  m_menu->clear();
  const bool everyFile = m_settings.allDisplaysDuplicateAudioToAllFiles();
  QPointer<AllDisplaysAudioToolbarMenu> self(this);
  auto later = [this, self](std::function<void()> task) {
    m_scheduler.async([self, task = std::move(task)] {
      if (self) task();
    });
  };
  QAction* oneFile = m_menu->addAction(QStringLiteral("1 file"));
  oneFile->setCheckable(true);
  oneFile->setChecked(!everyFile);
  connect(oneFile, &QAction::triggered, this,
          [this, later] { later([this] { m_settings.setAllDisplaysDuplicateAudioToAllFiles(false); }); });
  QAction* all = m_menu->addAction(QStringLiteral("Every file"));
  all->setCheckable(true);
  all->setChecked(everyFile);
  connect(all, &QAction::triggered, this,
          [this, later] { later([this] { m_settings.setAllDisplaysDuplicateAudioToAllFiles(true); }); });
  if (!everyFile) {
    m_menu->addSeparator();
    if (m_loading) {
      m_menu->addAction(QStringLiteral("Loading displays…"))->setEnabled(false);
    } else if (m_loadError) {
      m_menu->addAction(QStringLiteral("Could not load displays: ") + *m_loadError)->setEnabled(false);
      connect(m_menu->addAction(QStringLiteral("Retry")), &QAction::triggered, this,
              [this, later] { later([this] { reload(); }); });
    } else if (!m_displays.isEmpty()) {
      const quint32 chosen =
          m_settings.allDisplaysAudioDisplayID().value_or(allDisplaysAudioEffectiveDisplayID(m_displays));
      for (const ShareableDisplay& display : std::as_const(m_displays)) {
        QAction* item = m_menu->addAction(allDisplaysAudioDisplayLabel(display));
        item->setCheckable(true);
        item->setChecked(display.displayID == chosen);
        item->setData(display.displayID);
        const quint32 id = display.displayID;
        connect(item, &QAction::triggered, this,
                [this, later, id] { later([this, id] { setAllDisplaysAudioDisplay(id, m_settings); }); });
      }
    } else {
      m_menu->addAction(QStringLiteral("No displays available."))->setEnabled(false);
    }
  }
  m_menu->addSeparator();
  connect(m_menu->addAction(QStringLiteral("All Displays guide…")), &QAction::triggered, this, [this, later] {
    later([this] {
      if (m_onLearnMore) m_onLearnMore();
    });
  });
}
