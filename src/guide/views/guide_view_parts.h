#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "ui/controls/views/settings_text.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class AppSettings;
class QAbstractButton;

// Small pieces the guide's rows, search results and diagrams share.
namespace GuideViewParts {

// A system colour as the colour-vision settings show it now.
QColor adjusted(const QColor& systemColor);
// The primary foreground of the widget's theme scheme at an opacity.
QColor primaryAt(const QWidget* widget, double opacity);

// Wrapping plain text in a text style and tone; `lineSpacing` adds that many points between lines.
SettingsText* text(const QString& text, SettingsTextStyle style, QFont::Weight weight = QFont::Normal,
                   SettingsText::Tone tone = SettingsText::Tone::primary);
// The headline: body size, semibold.
SettingsText* headline(const QString& text);
// A symbol drawn at a point size in a colour, in a frame `frameWidth` wide (0: its own size).
QWidget* symbol(const QString& name, double pointSize, const QColor& color, double frameWidth = 0);
// A symbol in the secondary tone of the theme.
QWidget* secondarySymbol(const QString& name, double pointSize, double frameWidth = 0);

QVBoxLayout* column(QWidget* owner, int spacing, const QMargins& margins = {});
QHBoxLayout* row(QWidget* owner, int spacing, const QMargins& margins = {});

// A glassy button: the tint, prominent, compact; the label wraps.
QAbstractButton* glassyButton(const QString& title, const QColor& tint, bool prominent, const QString& hint = {});

// Opens a guide the way every guide door does: the two screenshot guides as their panels (the
// focus unused), every other identifier as its guide window with the focus.
void openGuide(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus);

}  // namespace GuideViewParts

// A rounded surface (continuous corners) filled with the primary colour at `fillOpacity` under a
// hairline of it at `strokeOpacity`, or tinted with a fixed colour. Content goes in its layout.
class GuideSurface : public QWidget {
  Q_OBJECT
 public:
  GuideSurface(double radius, QWidget* parent = nullptr);
  void setOpacities(double fill, double stroke);
  // Fill and stroke in `tint` (at the same opacities) instead of the primary colour.
  void setTint(const QColor& tint);
  double radius() const { return m_radius; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double m_radius;
  double m_fill = 0.04;
  double m_stroke = 0.08;
  std::optional<QColor> m_tint;
};

// A vertical bar (the callouts' and headers' accent mark): a rounded rectangle of a fixed width,
// as tall as its row.
class GuideAccentBar : public QWidget {
  Q_OBJECT
 public:
  GuideAccentBar(const QColor& color, int width, double radius, QWidget* parent = nullptr);
  QColor color() const { return m_color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_color;
  double m_radius;
};

// A view rebuilt from scratch whenever what it shows may have changed: the theme, a
// colour-vision setting, or any trigger the subclass adds. Requests made in one turn of the
// event loop give one rebuild.
class GuideRebuildingView : public QWidget {
  Q_OBJECT
 public:
  explicit GuideRebuildingView(AppSettings& settings, QWidget* parent = nullptr);
  // Builds the content now (the first build happens in the subclass's constructor).
  void rebuildNow();
  void scheduleRebuild();
  // The theme or the colour-vision settings changed: by default the content is built again.
  virtual void restyle() { scheduleRebuild(); }
  QWidget* content() const { return m_content; }
  int buildCount() const { return m_builds; }
  AppSettings& settings() const { return m_settings; }

 protected:
  virtual QWidget* buildContent() = 0;
  bool event(QEvent* event) override;

 private:
  AppSettings& m_settings;
  QPointer<QWidget> m_content;
  bool m_pending = false;
  int m_builds = 0;
};
