#pragma once

#include "ui/theme/views/modern_group_box.h"

#include <QWidget>
#include <optional>

class AppSettings;
class CollapsibleProfessionalSection;
class NotificationCenter;
class QComboBox;
class SettingsToggleRow;
class UserDefaults;

// The caption box that opens a group of rows in the App Behavior sections and the tool cards:
// a semibold title over an optional wrapping subtitle on a soft rounded card.
class VisibilityControlsSubsectionTitle : public QWidget {
  Q_OBJECT
 public:
  VisibilityControlsSubsectionTitle(const QString& title, const std::optional<QString>& subtitle,
                                    QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The hairline between groups of such rows, fading towards the trailing edge.
class VisibilityControlsDivider : public QWidget {
  Q_OBJECT
 public:
  explicit VisibilityControlsDivider(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {24, 13}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Where Magnifier appears: the Magnifier Controls opener and the toolkit switch.
class AppBehaviorMagnifierToolSection : public QWidget {
  Q_OBJECT
 public:
  explicit AppBehaviorMagnifierToolSection(AppSettings& settings, QWidget* parent = nullptr);
  SettingsToggleRow* toolkitRow() const { return m_row; }

 private:
  SettingsToggleRow* m_row;
};

// Where Media Studio appears; it has no switch of its own.
class AppBehaviorMediaStudioToolSection : public QWidget {
  Q_OBJECT
 public:
  explicit AppBehaviorMediaStudioToolSection(QWidget* parent = nullptr);
};

// Where Text to Speech appears: the toolkit switch.
class AppBehaviorTextToSpeechToolSection : public QWidget {
  Q_OBJECT
 public:
  explicit AppBehaviorTextToSpeechToolSection(AppSettings& settings, QWidget* parent = nullptr);
  SettingsToggleRow* toolkitRow() const { return m_row; }

 private:
  SettingsToggleRow* m_row;
};

// The "General" card of the App Behavior tab: the collapsible "Quillora Tools" (the tools
// window, "Show in", the toolkit switches, Magnifier Controls) and "In-App Browser Internet
// Access" sections, each remembering whether it is expanded.
class SettingsPopoutAppBehaviorAndNotificationsCard : public ModernGroupBox {
  Q_OBJECT
 public:
  SettingsPopoutAppBehaviorAndNotificationsCard(AppSettings& settings, UserDefaults& defaults,
                                                NotificationCenter& center, QWidget* parent = nullptr);
  CollapsibleProfessionalSection* toolsSection() const { return m_tools; }
  CollapsibleProfessionalSection* internetSection() const { return m_internet; }

  // The Quillora Tools section's content, built while it is expanded.
  static QWidget* makeQuilloraToolsContent(AppSettings& settings);
  static QWidget* makeInternetAccessContent(AppSettings& settings);

 private:
  CollapsibleProfessionalSection* m_tools;
  CollapsibleProfessionalSection* m_internet;
};
