#include "guide/views/feature_guide_rows.h"

#include "guide_windows/model/guide_build_version.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide/catalog/feature_guide_actions.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/flow_layout.h"
#include "guide/views/guide_view_parts.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/settings_popout_card_id.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

using namespace GuideViewParts;

namespace feature_guide_rows_detail {

QColor accentColor(FeatureAccent accent) { return FeatureAccents::color(accent); }

// A row of widgets followed by flexible space.
QWidget* leadingRow(const QList<QWidget*>& widgets, int spacing) {
  auto* holder = new QWidget;
  auto* layout = row(holder, spacing);
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return holder;
}

}  // namespace feature_guide_rows_detail

using namespace feature_guide_rows_detail;

namespace FeatureGuideRows {

QString itemScrollTarget(const QString& sectionId, const QString& itemId) {
  return QStringLiteral("featureGuide.item.") + sectionId + QLatin1Char('.') + itemId;
}

QString guideDescription() {
  return QStringLiteral(
      "A complete reference to Quillora features you can use today—screenshots, screen recording with three engines, "
      "the floating toolkit, built-in tools (Media Studio with Archive mode, Magnifier, and Text to Speech), and "
      "settings. Reopen this guide from Support → Application → Explore Features. The App Behavior tab keeps its "
      "name; settings live in the General card (Quillora Tools and In-App Browser Internet Access), with Quit "
      "Protection on a separate card below. Factory defaults live on Support. Settings entry, toolkit visibility, "
      "quit-protection overlay timing, recording appearance, Don't open the slice window on pop-in, and tips are in "
      "Appearance → Settings Window & Menu…; capture-start options are on Recording → Engine & Quality → Start "
      "behavior; Reveal in the file manager is on Save Location. Use the Search features field at the top to jump to "
      "any topic; clicking a result scrolls to and briefly highlights that article.  Open Settings or Settings "
      "Sections to change any option described here. In Quillora %1, Get Help opens Sign in or Create Account, "
      "Submit ticket, Track ticket, Live Chat (shown only when Quillora Support is online; use Submit ticket when it "
      "is offline), and Vulnerability disclosure in their own pinnable windows.")
      .arg(guideBuildVersion());
}

QString privacyLine() {
  return QStringLiteral(
      "Your captures stay on this computer. Quillora does not upload files or monitor your sessions.");
}

InlineActionLook inlineActionLook(QuilloraFeatureInlineAction action) {
  switch (action) {
    case QuilloraFeatureInlineAction::openQuilloraTools:
      return {QStringLiteral("shippingbox"), QStringLiteral("Open Quillora Tools…"),
              QStringLiteral("Opens Quillora Tools to browse and launch built-in utilities."),
              QStringLiteral("Open the launcher to use Media Studio, Magnifier, and Text to Speech."),
              SystemColors::pink()};
    case QuilloraFeatureInlineAction::openSettingsSections:
      return {QStringLiteral("list.bullet.rectangle"), QStringLiteral("Open Settings Sections…"),
              QStringLiteral("Opens Settings Sections to browse full Settings tabs and settings slices."),
              QStringLiteral("Opens Settings Sections to browse full Settings tabs and settings slices."),
              SystemColors::indigo()};
    case QuilloraFeatureInlineAction::openMagnifierControls:
      return {QStringLiteral("magnifyingglass.circle"), QStringLiteral("Open Magnifier Controls…"),
              QStringLiteral("Opens Magnifier Controls to tune the lens."),
              QStringLiteral("Opens Magnifier Controls to tune zoom, shape, outline, and focus mode."),
              SystemColors::blue()};
    case QuilloraFeatureInlineAction::openMediaStudioArchive:
      return {QStringLiteral("archivebox"), QStringLiteral("Open Archive…"),
              QStringLiteral("Opens Media Studio in Archive mode."),
              QStringLiteral("Opens Media Studio in Archive mode to create or extract archives."),
              SystemColors::pink()};
  }
  return {};
}

QString settingsChangeHint(const QuilloraFeatureSettingsChange& change) {
  if (!change.isSettingsCard()) return QStringLiteral("Opens Settings Window & Menu and scrolls to this control.");
  return QStringLiteral("Opens the ") + SettingsPopoutCardIDs::title(change.card()) + QStringLiteral(" settings card.");
}

QWidget* introCallout(FeatureAccent accent) {
  auto* surface = new GuideSurface(12);
  surface->setObjectName(QString::fromLatin1(homeScrollTarget));
  auto* layout = row(surface, 14, QMargins(14, 14, 14, 14));
  QColor bar = accentColor(accent);
  bar.setAlphaF(0.85f);
  layout->addWidget(new GuideAccentBar(bar, 4, 4));
  auto* texts = new QWidget;
  auto* stack = column(texts, 6);
  stack->addWidget(headline(QStringLiteral("What this guide covers")));
  stack->addWidget(text(guideDescription(), SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  stack->addWidget(text(privacyLine(), SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  layout->addWidget(texts, 1);
  surface->setAccessibleName(QStringLiteral("What this guide covers"));
  return surface;
}

QWidget* sectionHeader(const QuilloraFeatureSection& section) {
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("featureGuide.section.") + section.id);
  auto* stack = column(header, 6);
  auto* titleRow = new QWidget;
  auto* line = row(titleRow, 8);
  line->addWidget(new FeatureGuideIcon(FeatureGuideIcon::Kind::section, section.symbolName, section.accent), 0,
                  Qt::AlignVCenter);
  SettingsText* title = headline(section.title);
  title->setAccessibleName(section.title);
  line->addWidget(title, 1);
  stack->addWidget(titleRow);
  stack->addWidget(text(section.summary, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  return header;
}

QWidget* accessBreadcrumb(const QList<FeatureAccessStep>& steps) {
  auto* crumbs = new QWidget;
  crumbs->setObjectName(QStringLiteral("featureAccessBreadcrumb"));
  auto* flow = new FlowLayout(4, crumbs);
  flow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < steps.size(); ++i) {
    const FeatureAccessStep& step = steps.at(i);
    if (i > 0) {
      QWidget* chevron = secondarySymbol(QStringLiteral("chevron.right"), 9);
      chevron->setObjectName(QStringLiteral("featureAccessBreadcrumb.chevron"));
      flow->addWidget(chevron);
    }
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("featureAccessBreadcrumb.step.") + step.id);
    auto* line = row(item, 4);
    if (step.symbolName) line->addWidget(secondarySymbol(*step.symbolName, 9));
    SettingsText* label = text(step.label, SettingsTextStyle::caption, QFont::Medium, SettingsText::Tone::secondary);
    // A step is one chip: a wrapping label would ask for less than its text and break it over two
    // lines with room to spare; the flow moves a chip that does not fit to the next line instead.
    label->setWordWrap(false);
    line->addWidget(label);
    item->setAccessibleName(step.label);
    flow->addWidget(item);
  }
  return crumbs;
}

QWidget* visibilityCallout(FeatureAccent accent, const QString& note) {
  auto* surface = new GuideSurface(8);
  surface->setObjectName(QStringLiteral("featureVisibilityCallout"));
  surface->setTint(accentColor(accent));
  surface->setOpacities(0.12, 0.25);
  auto* layout = row(surface, 8, QMargins(10, 8, 10, 8));
  layout->addWidget(symbol(QStringLiteral("eye.slash"), 10, accentColor(accent)), 0, Qt::AlignTop);
  layout->addWidget(text(note, SettingsTextStyle::caption), 1);
  surface->setAccessibleName(note);
  return surface;
}

QAbstractButton* diagramPill(GuideWindowID guideID, const QString& label, const std::optional<QString>& anchorId,
                             const std::optional<QString>& sourceTitle) {
  QAbstractButton* pill = glassyButton(label, adjusted(SystemColors::teal()), false);
  pill->setObjectName(QStringLiteral("featureDiagramPill.") + GuideWindowIDs::rawValue(guideID));
  QObject::connect(pill, &QAbstractButton::clicked, pill, [guideID, anchorId, sourceTitle] {
    // A focus only with an anchor: without one the source title is dropped too.
    std::optional<FeatureGuideFocus> focus;
    if (anchorId) focus = FeatureGuideFocus{*anchorId, sourceTitle};
    openGuide(guideID, focus);
  });
  return pill;
}

QAbstractButton* settingsChangeButton(const QuilloraFeatureSettingsChange& change) {
  QAbstractButton* button = glassyButton(QStringLiteral("Change setting…"), adjusted(SystemColors::indigo()), false,
                                         settingsChangeHint(change));
  button->setObjectName(QStringLiteral("featureSettingsChangeButton"));
  QObject::connect(button, &QAbstractButton::clicked, button, [change] { QuilloraFeatureActions::perform(change); });
  return button;
}

QAbstractButton* inlineActionButton(QuilloraFeatureInlineAction action) {
  const InlineActionLook look = inlineActionLook(action);
  QAbstractButton* button = glassyButton(look.title, adjusted(look.tint), true, look.hint);
  button->setObjectName(QStringLiteral("featureInlineAction.") + inlineActionName(action));
  QObject::connect(button, &QAbstractButton::clicked, button, [action] { QuilloraFeatureActions::perform(action); });
  return button;
}

QWidget* itemRow(const QuilloraFeatureItem& item, const std::optional<QString>& sectionId,
                 const QString& diagramButtonLabel) {
  auto* surface = new GuideSurface(10);
  if (sectionId) {
    surface->setObjectName(itemScrollTarget(*sectionId, item.id));
    // The same id as its anchor, so the outline drawn over it is named after it.
    FeatureGuideAnchor::mark(surface, itemScrollTarget(*sectionId, item.id));
  }
  surface->setAccessibleName(item.title);
  auto* layout = row(surface, 12, QMargins(12, 10, 12, 10));
  layout->addWidget(new FeatureGuideIcon(FeatureGuideIcon::Kind::item, item.symbolName, item.accent), 0, Qt::AlignTop);
  auto* texts = new QWidget;
  auto* stack = column(texts, 8);
  stack->addWidget(text(item.title, SettingsTextStyle::subheadline, QFont::Bold));
  stack->addWidget(text(item.howItWorks, SettingsTextStyle::subheadline));
  if (item.accessPath && item.accessPath->visibilityNote && !item.accessPath->visibilityNote->isEmpty())
    stack->addWidget(visibilityCallout(FeatureAccent::orange, *item.accessPath->visibilityNote));
  if (item.accessPath && !item.accessPath->steps.isEmpty()) {
    auto* where = new QWidget;
    where->setObjectName(QStringLiteral("featureGuide.whereToFindIt"));
    auto* whereStack = column(where, 6);
    whereStack->addWidget(
        text(QStringLiteral("Where to find it:"), SettingsTextStyle::caption, QFont::Medium, SettingsText::Tone::secondary));
    whereStack->addWidget(accessBreadcrumb(item.accessPath->steps));
    stack->addWidget(where);
  }
  if (item.diagramGuideID || item.settingsChange) {
    QList<QWidget*> buttons;
    if (item.diagramGuideID)
      buttons << diagramPill(*item.diagramGuideID, diagramButtonLabel, item.diagramAnchorId, item.title);
    if (item.settingsChange) buttons << settingsChangeButton(*item.settingsChange);
    stack->addWidget(leadingRow(buttons, 8));
  }
  if (item.inlineAction) stack->addWidget(leadingRow({inlineActionButton(*item.inlineAction)}, 6));
  layout->addWidget(texts, 1);
  return surface;
}

}  // namespace FeatureGuideRows

FeatureGuideIcon::FeatureGuideIcon(Kind kind, const QString& symbolName, FeatureAccent accent, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_symbol(symbolName), m_accent(accent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QuilloraSettingsIconMode FeatureGuideIcon::iconMode() const {
  return ThemeEnvironment::context(this).d.effects.settingsIconMode;
}

QSize FeatureGuideIcon::sizeHint() const {
  if (m_kind == Kind::item) return {28, 28};
  switch (iconMode()) {
    case QuilloraSettingsIconMode::performance: return {32, 32};
    case QuilloraSettingsIconMode::essential: return {28, 28};
    case QuilloraSettingsIconMode::decorated: break;
  }
  return {16, 16};
}

void FeatureGuideIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QuilloraSettingsIconMode mode = ctx.d.effects.settingsIconMode;
  const QColor accent = FeatureAccents::color(m_accent);
  const QColor secondary = ThemeSystemColors::secondary(ctx.scheme);
  const QRectF box(QPointF(0, 0), QSizeF(sizeHint()));
  if (m_kind == Kind::section) {
    switch (mode) {
      case QuilloraSettingsIconMode::decorated: ThemeSymbol::paint(painter, box, m_symbol, 12, accent); return;
      case QuilloraSettingsIconMode::performance: ThemeSymbol::paint(painter, box, m_symbol, 17, accent); return;
      case QuilloraSettingsIconMode::essential: ThemeSymbol::paint(painter, box, m_symbol, 15, secondary); return;
    }
    return;
  }
  QPainterPath tile;
  tile.addRoundedRect(box, 8, 8);
  switch (mode) {
    case QuilloraSettingsIconMode::decorated: {
      QColor fill = accent;
      fill.setAlphaF(ctx.dark() ? 0.18f : 0.12f);
      painter.fillPath(tile, fill);
      ThemeSymbol::paint(painter, box, m_symbol, 14, accent);
      return;
    }
    case QuilloraSettingsIconMode::performance:
      painter.fillPath(tile, GuideViewParts::primaryAt(this, 0.06));
      ThemeSymbol::paint(painter, box, m_symbol, 12, accent);
      return;
    case QuilloraSettingsIconMode::essential: {
      painter.fillPath(tile, GuideViewParts::primaryAt(this, 0.06));
      // The accent bar at the leading edge, inset 4 top and bottom and 2 at the leading edge.
      painter.setPen(Qt::NoPen);
      painter.setBrush(accent);
      painter.drawRoundedRect(QRectF(2, 4, 3, box.height() - 8), 2, 2);
      ThemeSymbol::paint(painter, QRectF(0, 0, 14, box.height()).translated(6, 0), m_symbol, 12, secondary);
      return;
    }
  }
}
