#include "settings_window/presets/recording_quick_setup_sheet_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/compact_info_panel.h"
#include "recording/presets/recording_preset_applicator.h"
#include "recording/presets/recording_preset_lists.h"
#include "recording/presets/recording_quick_setup_baseline_store.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/themed_buttons.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A preset's symbol, or its nearest relative in the icon set while the set lacks it: every row
// shows an icon.
QString drawableQuickSetupSymbol(const QString& name) {
  if (ThemeSymbol::exists(name)) return name;
  static const QHash<QString, QString> nearest{
      {QStringLiteral("app.badge"), QStringLiteral("macwindow")},
      {QStringLiteral("books.vertical"), QStringLiteral("archivebox")},
      {QStringLiteral("cursorarrow.click.2"), QStringLiteral("cursorarrow")},
      {QStringLiteral("cursorarrow.slash"), QStringLiteral("eye.slash")},
      {QStringLiteral("mic.fill"), QStringLiteral("mic")},
      {QStringLiteral("person.2.wave.2"), QStringLiteral("person.circle.fill")},
      {QStringLiteral("play.rectangle"), QStringLiteral("play.circle")},
      {QStringLiteral("play.rectangle.on.rectangle"), QStringLiteral("film.stack")},
      {QStringLiteral("speaker.slash"), QStringLiteral("speaker.wave.2.circle")},
      {QStringLiteral("square.on.square.dashed"), QStringLiteral("rectangle.dashed")},
  };
  return nearest.value(name, QStringLiteral("slider.horizontal.3"));
}

// A named symbol at a fixed size in one colour.
class QuickSetupSymbol : public QWidget {
 public:
  QuickSetupSymbol(const QString& name, const QColor& color, QWidget* parent)
      : QWidget(parent), m_name(drawableQuickSetupSymbol(name)), m_color(color) {
    setFixedSize(28, 28);
    setObjectName(name);
    setProperty("drawnSymbol", m_name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(p, QRectF(rect()), m_name, 20, m_color);
  }

 private:
  QString m_name;
  QColor m_color;
};

// One preset row's rounded background; the active one outlined in the accent colour.
class QuickSetupRowFrame : public QWidget {
 public:
  QuickSetupRowFrame(bool active, const QColor& accent, QWidget* parent)
      : QWidget(parent), m_active(active), m_accent(accent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    QColor fill = palette().color(QPalette::Button);
    fill.setAlphaF(dark ? 0.35f : 0.65f);
    QColor stroke = m_active ? m_accent : palette().color(QPalette::WindowText);
    stroke.setAlphaF(m_active ? 0.5f : 0.08f);
    const double width = m_active ? 1.5 : 0.5;
    const QRectF bounds = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.setPen(QPen(stroke, width));
    p.setBrush(fill);
    p.drawRoundedRect(bounds, 12, 12);
  }

