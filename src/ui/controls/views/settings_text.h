#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <functional>
#include <optional>

// The text styles the settings views name, in device-independent pixels.
enum class SettingsTextStyle { title3, headerTitle, body, callout, subheadline, caption };
QFont settingsFont(const QFont& base, SettingsTextStyle style, QFont::Weight weight = QFont::Normal);

// Plain text in a settings text style and tone, wrapping as far as it needs. The tone's colour
// is taken from the current theme's scheme whenever the theme changes, so the text follows the
// appearance; a fixed colour (a caller's accent) is drawn unchanged.
class SettingsText : public QLabel {
  Q_OBJECT
 public:
  enum class Tone { primary, secondary, tertiary };
  SettingsText(const QString& text, SettingsTextStyle style, QFont::Weight weight, Tone tone, QWidget* parent = nullptr);
  Tone tone() const { return m_tone; }
  void setFixedColor(const QColor& color);
  QColor textColor() const;
  // QLabel lays the text out again for every question; a page of wrapped texts asks each of them
  // several times per layout pass. The answers for the last few widths are kept until the text,
  // its font, style or margins change.
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void applyColor();
  Tone m_tone;
  std::optional<QColor> m_fixed;
  struct MeasuredHeight {
    int width = -1;
    int height = 0;
  };
  static constexpr int kMeasuredWidths = 4;
  mutable MeasuredHeight m_measured[kMeasuredWidths];
  mutable int m_nextMeasured = 0;
  mutable QString m_measuredText;
  mutable QMargins m_measuredMargins;
};

// A symbol image in a frame of its own width, drawn at a point size in a colour; the size and
// colour may follow the theme (a provider asked at each paint).
class SettingsSymbol : public QWidget {
  Q_OBJECT
 public:
  struct Look {
    double pointSize = 13;
    QColor color;
  };
  using LookProvider = std::function<Look(const QWidget* self)>;
  SettingsSymbol(const QString& name, double frameWidth, LookProvider look, QWidget* parent = nullptr);
  QString symbolName() const { return m_name; }
  void setSymbolName(const QString& name);
  Look look() const { return m_look(this); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_name;
  double m_frameWidth;
  LookProvider m_look;
};
