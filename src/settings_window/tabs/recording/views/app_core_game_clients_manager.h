#pragma once

#include "settings/store/game_client_list.h"

#include <QList>
#include <QWidget>
#include <functional>

class AppSettings;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One registered game client: its application's icon (a controller symbol without one), its name
// over the identifier and owner, and the trash button.
class GameClientEntryRowView : public QWidget {
  Q_OBJECT
 public:
  GameClientEntryRowView(const UserRecognizedGameClientEntry& entry, std::function<void()> onRemove,
                         QWidget* parent = nullptr);
  QString nameText() const;
  QString detailText() const;
  bool hasApplicationIcon() const { return m_hasIcon; }
  QPushButton* removeButton() const { return m_remove; }

 private:
  QLabel* m_name = nullptr;
  QLabel* m_detail = nullptr;
  QPushButton* m_remove = nullptr;
  bool m_hasIcon = false;
};

// The editor of the recognised game applications: the registered launchers and game windows in
// name order, each removable, and the three ways to add one (the application chooser, the
// running launchers window, the window picker). Follows the stored list as it changes.
class AppCoreGameClientsManager : public QWidget {
  Q_OBJECT
 public:
  explicit AppCoreGameClientsManager(AppSettings& settings, QWidget* parent = nullptr);

  QList<GameClientEntryRowView*> rows() const { return m_rows; }
  QLabel* emptyText() const { return m_empty; }
  QPushButton* addFromApplicationsButton() const { return m_addApplication; }
  QPushButton* addFromRunningAppsButton() const { return m_addRunning; }
  QPushButton* pickGameWindowButton() const { return m_pickWindow; }
  // How many dividers separate the rows.
  int dividerCount() const;

 private:
  void rebuild();

  AppSettings& m_settings;
  QVBoxLayout* m_list = nullptr;
  QWidget* m_listBox = nullptr;
  QLabel* m_empty = nullptr;
  QList<GameClientEntryRowView*> m_rows;
  QPushButton* m_addApplication = nullptr;
  QPushButton* m_addRunning = nullptr;
  QPushButton* m_pickWindow = nullptr;
};
