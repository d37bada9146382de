#include "settings_window/tabs/pages/views/quit_protection_section.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/guide_window_controller.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/toggle_row.h"
#include "settings_window/tabs/pages/silent_settings_quit_window_allowlist.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

bool essentialIcons(const QWidget* widget) {
  return ThemeEnvironment::context(widget).d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
}

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

QColor primaryOf(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
QColor secondaryOf(const QWidget* widget) { return withAlpha(primaryOf(widget), 0.55); }

// A rounded label drawn in the badge's or the notice's colours for the icon mode.
class QuitProtectionTintedBox : public QWidget {
 public:
  // The fill for the other modes (already mapped) and for essential, as (colour role, alpha).
  struct Look {
    QColor accentFill;
    bool essentialPrimary = false;  // essential fill from the primary colour, else the secondary
    double essentialAlpha = 0.12;
  };
  QuitProtectionTintedBox(const QString& symbol, SettingsTextStyle style, QFont::Weight weight, QWidget* parent = nullptr)
      : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    m_symbol = new SettingsSymbol(symbol, 20, [this](const QWidget*) {
      return SettingsSymbol::Look{11, textColor()};
    });
    m_text = new SettingsText(QString(), style, weight, SettingsText::Tone::primary);
    m_text->setWordWrap(true);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
  }
  void setContent(const QString& symbol, const QString& text, const Look& look) {
    m_symbol->setSymbolName(symbol);
    m_text->setText(text);
    m_look = look;
    applyColors();
  }
  QString text() const { return m_text->text(); }
  QColor fillColor() const {
    // White text on the colour: deepened until it reads, at the colour's own opacity.
    if (!essentialIcons(this)) return ThemePaint::readableFill(m_look.accentFill, Qt::white);
    return withAlpha(m_look.essentialPrimary ? primaryOf(this) : secondaryOf(this), m_look.essentialAlpha);
  }
  QColor textColor() const { return essentialIcons(this) ? primaryOf(this) : QColor(Qt::white); }
  void setMargins(int horizontal, int vertical) { layout()->setContentsMargins(horizontal, vertical, horizontal, vertical); }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::PaletteChange) applyColors();
    return QWidget::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(fillColor());
    if (essentialIcons(this))
      p.setPen(QPen(ThemeEnvironment::context(this).d.colors.border, 1));
    else
      p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, 6, 6);
  }

 private:
  void applyColors() {
    m_text->setFixedColor(textColor());
    m_symbol->update();
    update();
  }
  SettingsSymbol* m_symbol;
  SettingsText* m_text;
  Look m_look;
};

QuitProtectionTintedBox* capsuleOf(QWidget* widget) { return static_cast<QuitProtectionTintedBox*>(widget); }

}  // namespace

// --- Badge -------------------------------------------------------------------------------------

QuitProtectionStatusBadgeRow::QuitProtectionStatusBadgeRow(AppSettings& settings, RecordingManager& recording,
                                                           QWidget* parent)
    : QWidget(parent), m_settings(settings), m_recording(recording) {
  setObjectName(QStringLiteral("quitProtectionStatusBadge"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 4);
  row->setSpacing(12);
  auto* capsule = new QuitProtectionTintedBox(QStringLiteral("shield.fill"), SettingsTextStyle::subheadline, QFont::Bold);
  capsule->setObjectName(QStringLiteral("quitProtectionStatusCapsule"));
  capsule->setMargins(12, 6);
  capsule->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  m_capsule = capsule;
  m_reason = new SettingsText(QString(), SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary);
  m_reason->setObjectName(QStringLiteral("quitProtectionStatusReason"));
  row->addWidget(capsule, 0, Qt::AlignVCenter);
  row->addWidget(m_reason, 1, Qt::AlignVCenter);
  connect(&m_recording, &RecordingManager::stateChanged, this, &QuitProtectionStatusBadgeRow::refresh);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    switch (id) {
      case SettingId::quitProtectionEnabled:
      case SettingId::silentSettingsQuitProtectionEnabled:
      case SettingId::silentSettingsQuitProtectionAllWindows:
      case SettingId::silentSettingsQuitProtectionSelectedWindowIDs:
      case SettingId::cameraEnabled: refresh(); break;
      default: break;
    }
  });
  refresh();
}

QString QuitProtectionStatusBadgeRow::labelText() const { return capsuleOf(m_capsule)->text(); }
QString QuitProtectionStatusBadgeRow::reasonText() const { return m_reason->isHidden() ? QString() : m_reason->text(); }

