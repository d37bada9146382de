#include "ui/kit/views/toolkit_components_info_sheet.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace components_sheet_detail {

using Item = ToolkitComponentsInfoSheet::Item;

QColor componentsBlue() { return colorblindAdjustedColor(SystemColors::blue()); }

// A rounded card: the primary text colour at a low opacity behind, optionally outlined.
class ComponentsCard : public QWidget {
 public:
  ComponentsCard(double radius, double fillOpacity, double strokeOpacity, QWidget* parent = nullptr)
      : QWidget(parent), m_radius(radius), m_fill(fillOpacity), m_stroke(strokeOpacity) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(QPalette::WindowText);
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QColor fill = ink;
    fill.setAlphaF(m_fill);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    p.fillPath(path, fill);
    if (m_stroke > 0) {
      QColor stroke = ink;
      stroke.setAlphaF(m_stroke);
      p.setPen(QPen(stroke, 0.5));
      p.drawPath(path);
    }
  }

 private:
  double m_radius;
  double m_fill;
  double m_stroke;
};

QWidget* componentsIntroCard() {
  auto* card = new ComponentsCard(12, 0.04, 0.08);
  card->setObjectName(QStringLiteral("intro"));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(14);
  auto* bar = new QWidget(card);
  bar->setFixedWidth(4);
  QColor accent = componentsBlue();
  accent.setAlphaF(0.85);
  bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(accent.name(QColor::HexArgb)));
  row->addWidget(bar);
  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  column->addWidget(new ToolsLabel(QStringLiteral("What this guide covers"), ToolsTextStyle::headline, QFont::DemiBold));
  auto* body = new ToolsLabel(
      QStringLiteral("This sheet documents on-screen toolkit components and what they do, including Media Studio (with "
                     "Archive mode), Magnifier, and Text to Speech."),
      ToolsTextStyle::subheadline, QFont::Normal, ToolsLabel::Foreground::secondary);
  column->addWidget(body);
  row->addLayout(column, 1);
  return card;
}

QWidget* componentsItemRow(const Item& item) {
  auto* card = new ComponentsCard(10, 0.03, 0);
  card->setObjectName(item.id);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  auto* tile = new ComponentsCard(7, 0.06, 0, card);
  tile->setFixedSize(28, 28);
  auto* tileLayout = new QHBoxLayout(tile);
  tileLayout->setContentsMargins(0, 0, 0, 0);
  auto* symbol = new ToolsSymbolView(item.symbolName, 13, tile);
  symbol->setColour(componentsBlue());
  tileLayout->addWidget(symbol, 0, Qt::AlignCenter);
  row->addWidget(tile, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  column->addWidget(new ToolsLabel(item.title, ToolsTextStyle::subheadline));
  column->addWidget(new ToolsLabel(item.description, ToolsTextStyle::subheadline, QFont::Normal,
                                   ToolsLabel::Foreground::secondary));
  row->addLayout(column, 1);
  return card;
}

QWidget* componentsSectionBlock(const ToolkitComponentsInfoSheet::SectionSpec& section) {
  auto* block = new QWidget;
  block->setObjectName(section.id);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* symbol = new ToolsSymbolView(section.symbolName, 13);
  symbol->setColour(componentsBlue());
  heading->addWidget(symbol, 0, Qt::AlignBaseline);
  heading->addWidget(new ToolsLabel(section.title, ToolsTextStyle::headline, QFont::DemiBold), 1);
  column->addLayout(heading);
  column->addWidget(
      new ToolsLabel(section.summary, ToolsTextStyle::subheadline, QFont::Normal, ToolsLabel::Foreground::secondary));
  auto* items = new QVBoxLayout;
  items->setSpacing(10);
  for (const Item& item : section.items) items->addWidget(componentsItemRow(item));
  column->addLayout(items);
  return block;
}

}  // namespace components_sheet_detail

using namespace components_sheet_detail;

QList<ToolkitComponentsInfoSheet::Item> ToolkitComponentsInfoSheet::toolkitToolItems(
    const QSet<ToolkitHostCapability>& capabilities) {
  QList<Item> items{
      {QStringLiteral("mediaStudio"), QStringLiteral("film.stack"), QStringLiteral("Media Studio"),
       QStringLiteral("Opens Media Studio for Batch jobs and Archive. Open it from Quillora Tools. The optional "
                      "floating-toolbar Archive button is in Settings Window & Menu → On-Screen Toolkit → Toolbar "
                      "buttons.")}};
  if (capabilities.contains(ToolkitHostCapability::magnifierHostUI))
    items << Item{QStringLiteral("magnifier"), QStringLiteral("magnifyingglass.circle"), QStringLiteral("Magnifier"),
                  QStringLiteral("Toggles the on-screen magnifier overlay. Open Magnifier Controls from Quillora Tools, "
                                 "App Behavior → General → Quillora Tools → Magnifier Controls…, or a keyboard shortcut "
                                 "to adjust zoom, shape, outline, and focus mode. Show or hide its toolbar button with "
                                 "Magnifier on the toolkit in App Behavior → General → Quillora Tools.")};
  if (capabilities.contains(ToolkitHostCapability::screenReaderHostUI))
    items << Item{QStringLiteral("screenReader"), QStringLiteral("speaker.wave.2.circle"), QStringLiteral("Text to Speech"),
                  QStringLiteral("Available only from the floating toolkit: Open Text to Speech (type or paste text, "
                                 "pick an installed voice and speed, then play) or Speak Selection for highlighted text "
                                 "(Accessibility). Show or hide the toolkit control with Text to Speech on the toolkit "
                                 "in App Behavior → General → Quillora Tools.")};
  return items;
}

