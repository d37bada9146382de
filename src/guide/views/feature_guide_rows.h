#pragma once

#include "guide/catalog/quillora_feature_section.h"
#include "guide_windows/model/guide_window_id.h"
#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;

// The catalogue page's rows and the small pieces the search results and diagrams reuse. None
// keeps state: each is built from its values and built again when they change.
namespace FeatureGuideRows {

// "featureGuide.item." + section id + "." + item id: the object name of an item row.
QString itemScrollTarget(const QString& sectionId, const QString& itemId);
inline constexpr char homeScrollTarget[] = "featureGuide.home";

// The guide description of the intro callout, exactly as the callout shows it.
QString guideDescription();
QString privacyLine();

// What an inline action's button and result line show.
struct InlineActionLook {
  QString symbol;
  QString title;
  QString hint;
  QString description;  // the search result's description line
  QColor tint;          // before colour-vision adjustment
};
InlineActionLook inlineActionLook(QuilloraFeatureInlineAction action);

// The settings change button's hint.
QString settingsChangeHint(const QuilloraFeatureSettingsChange& change);

// The intro callout at the top of the catalogue (object name "featureGuide.home").
QWidget* introCallout(FeatureAccent accent);
// The section's icon, title and summary.
QWidget* sectionHeader(const QuilloraFeatureSection& section);
// One item row; a section id gives it its scroll-target object name.
QWidget* itemRow(const QuilloraFeatureItem& item, const std::optional<QString>& sectionId,
                 const QString& diagramButtonLabel = QStringLiteral("Show me where"));
// The breadcrumb: steps left to right with chevrons between, wrapping.
QWidget* accessBreadcrumb(const QList<FeatureAccessStep>& steps);
// The tinted note about where a feature is (or is not) visible.
QWidget* visibilityCallout(FeatureAccent accent, const QString& note);
// The teal pill that opens a guide window (at the anchor, with the source title) or a panel.
QAbstractButton* diagramPill(GuideWindowID guideID, const QString& label, const std::optional<QString>& anchorId = {},
                             const std::optional<QString>& sourceTitle = {});
// "Change setting…": the settings card or the Settings Window & Menu guide at the control.
QAbstractButton* settingsChangeButton(const QuilloraFeatureSettingsChange& change);
// The inline action button (prominent, the action's tint).
QAbstractButton* inlineActionButton(QuilloraFeatureInlineAction action);

}  // namespace FeatureGuideRows

// A catalogue icon drawn in the theme's settings-icon mode, read at each paint: the section
// header's symbol, or the item row's 28 × 28 box.
class FeatureGuideIcon : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { section, item };
  FeatureGuideIcon(Kind kind, const QString& symbolName, FeatureAccent accent, QWidget* parent = nullptr);
  QuilloraSettingsIconMode iconMode() const;
  QString symbolName() const { return m_symbol; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind m_kind;
  QString m_symbol;
  FeatureAccent m_accent;
};