bool QuitProtectionStatusBadgeRow::event(QEvent* event) {
  // Open windows count too: ask again whenever the row comes on screen.
  if (event->type() == QEvent::Show) refresh();
  return QWidget::event(event);
}

void QuitProtectionStatusBadgeRow::refresh() {
  m_badge = QuitProtectionStatus::badge(m_settings, m_recording);
  QuitProtectionTintedBox::Look look;
  switch (m_badge.state) {
    case QuitProtectionBadgeState::off:
      look = {withAlpha(colorblindAdjustedColor(SystemColors::red()), 0.85), true, 0.12};
      break;
    case QuitProtectionBadgeState::blocking:
      look = {withAlpha(colorblindAdjustedColor(SystemColors::orange()), 0.88), false, 0.22};
      break;
    case QuitProtectionBadgeState::on:
      look = {withAlpha(colorblindAdjustedColor(SystemColors::green()), 0.85), false, 0.14};
      break;
  }
  capsuleOf(m_capsule)->setContent(m_badge.symbol, m_badge.label, look);
  const bool showsReason = m_badge.state == QuitProtectionBadgeState::blocking && m_badge.reason.has_value();
  m_reason->setText(showsReason ? *m_badge.reason : QString());
  m_reason->setVisible(showsReason);
}

// --- Allowlist ---------------------------------------------------------------------------------

SilentSettingsQuitWindowAllowlist::SilentSettingsQuitWindowAllowlist(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("silentSettingsQuitWindowAllowlist"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  m_emptyNote = new SettingsText(QStringLiteral("No windows are selected, so this does not cancel Quit until one is checked."),
                                 SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  m_emptyNote->setObjectName(QStringLiteral("silentSettingsQuitAllowlistEmptyNote"));
  column->addWidget(m_emptyNote);
  for (const SilentSettingsQuitAllowlistGroup& group : SilentSettingsQuitAllowlistCatalog::groups()) {
    auto* groupBox = new QWidget;
    groupBox->setObjectName(QStringLiteral("allowlistGroup_") + group.id);
    auto* groupColumn = new QVBoxLayout(groupBox);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(6);
    groupColumn->addWidget(
        new SettingsText(group.title, SettingsTextStyle::subheadline, QFont::DemiBold, SettingsText::Tone::primary));
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(4, 0, 0, 0);
    rows->setSpacing(4);
    for (const SilentSettingsQuitAllowlistRow& row : group.rows) {
      // "&" is a title's own ("Settings Window & Menu"), not a keyboard mnemonic.
      auto* box = new QCheckBox(QString(row.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
      box->setObjectName(QStringLiteral("allowlist:") + row.persistedID);
      const QString id = row.persistedID;
      connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
        m_settings.setSilentSettingsQuitProtectionSelectedWindowIDs(SilentSettingsQuitAllowlistCatalog::toggled(
            m_settings.silentSettingsQuitProtectionSelectedWindowIDs(), id, checked));
      });
      m_boxes.insert(id, box);
      rows->addWidget(box);
    }
    groupColumn->addLayout(rows);
    column->addWidget(groupBox);
    ++m_groupCount;
  }
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::silentSettingsQuitProtectionSelectedWindowIDs) refresh();
  });
  refresh();
}

void SilentSettingsQuitWindowAllowlist::refresh() {
  const QStringList selected = m_settings.silentSettingsQuitProtectionSelectedWindowIDs();
  m_emptyNote->setVisible(selected.isEmpty());
  for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
    const QSignalBlocker quiet(it.value());
    it.value()->setChecked(selected.contains(it.key()));
  }
}

// --- Section -----------------------------------------------------------------------------------