QList<ToolkitComponentsInfoSheet::SectionSpec> ToolkitComponentsInfoSheet::sections(
    const QSet<ToolkitHostCapability>& capabilities) {
  QList<SectionSpec> list{
      {QStringLiteral("capture"), QStringLiteral("Capture Controls"), QStringLiteral("camera.fill"),
       QStringLiteral("Primary controls for screenshots and recording."),
       {{QStringLiteral("shot"), QStringLiteral("camera.fill"), QStringLiteral("Shot"),
         QStringLiteral("Opens screenshot options for selection, full screen, window, multiple windows, Focus Display, "
                        "and all displays.")},
        {QStringLiteral("record"), QStringLiteral("record.circle"), QStringLiteral("Record"),
         QStringLiteral("Starts or stops recording from the floating toolkit.")}}},
      {QStringLiteral("selectors"), QStringLiteral("Recording Selectors"), QStringLiteral("slider.horizontal.3"),
       QStringLiteral("Options that define how capture is configured."),
       {{QStringLiteral("engine"), QStringLiteral("bolt.circle"), QStringLiteral("Engine"),
         QStringLiteral("Switches between MobilityCore, AppCore, and CameraCore recording engines.")},
        {QStringLiteral("target"), QStringLiteral("display"), QStringLiteral("Recording Target"),
         QStringLiteral("Chooses what to record: Main Display, Focus Display, Active Display, All Displays, Window, "
                        "Multiple Windows, Region, Multiple Regions, or Web Recording (when available). Availability "
                        "depends on engine and display mode.")},
        {QStringLiteral("audioRoute"), QStringLiteral("speaker.wave.2"), QStringLiteral("All-Displays Audio Route"),
         QStringLiteral("When available, chooses one-file vs every-file audio routing and display assignment for "
                        "all-displays capture.")}}},
      {QStringLiteral("utility"), QStringLiteral("Utility Controls"), QStringLiteral("wrench.and.screwdriver"),
       QStringLiteral("Quick links and supporting tools in the toolbar."),
       {{QStringLiteral("appearance"), QStringLiteral("paintpalette.fill"), QStringLiteral("Appearance"),
         QStringLiteral("Jumps to Appearance settings.")},
        {QStringLiteral("saveLocation"), QStringLiteral("folder.fill"), QStringLiteral("Save Location"),
         QStringLiteral("Jumps to Save Location settings.")},
        {QStringLiteral("archiver"), QStringLiteral("doc.zipper"), QStringLiteral("Archive"),
         QStringLiteral("Opens Media Studio in Archive mode to create ZIP, 7-Zip, and TAR archives or extract ZIP, 7z, "
                        "RAR, and TAR.")},
        {QStringLiteral("settings"), QStringLiteral("gearshape"), QStringLiteral("Settings"),
         QStringLiteral("Opens Quillora Settings.")},
        {QStringLiteral("collapse"), QStringLiteral("chevron.left"), QStringLiteral("Collapse / Expand"),
         QStringLiteral("Collapses toolkit into a pill and expands it back when collapsible mode is enabled.")}}},
  };
  const QList<Item> tools = toolkitToolItems(capabilities);
  if (!tools.isEmpty())
    list << SectionSpec{QStringLiteral("toolkitTools"), QStringLiteral("Toolkit tools"), QStringLiteral("shippingbox"),
                        QStringLiteral("Built-in Quillora utilities. Open them from Quillora Tools; Magnifier and Text "
                                       "to Speech floating-toolbar visibility is set in App Behavior."),
                        tools};
  return list;
}

ToolkitComponentsInfoSheet::ToolkitComponentsInfoSheet(QSet<ToolkitHostCapability> capabilities, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("toolkitComponentsInfoSheet"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(28, 24, 28, 24);
  auto* column = new QWidget(this);
  column->setMaximumWidth(760);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(24);
  stack->addWidget(componentsIntroCard());
  for (const SectionSpec& section : sections(capabilities)) stack->addWidget(componentsSectionBlock(section));
  stack->addStretch();
  outer->addWidget(column, 1, Qt::AlignHCenter);
}
