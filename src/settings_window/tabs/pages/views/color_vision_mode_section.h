#pragma once

#include <QColor>
#include <QWidget>

class AppSettings;
class SelectableOptionButton;
class SettingsToggleRow;

// The two swatches of the colour-vision preview, side by side with a hairline between them,
// each labelled in black or white by how light its fill is.
class ColorPairStrip : public QWidget {
  Q_OBJECT
 public:
  explicit ColorPairStrip(QWidget* parent = nullptr);
  void setPair(const QString& firstName, const QColor& first, const QString& secondName, const QColor& second);
  QString firstName() const { return m_names[0]; }
  QString secondName() const { return m_names[1]; }
  QColor labelColor(int swatch) const;
  QSize sizeHint() const override { return {240, 36}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_names[2];
  QColor m_fills[2];
};

// The "Color Vision" card's content: Off, Red–Green and Blue–Yellow, a preview of the pair of
// colours the chosen mode concerns, and the mode's options. It only assigns the settings.
class ColorVisionModeAppearanceSection : public QWidget {
  Q_OBJECT
 public:
  explicit ColorVisionModeAppearanceSection(AppSettings& settings, QWidget* parent = nullptr);

  SelectableOptionButton* offButton() const { return m_off; }
  SelectableOptionButton* redGreenButton() const { return m_redGreen; }
  SelectableOptionButton* blueYellowButton() const { return m_blueYellow; }
  QWidget* preview() const { return m_preview; }
  ColorPairStrip* strip() const { return m_strip; }
  QWidget* redGreenOptions() const { return m_redGreenOptions; }
  QWidget* blueYellowOptions() const { return m_blueYellowOptions; }
  SettingsToggleRow* orangeRow() const { return m_orange; }

 private:
  void refresh();

  AppSettings& m_settings;
  SelectableOptionButton* m_off;
  SelectableOptionButton* m_redGreen;
  SelectableOptionButton* m_blueYellow;
  QWidget* m_preview;
  ColorPairStrip* m_strip;
  QWidget* m_redGreenOptions;
  QWidget* m_blueYellowOptions;
  SettingsToggleRow* m_redToBlue;
  SettingsToggleRow* m_orange;
  SettingsToggleRow* m_keepGreen;
};
