#pragma once

#include "support/views/cards/support_card_frame.h"

#include <optional>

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
  // Reads the whole file and hands it to the import; the outcome lands in the status line.
  void importPreferences(const QString& path);
  // Writes the backup atomically: an existing file is replaced whole or left as it was.
  void exportPreferences(const QString& path);

  std::optional<QString> statusMessage() const { return m_statusMessage; }
  bool isDropTargeted() const { return m_dropTargeted; }
  SelectableOptionButton* exportButton() const { return m_export; }
  SelectableOptionButton* importButton() const { return m_import; }
  SettingsText* statusText() const { return m_status; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setStatusMessage(const QString& message);
  void setDropTargeted(bool targeted);

  SelectableOptionButton* m_export = nullptr;
  SelectableOptionButton* m_import = nullptr;
  QWidget* m_dropZone = nullptr;
  SettingsText* m_status = nullptr;
  std::optional<QString> m_statusMessage;
  bool m_dropTargeted = false;
};