NotificationsTabQuitProtectionSection::NotificationsTabQuitProtectionSection(
    AppSettings& settings, RecordingManager& recording, std::optional<SettingsPopoutCardID> popoutCardID, QWidget* parent)
    : ModernGroupBox(QStringLiteral("Quit Protection"), QStringLiteral("lock.shield.fill"), SystemColors::indigo(),
                     new QWidget, parent),
      m_settings(settings) {
  setObjectName(QStringLiteral("quitProtectionSection"));
  if (popoutCardID) setPopoutCardID(SettingsPopoutCardIDs::rawValue(*popoutCardID));
  auto* column = new QVBoxLayout(content());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  m_badge = new QuitProtectionStatusBadgeRow(settings, recording);
  column->addWidget(m_badge);

  auto* about = new SettingsSheetOpenerRow(
      QStringLiteral("About Quit Protection…"),
      QStringLiteral("What it blocks, when it runs, how to quit safely, and troubleshooting."), QStringLiteral("book.fill"),
      colorblindAdjustedColor(SystemColors::indigo()), [] { GuideWindowController::show(GuideWindowID::quitProtection); });
  about->setObjectName(QStringLiteral("aboutQuitProtection"));
  column->addWidget(about);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setContentsMargins(0, 4, 0, 4);
  column->addWidget(divider);

  AppSettings* s = &settings;
  m_enable = new QuitProtectionToggleRow(
      QStringLiteral("Enable Quit Protection"),
      QStringLiteral("Blocks Quit while a recording is active or the CameraCore window is open, so captures can finish "
                     "saving safely."),
      QStringLiteral("lock.shield.fill"),
      {[s] { return s->quitProtectionEnabled(); }, [s](bool on) { s->setQuitProtectionEnabled(on); }},
      QStringLiteral("Turning this off lets Quillora quit at any time—including during an active recording, which can "
                     "lose that capture. Disable Quit Protection anyway?"),
      false);
  m_enable->setObjectName(QStringLiteral("enableQuitProtectionRow"));
  column->addWidget(m_enable);

  m_silent = new ToggleRow(
      QStringLiteral("Silent Settings Quit Protection"),
      QStringLiteral("Cancels Quit while Settings, Settings Sections, its pop-outs and slices (including parked cards), "
                     "Settings Window & Menu, or a Support window from Get Help is open. No on-screen notice. Enable "
                     "Quit Protection does not cover those Support windows."),
      QStringLiteral("lock.fill"),
      {[s] { return s->silentSettingsQuitProtectionEnabled(); },
       [s](bool on) { s->setSilentSettingsQuitProtectionEnabled(on); }});
  m_silent->setObjectName(QStringLiteral("silentSettingsQuitProtectionRow"));
  column->addWidget(m_silent);

  m_allWindows = new ToggleRow(
      QStringLiteral("All Windows"),
      QStringLiteral("Quit is cancelled for Settings, Settings Sections, every slice and parked card, Settings Window & "
                     "Menu, and Support windows from Get Help."),
      QStringLiteral("macwindow"),
      {[s] { return s->silentSettingsQuitProtectionAllWindows(); },
       [s](bool on) { s->setSilentSettingsQuitProtectionAllWindows(on); }});
  m_allWindows->setObjectName(QStringLiteral("silentSettingsAllWindowsRow"));
  column->addWidget(m_allWindows);

  m_allowlist = new SilentSettingsQuitWindowAllowlist(settings);
  column->addWidget(m_allowlist);

  auto* notice = new QuitProtectionTintedBox(QStringLiteral("exclamationmark.triangle.fill"), SettingsTextStyle::caption,
                                             QFont::Normal);
  notice->setObjectName(QStringLiteral("quitProtectionOffNotice"));
  notice->setMargins(8, 8);
  m_notice = notice;
  column->addWidget(notice);

  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    switch (id) {
      case SettingId::quitProtectionEnabled:
      case SettingId::silentSettingsQuitProtectionEnabled:
      case SettingId::silentSettingsQuitProtectionAllWindows:
      case SettingId::silentSettingsQuitProtectionSelectedWindowIDs: refresh(); break;
      default: break;
    }
  });
  refresh();
}

QString NotificationsTabQuitProtectionSection::offNoticeText() const { return capsuleOf(m_notice)->text(); }

void NotificationsTabQuitProtectionSection::refresh() {
  m_enable->reload();
  m_silent->reload();
  m_allWindows->reload();
  const bool silent = m_settings.silentSettingsQuitProtectionEnabled();
  m_allWindows->setVisible(silent);
  m_allowlist->setVisible(silent && !m_settings.silentSettingsQuitProtectionAllWindows());
  const bool off = !m_settings.quitProtectionEnabled();
  if (off)
    capsuleOf(m_notice)->setContent(QStringLiteral("exclamationmark.triangle.fill"),
                                    QuitProtectionStatus::offNotice(m_settings),
                                    {withAlpha(colorblindAdjustedColor(SystemColors::red()), 0.8), false, 0.12});
  m_notice->setVisible(off);
}