 private:
  bool m_active;
  QColor m_accent;
};

QLabel* quickSetupText(const QString& text, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QString quickSetupSectionTitle(RecordingPresetSection section, RecordingPresetEngine engine, const QString& displayMode) {
  const bool appCore = engine == RecordingPresetEngine::appCore;
  switch (section) {
    case RecordingPresetSection::displaySetups:
      return displayMode == QLatin1String("multi") ? QStringLiteral("Multi-display setups")
                                                   : QStringLiteral("Single display setups");
    case RecordingPresetSection::windowCapture:
      return appCore ? QStringLiteral("Window capture") : QStringLiteral("Window & region");
    case RecordingPresetSection::captureProfiles:
      return appCore ? QStringLiteral("Window capture — profiles") : QStringLiteral("Multiple windows — capture profiles");
    case RecordingPresetSection::multiRegionCaptureProfiles: break;
  }
  return QStringLiteral("Multiple regions — capture profiles");
}

}  // namespace

RecordingQuickSetupSheetView::RecordingQuickSetupSheetView(AppSettings& settings, RecordingManager& manager,
                                                           std::optional<bool> interactionEnabledOverride,
                                                           QWidget* parent)
    : QWidget(parent), m_settings(settings), m_manager(manager), m_override(interactionEnabledOverride) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(28);
  auto* infoContent = new QWidget;
  m_info = new QVBoxLayout(infoContent);
  m_info->setContentsMargins(0, 0, 0, 0);
  m_info->setSpacing(8);
  stack->addWidget(new CompactInfoPanel(QStringLiteral("How it works"), QStringLiteral("wand.and.stars"), accentColor(),
                                        infoContent, this));
  m_list = new QWidget(this);
  m_listLayout = new QVBoxLayout(m_list);
  m_listLayout->setContentsMargins(0, 0, 0, 0);
  m_listLayout->setSpacing(20);
  m_empty = quickSetupText(QString(), true, m_list);
  m_listLayout->addWidget(m_empty);
  m_restoreArea = new QWidget(m_list);
  auto* restore = new QVBoxLayout(m_restoreArea);
  restore->setContentsMargins(0, 4, 0, 0);
  restore->setSpacing(8);
  m_restore = new GlassyButton(QStringLiteral("Restore Pre-Setup Settings"), m_restoreArea);
  connect(m_restore, &QAbstractButton::clicked, this, &RecordingQuickSetupSheetView::restoreBaseline);
  restore->addWidget(m_restore, 0, Qt::AlignLeft);
  m_matchCaption = quickSetupText(
      QStringLiteral("Your settings already match the snapshot from when you opened Quick Setup."), true, m_restoreArea);
  QFont caption = m_matchCaption->font();
  caption.setPointSizeF(caption.pointSizeF() - 1);
  m_matchCaption->setFont(caption);
  restore->addWidget(m_matchCaption);
  m_listLayout->addWidget(m_restoreArea);
  stack->addWidget(m_list);
  stack->addStretch(1);

  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingEngine || id == SettingId::displayMode) startBaselineSession();
    scheduleRebuild();
  });
  connect(&manager, &RecordingManager::stateChanged, this, &RecordingQuickSetupSheetView::scheduleRebuild);
  connect(&manager, &RecordingManager::isRecordingChanged, this, &RecordingQuickSetupSheetView::scheduleRebuild);
  rebuild();
}

std::optional<RecordingPresetEngine> RecordingQuickSetupSheetView::sheetEngine() const {
  const QString engine = m_settings.recordingEngine();
  if (engine == QLatin1String("sc")) return RecordingPresetEngine::mobilityCore;
  if (engine == QLatin1String("appcore")) return RecordingPresetEngine::appCore;
  return std::nullopt;
}

QColor RecordingQuickSetupSheetView::accentColor() const {
  const std::optional<RecordingPresetEngine> engine = sheetEngine();
  if (engine == RecordingPresetEngine::appCore) return SystemColors::teal();
  if (engine == RecordingPresetEngine::mobilityCore) return colorblindAdjustedColor(SystemColors::red());
  return colorblindAdjustedColor(SystemColors::blue());
}

bool RecordingQuickSetupSheetView::isInteractionEnabled() const {
  if (m_override) return *m_override;
  const MobilityCoreState state = m_manager.mobilityCoreState();
  return !(state == MobilityCoreState::recording || state == MobilityCoreState::paused || m_manager.isRecording());
}

QStringList RecordingQuickSetupSheetView::sectionTitles() const { return m_sectionTitles; }
QStringList RecordingQuickSetupSheetView::informationTexts() const { return m_infoTexts; }
QStringList RecordingQuickSetupSheetView::activeRowIDs() const { return m_activeIDs; }

void RecordingQuickSetupSheetView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) startBaselineSession();
  rebuild();
}

void RecordingQuickSetupSheetView::startBaselineSession() {
  const std::optional<RecordingPresetEngine> engine = sheetEngine();
  if (!engine) return;
  RecordingQuickSetupBaselineStore::beginSessionIfNeeded();
  RecordingQuickSetupBaselineStore::captureIfNeeded(m_settings, *engine);
}

// Several settings change in one apply; the sheet is drawn again once, on the next turn.
void RecordingQuickSetupSheetView::scheduleRebuild() {
  if (m_rebuildPending) return;
  m_rebuildPending = true;
  QPointer<RecordingQuickSetupSheetView> self(this);
  Scheduler::main().async([self] {
    if (!self) return;
    self->m_rebuildPending = false;
    self->rebuild();
  });
}

