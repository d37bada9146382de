#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QString>
#include <variant>

// A button that acts right from a catalogue item.
enum class QuilloraFeatureInlineAction { openQuilloraTools, openSettingsSections, openMagnifierControls, openMediaStudioArchive };

inline size_t qHash(QuilloraFeatureInlineAction action, size_t seed = 0) noexcept {
  return ::qHash(int(action), seed);
}

QString inlineActionName(QuilloraFeatureInlineAction action);  // the case name

// Where the setting that changes a feature is: one settings card, or a control of the Settings
// Window & Menu sheet named by its anchor.
class QuilloraFeatureSettingsChange {
 public:
  static QuilloraFeatureSettingsChange settingsCard(SettingsPopoutCardID card) { return {card}; }
  static QuilloraFeatureSettingsChange settingsWindowAndMenu(const QString& anchorId) { return {anchorId}; }

  bool isSettingsCard() const { return std::holds_alternative<SettingsPopoutCardID>(m_value); }
  // Meaningful only for the matching case.
  SettingsPopoutCardID card() const { return std::get<SettingsPopoutCardID>(m_value); }
  QString anchorId() const { return std::get<QString>(m_value); }

  bool operator==(const QuilloraFeatureSettingsChange&) const = default;

 private:
  QuilloraFeatureSettingsChange(SettingsPopoutCardID card) : m_value(card) {}
  QuilloraFeatureSettingsChange(const QString& anchorId) : m_value(anchorId) {}
  std::variant<SettingsPopoutCardID, QString> m_value;
};

// 0 and the card's raw value, or 1 and the anchor id.
size_t qHash(const QuilloraFeatureSettingsChange& change, size_t seed = 0) noexcept;
