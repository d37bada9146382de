#pragma once

#include "guide/views/guide_view_parts.h"
#include "guide/views/navigation_diagram_texts.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class HotkeyManager;
enum class SettingId;

// A numbered step or path badge: a circle tinted with the accent, the number in the accent.
class FeatureGuideNumberBadge : public QWidget {
 public:
  FeatureGuideNumberBadge(int number, const QColor& accent, int side, int fontPixels, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_number;
  QColor m_accent;
  int m_fontPixels;
};

// The size class of a guide.
enum class InformationalGuideFrame { large, medium, compact, micro };

// What every navigation diagram shares: the host that frames its body (padded 28 × 24, at most
// 720 wide, centred) and rebuilds it when the theme, colour vision, the shortcut table or a
// setting it reads changes; the numbered steps with their connectors; the entries of its panels
// and the related-guides pills. Steps, entries and panels carry guide anchors, so a guide window
// opened on one scrolls to it and outlines it.
class FeatureNavigationDiagramHost : public GuideRebuildingView {
  Q_OBJECT
 public:
  QString title() const { return m_title; }
  InformationalGuideFrame frame() const { return m_frame; }

 protected:
  FeatureNavigationDiagramHost(const QString& title, InformationalGuideFrame frame, AppSettings& settings,
                               HotkeyManager* hotkeys, const QSet<SettingId>& settingsRead, QWidget* parent);
  // The diagram's body, built afresh on every rebuild.
  virtual QWidget* buildBody() = 0;
  QWidget* buildContent() final;
  // The display string of a hot-key action; empty without one (or without a shortcut table).
  QString shortcut(const QString& action) const;
  NavigationDiagramTexts::ShortcutText shortcutText() const;

 private:
  QString m_title;
  InformationalGuideFrame m_frame;
  HotkeyManager* m_hotkeys;
};

namespace FeatureNavigationDiagramParts {

// The steps in a column, a chevron between consecutive cards.
QWidget* stepsColumn(const QList<FeatureNavigationDiagramStep>& steps, const QColor& accent);
QWidget* stepCard(const FeatureNavigationDiagramStep& step, const QColor& accent);
// "Related guides" and the pills, wrapping.
QWidget* relatedGuidesRow(const QList<FeatureNavigationRelatedGuide>& pills);
// A title over its detail, carrying the anchor.
QWidget* diagramEntry(const QString& title, const QString& detail, const QString& anchorId);
// A CompactInfoPanel with a content column of the given spacing.
QWidget* panel(const QString& title, const QString& icon, const QColor& accent, const QList<QWidget*>& content,
               int spacing = 8);
// Wrapping subheadline text in a tone.
QWidget* paragraph(const QString& text, bool secondary = true);

}  // namespace FeatureNavigationDiagramParts