void RecordingQuickSetupSheetView::applyPreset(const RecordingSetupPreset& preset) {
  const std::optional<RecordingPresetEngine> engine = sheetEngine();
  if (!engine || !isInteractionEnabled()) return;
  const std::optional<RecordingPresetPostApplyAction> result =
      RecordingPresetApplicator::apply(preset, *engine, m_settings, m_manager);
  if (!result) {
    RecordingPresetApplicator::showCannotChangeSetupAlert();
    return;
  }
  if (*result == RecordingPresetPostApplyAction::none || !m_settings.quickSetupAutoOpenWindowRegionPicker()) return;
  RecordingManager* manager = &m_manager;
  const RecordingPresetPostApplyAction action = *result;
  Scheduler::main().after(350, [manager, action] { RecordingPresetApplicator::performPostApplyAction(action, *manager); });
}

void RecordingQuickSetupSheetView::restoreBaseline() {
  const std::optional<RecordingPresetEngine> engine = sheetEngine();
  if (!engine) return;
  if (!RecordingPresetApplicator::resetToBaseline(*engine, m_settings, m_manager))
    RecordingPresetApplicator::showCannotChangeSetupAlert();
}

QWidget* RecordingQuickSetupSheetView::makeRow(const RecordingSetupPreset& preset, bool active, bool enabled) {
  const QColor accent = accentColor();
  auto* row = new QuickSetupRowFrame(active, accent, nullptr);
  row->setObjectName(QStringLiteral("quickSetup.") + preset.id);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(14, 14, 14, 14);
  line->setSpacing(12);
  line->addWidget(new QuickSetupSymbol(preset.systemImage, accent, row));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  auto* title = quickSetupText(preset.title, false, row);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  titleLine->addWidget(title);
  if (active) {
    auto* badge = new QLabel(QStringLiteral("Active"), row);
    badge->setObjectName(QStringLiteral("activeBadge"));
    QColor wash = accent;
    wash.setAlphaF(0.2f);
    // The accent as text on its wash over the row's fill (as the row paints it, in the window's
    // colours): deepened or lightened to 4.5:1 (5:1, for a margin), 7:1 under High Contrast.
    const QPalette colours = palette();
    const bool dark = colours.color(QPalette::Window).lightnessF() < 0.5;
    QColor rowFill = colours.color(QPalette::Button);
    rowFill.setAlphaF(dark ? 0.35f : 0.65f);
    const QColor window = ThemePaint::composited(colours.color(QPalette::Window), dark ? Qt::black : Qt::white);
    const double ratio = ThemeEnvironment::context(this).profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.7 : 5.0;
    QColor text = accent;
    for (const QColor& ground : {ThemePaint::composited(wash, window), ThemePaint::composited(wash, ThemePaint::composited(rowFill, window))})
      if (ThemePaint::contrastRatio(text, ground) < ratio) text = ThemePaint::readableText(text, ground, ratio);
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 6px; "
                                        "font-weight: 600; }")
                             .arg(text.name(), wash.name(QColor::HexArgb)));
    titleLine->addWidget(badge);
  }
  titleLine->addStretch(1);
  texts->addLayout(titleLine);
  auto* subtitle = quickSetupText(preset.subtitle, true, row);
  QFont small = subtitle->font();
  small.setPointSizeF(small.pointSizeF() - 1);
  subtitle->setFont(small);
  texts->addWidget(subtitle);
  line->addLayout(texts, 1);
  line->addSpacing(8);
  auto* apply = new GlassyButton(QStringLiteral("Apply"), row);
  apply->setColor(accent);
  apply->setEnabled(enabled);
  apply->setAccessibleName(QStringLiteral("Apply ") + preset.title);
  connect(apply, &QAbstractButton::clicked, this, [this, preset] { applyPreset(preset); });
  line->addWidget(apply);
  m_applyButtons.append(apply);
  return row;
}

