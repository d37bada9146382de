#pragma once

#include "support/backend/support_destination.h"
#include "settings_window/support_cards/support_cards_environment.h"

#include <QColor>
#include <QWidget>
#include <optional>

class SelectableOptionButton;
class SettingsText;

// The accent colour of each role a support card plays, after the colour-vision adjustment (read
// afresh on every call, so it follows the settings).
namespace SupportSettingsPalette {
enum class Role { application, help, diagnostics, factoryDefaults, security, legal, licenses };
QColor color(Role role);
}  // namespace SupportSettingsPalette

// A page of the support site described in a row, with a button that opens it in the default
// browser; the application never loads the page itself.
class SupportResourceRow : public QWidget {
  Q_OBJECT
 public:
  static const QString kButtonHint;  // "Opens in your default web browser. Quillora does not load this page."

  SupportResourceRow(const SupportCardsEnvironment& environment, const QString& title, const QString& description,
                     const std::optional<QString>& notice, const QString& buttonTitle,
                     SupportSettingsPalette::Role accent, SupportDestination destination, QWidget* parent = nullptr);
  SelectableOptionButton* button() const { return m_button; }
  QUrl destinationUrl() const;
  // Takes the accent afresh (after a colour-vision setting changed).
  void refreshColors();

 private:
  SupportCardsEnvironment m_environment;
  SupportSettingsPalette::Role m_accent;
  SupportDestination m_destination;
  SelectableOptionButton* m_button = nullptr;
};
