#pragma once

#include "settings_window/support_cards/support_card_frame.h"

#include <QPointer>
#include <optional>

class QMessageBox;
struct PreferencesImportReview;
class SelectableOptionButton;
class SettingsText;

// Saves all preferences into one backup file and restores them from one, chosen in a file panel
// or dropped onto the card; the outcome of the last export or import stays in one status line.
class SupportPreferencesCard : public SupportCardFrame {
  Q_OBJECT
 public:
  explicit SupportPreferencesCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);

  void exportPreferences();
  void importPreferences();
  // Reads the file (a backup is at most 1 MB: a larger one is refused unread), shows what the
  // import would change and refuse, and applies it once the user agrees; the outcome lands in
  // the status line.
  void importPreferences(const QString& path);
  // Writes the backup atomically: an existing file is replaced whole or left as it was.
  void exportPreferences(const QString& path);

  std::optional<QString> statusMessage() const { return m_statusMessage; }
  bool isDropTargeted() const { return m_dropTargeted; }
  SelectableOptionButton* exportButton() const { return m_export; }
  SelectableOptionButton* importButton() const { return m_import; }
  SettingsText* statusText() const { return m_status; }
  // The question shown before an import is applied, while it is open.
  QMessageBox* importConfirmation() const { return m_confirmation; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setStatusMessage(const QString& message);
  void setDropTargeted(bool targeted);
  void askBeforeApplying(const QString& path, const PreferencesImportReview& review);
  void applyImport(const PreferencesImportReview& review);

  SelectableOptionButton* m_export = nullptr;
  SelectableOptionButton* m_import = nullptr;
  QWidget* m_dropZone = nullptr;
  SettingsText* m_status = nullptr;
  std::optional<QString> m_statusMessage;
  bool m_dropTargeted = false;
  QPointer<QMessageBox> m_confirmation;
};
