#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class ArchiverCompactIconButton;
class BrowserLaunchPickerPanelPinState;
class QLabel;

// The title row of a picker or guide panel: the title (title-2, bold), an optional subtitle and,
// at the trailing end, optional controls and the pin button, which follows the pin state and is
// redrawn when the interface theme or a colour-vision setting changes.
class LaunchPickerHeader : public QWidget {
  Q_OBJECT
 public:
  LaunchPickerHeader(AppSettings& settings, const QString& title, const std::optional<QString>& subtitle,
                     BrowserLaunchPickerPanelPinState& pinState, std::function<void()> onTogglePin,
                     QWidget* trailing = nullptr, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setSubtitle(const std::optional<QString>& subtitle);
  QString title() const;
  QString subtitle() const;
  ArchiverCompactIconButton* pinButton() const { return m_pinButton; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshPinButton();
  void refreshSubtitleColor();

  AppSettings& m_settings;
  BrowserLaunchPickerPanelPinState& m_pinState;
  QLabel* m_title = nullptr;
  QLabel* m_subtitle = nullptr;
  ArchiverCompactIconButton* m_pinButton = nullptr;
};

// The pin button's look for a pin state: symbol, prominence, help text and accessible name; the
// accent is the colour-vision-adjusted orange under the blue-yellow mode, else blue.
void applyLaunchPickerPinButtonState(ArchiverCompactIconButton* button, bool pinned, const AppSettings& settings);