void RecordingQuickSetupSheetView::rebuild() {
  const std::optional<RecordingPresetEngine> engine = sheetEngine();
  const QColor accent = accentColor();
  const QString displayMode = m_settings.displayMode();

  // The information panel's texts.
  while (QLayoutItem* item = m_info->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  m_infoTexts = {QStringLiteral("Quick setups apply a bundle of recording options for the engine you have selected now "
                                "(MobilityCore or AppCore)."),
                 QStringLiteral("The list matches Display Setup on the Recording tab—single-display and multi-display "
                                "setups are different.")};
  if (engine == RecordingPresetEngine::mobilityCore) {
    m_infoTexts << QStringLiteral(
        "For window, region, multiple-windows, or multiple-regions setups, Apply updates your settings right away. "
        "Choose windows or regions when you start recording, or turn on Quick Setup: open chooser after Apply under "
        "Recording → Engine & Quality → Start behavior to open the chooser right after Apply (off by default).");
  } else if (m_settings.appCoreAudioCaptureMode() == QLatin1String("perAppAudio")) {
    m_infoTexts << QStringLiteral(
        "Window capture profiles switch to Per-App Audio and set quality, microphone, and cursor options. Choose the "
        "app window when you start recording, or turn on Quick Setup: open chooser after Apply under Recording → "
        "Engine & Quality → Start behavior to open the chooser right after Apply (off by default).");
  }
  m_infoTexts << QStringLiteral("Restore Pre-Setup Settings returns quality, target, microphone, cursor, and app audio "
                                "to what they were when you opened Quick Setup this session. It does not change Display "
                                "Setup.");
  for (int i = 0; i < m_infoTexts.size(); ++i) m_info->addWidget(quickSetupText(m_infoTexts[i], i > 0, nullptr));

  // The sections, rebuilt whole.
  for (QWidget* section : std::as_const(m_sectionWidgets)) {
    section->hide();
    section->deleteLater();
  }
  m_sectionWidgets.clear();
  m_applyButtons.clear();
  m_rowIDs.clear();
  m_activeIDs.clear();
  m_sectionTitles.clear();
  m_list->setVisible(engine.has_value());
  if (!engine) return;

  const bool enabled = isInteractionEnabled();
  const std::optional<QString> activeID = RecordingPresetApplicator::activePresetID(m_settings, *engine);
  const auto sections = RecordingPresetCatalog::offeredPresetSections(*engine, m_settings);
  int index = 0;
  bool badgeGiven = false;
  for (const auto& [section, presets] : sections) {
    auto* box = new QWidget(m_list);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString title = quickSetupSectionTitle(section, *engine, displayMode);
    m_sectionTitles << title;
    auto* heading = quickSetupText(title, false, box);
    QFont headline = heading->font();
    headline.setWeight(QFont::DemiBold);
    heading->setFont(headline);
    column->addWidget(heading);
    for (const RecordingSetupPreset& preset : presets) {
      // Ids repeat only across display lists, so one id is active at most once here.
      const bool active = !badgeGiven && activeID == preset.id;
      badgeGiven = badgeGiven || active;
      column->addWidget(makeRow(preset, active, enabled));
      m_rowIDs << preset.id;
      if (active) m_activeIDs << preset.id;
    }
    m_listLayout->insertWidget(index++, box);
    m_sectionWidgets << box;
  }
  m_empty->setVisible(sections.isEmpty());
  m_empty->setText(
      displayMode == QLatin1String("single")
          ? QStringLiteral("No setups are available for Single Display Mode with the current engine. Switch Display "
                           "Setup to Multi-Display Mode on the Recording tab for multi-monitor setups, or select "
                           "MobilityCore or AppCore on the Recording tab.")
          : QStringLiteral("No setups are available for Multi-Display Mode with the current engine. Switch Display "
                           "Setup on the Recording tab if needed, or select MobilityCore or AppCore for quick setups in "
                           "this display mode."));

  const bool matches = RecordingQuickSetupBaselineStore::currentSettingsMatchBaseline(m_settings, *engine);
  m_restore->setColor(accent);
  m_restore->setEnabled(enabled && RecordingQuickSetupBaselineStore::hasRecordedBaseline(*engine, displayMode) &&
                        !matches);
  m_matchCaption->setVisible(matches);
}

namespace RecordingQuickSetupSheetContent {

void registerContent() {
  GuideWindowController::registerContentFactory(GuideWindowID::quickSetup, [](GuideWindowID, GuideWindowSession&) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->addWidget(new RecordingQuickSetupSheetView(GuideWindowController::environmentSettings(),
                                                       GuideWindowController::environmentRecordingManager()));
    return frame;
  });
}

}  // namespace RecordingQuickSetupSheetContent
