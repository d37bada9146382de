#pragma once

#include "ui/theme/views/modern_group_box.h"

#include <QHash>
#include <QList>
#include <QPointer>

class AppSettings;
class CaptureHistoryListView;
class GridOptionRows;
class LogManager;
class QLabel;
class QLineEdit;
class SelectableOptionButton;
class SettingsText;
class WebCaptureHistoryStore;

// "File Format": one option per screenshot format, in a row of six when they fit and two rows of
// three otherwise. WebP needs the cwebp encoder, looked up again at every redraw: without it the
// option is offered disabled. "Format Details" opens the screenshot-format guide.
class SettingsPopoutFileFormatCard : public ModernGroupBox {
  Q_OBJECT
 public:
  static const QStringList& formats();
  explicit SettingsPopoutFileFormatCard(AppSettings& settings, QWidget* parent = nullptr);
  SelectableOptionButton* option(const QString& format) const { return m_options.value(format); }
  // How many rows the format options stand in now (1 or 2).
  int formatRowCount() const;
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AppSettings& m_settings;
  QHash<QString, SelectableOptionButton*> m_options;
  GridOptionRows* m_rows;
};

// "Save locations": where recordings, screenshots and in-app browser files go, and whether the
// file manager shows each saved file. A chosen folder must exist and be writable before its
// access and path are stored; when the savers use another folder than the one shown, a line
// under it names the folder in use.
class SettingsPopoutRecordingsAndScreenshotsCard : public ModernGroupBox {
  Q_OBJECT
 public:
  explicit SettingsPopoutRecordingsAndScreenshotsCard(AppSettings& settings, QWidget* parent = nullptr);
  SettingsText* folderText() const { return m_folder; }
  SettingsText* folderInUseText() const { return m_inUse; }
  // Opens the folder chooser. The answer is applied even when the card has closed meanwhile.
  void chooseFolder(bool preferredDefault);
  // What a folder chosen by the user does: checked, then its access taken and its path stored.
  // False (after an alert naming the folder and the reason) when the folder cannot be used.
  static bool applyChosenFolder(AppSettings& settings, const QString& folder, bool preferredDefault);
  // "Use Default": the chosen folder and its access are dropped.
  static void useDefaultFolder(AppSettings& settings);

 private:
  void refresh();
  AppSettings& m_settings;
  SettingsText* m_subtitle;
  SettingsText* m_folder;
  SettingsText* m_inUse;
  SelectableOptionButton* m_useDefault;
  QWidget* m_browserSection;
  SelectableOptionButton* m_inFolder;
  SelectableOptionButton* m_reveal;
};

// "Recent captures": the capture history (and saved web pages while Web Capture may go online),
// newest first, with a search field, batch conversion and clearing. The stores are asked to check
// their files against the disk each time the card is shown.
class SettingsPopoutRecentCapturesCard : public ModernGroupBox {
  Q_OBJECT
 public:
  SettingsPopoutRecentCapturesCard(AppSettings& settings, LogManager& logManager, WebCaptureHistoryStore* webHistory,
                                   QWidget* parent = nullptr);
  ~SettingsPopoutRecentCapturesCard() override;
  QLineEdit* searchField() const { return m_search; }
  CaptureHistoryListView* listView() const { return m_list; }
  // The text shown instead of the list ("No matches.", the empty-history texts); hidden when none.
  SettingsText* emptyText() const { return m_empty; }
  QWidget* actionsRow() const { return m_actions; }
  QWidget* updatingRow() const { return m_updating; }
  // "Clear All…": the confirmation, with the choices that apply.
  void confirmClearAll();
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool webIncluded() const;
  AppSettings& m_settings;
  LogManager& m_logManager;
  WebCaptureHistoryStore* m_webHistory;
  int m_webObserver = 0;
  QWidget* m_updating;
  QWidget* m_actions;
  QLineEdit* m_search;
  CaptureHistoryListView* m_list;
  SettingsText* m_empty;
  bool m_refreshPending = false;
};
