#include "settings_window/tabs/pages/views/tab_pages.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "guide_windows/guide_panel_doors.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_cards.h"
#include "settings_window/tabs/pages/appearance_tab_layout.h"
#include "settings_window/tabs/pages/views/about_uninstall_section.h"
#include "settings_window/tabs/pages/views/app_behavior_sections.h"
#include "settings_window/tabs/pages/views/color_vision_mode_section.h"
#include "settings_window/tabs/pages/views/quit_protection_section.h"
#include "settings_window/tabs/pages/views/tab_pages_cards.h"
#include "ui/theme/views/informational_views.h"

#include <QScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {

constexpr int kTabPagePadding = 24;
constexpr int kStandardPagePadding = 16;

void dropCards(QList<QPointer<QWidget>>& cards) {
  for (const QPointer<QWidget>& card : cards)
    if (card) {
      card->hide();
      card->deleteLater();
    }
  cards.clear();
}

}  // namespace

// --- Cards with sections -----------------------------------------------------------------------

namespace TabPagesCards {

QWidget* makeColorVisionCard(AppSettings& settings) {
  auto* box = new ModernGroupBox(SettingsPopoutCardIDs::title(SettingsPopoutCardID::colorVision),
                                 QStringLiteral("figure.wave.circle"), colorblindAdjustedColor(SystemColors::purple()),
                                 new ColorVisionModeAppearanceSection(settings));
  configureSettingsCard(box, SettingsPopoutCardID::colorVision);
  QWidget* eye = SettingsCardParts::guideButton(QStringLiteral("What Color Vision does."),
                                                QStringLiteral("What Color Vision does"),
                                                [] { GuidePanelDoors::present(GuidePanelDoor::colorVision); });
  eye->setObjectName(QStringLiteral("colorVisionExplain"));
  box->setTitleTrailing(eye);
  // Under themes without colour-vision support the card shows nothing.
  AppSettings* s = &settings;
  // Showing a widget that has no parent yet would make it a window of its own.
  auto applyTheme = [box, s] {
    if (!AppearanceSettings::themeSupportsColorblindMode(s->uiTheme()))
      box->hide();
    else if (box->parentWidget())
      box->show();
  };
  QObject::connect(&settings, &AppSettings::settingChanged, box, [applyTheme](SettingId id) {
    if (id == SettingId::uiTheme) applyTheme();
  });
  applyTheme();
  return box;
}

QWidget* makeQuitProtectionCard(AppSettings& settings, RecordingManager& recording) {
  return new NotificationsTabQuitProtectionSection(settings, recording, SettingsPopoutCardID::quitProtection);
}

QWidget* makeRemoveQuilloraCard() { return new AboutUninstallSection(SettingsPopoutCardID::removeQuillora); }

QWidget* makeOpenSourceLicensesCard() { return new OpenSourceLicensesSection; }

QWidget* makeToolCard(SettingsPopoutCardID id, AppSettings& settings) {
  QWidget* section = nullptr;
  if (id == SettingsPopoutCardID::toolMagnifier) section = new AppBehaviorMagnifierToolSection(settings);
  if (id == SettingsPopoutCardID::toolMediaStudio) section = new AppBehaviorMediaStudioToolSection;
  if (id == SettingsPopoutCardID::toolTextToSpeech) section = new AppBehaviorTextToSpeechToolSection(settings);
  if (!section) return nullptr;
  auto* box = new ModernGroupBox(SettingsPopoutCardIDs::title(id), SettingsPopoutCardIDs::symbolName(id),
                                 SettingsPopoutCardIDs::tint(id), section);
  configureSettingsCard(box, id);
  return box;
}

}  // namespace TabPagesCards

// --- Screenshots -------------------------------------------------------------------------------

ScreenshotsTabView::ScreenshotsTabView(AppSettings& settings, QWidget* parent)
    : SettingsTabPage(QStringLiteral("ScreenshotsTabView"),
                      new SettingsTabPageHeader(QStringLiteral("camera.fill"), QStringLiteral("Screenshots"),
                                                SystemColors::blue(), settings, true),
                      Padding::outsideScroll, kTabPagePadding, parent) {
  m_notice = new InformationalNoticeRow(
      QStringLiteral("Note: 'Full Screen Screenshot' only captures the main display. For multi-display setups, use "
                     "'Focus Display Screenshot' instead."),
      colorblindAdjustedColor(SystemColors::red()));
  m_notice->setObjectName(QStringLiteral("screenshotsTabNotice"));
  column()->addWidget(m_notice);
  column()->addWidget(new SettingsPopoutFileFormatCard(settings));
  auto* exclusions = new SettingsPopoutApplicationExclusionsCard(settings);
  exclusions->setObjectName(QStringLiteral("applicationExclusionsCard"));
  column()->addWidget(exclusions);
  AppSettings* s = &settings;
  m_notice->setVisible(s->showInformationNotes());
  connect(&settings, &AppSettings::settingChanged, this, [this, s](SettingId id) {
    if (id == SettingId::showInformationNotes) m_notice->setVisible(s->showInformationNotes());
  });
}

// --- Save Location -----------------------------------------------------------------------------

SaveLocationTabView::SaveLocationTabView(AppSettings& settings, LogManager& logManager,
                                         WebCaptureHistoryStore* webHistory, QWidget* parent)
    : SettingsTabPage(QStringLiteral("SaveLocationTabView"),
                      new SettingsTabPageHeader(QStringLiteral("folder.fill"), QStringLiteral("Save Location"),
                                                SystemColors::orange(), settings),
                      Padding::insideScroll, kTabPagePadding, parent) {
  column()->addWidget(new SettingsPopoutRecordingsAndScreenshotsCard(settings));
  column()->addWidget(new SettingsPopoutRecentCapturesCard(settings, logManager, webHistory));
}

// --- Appearance --------------------------------------------------------------------------------

AppearanceTabView::AppearanceTabView(AppSettings& settings, QWidget* parent)
    : SettingsTabPage(QStringLiteral("AppearanceTabView"),
                      new SettingsTabPageHeader(QStringLiteral("paintpalette.fill"), QStringLiteral("Appearance"),
                                                SystemColors::blue(), settings),
                      Padding::insideScroll, kStandardPagePadding, parent),
      m_settings(settings) {
  colorVisionChangeObserver(settings, this, [this] { scheduleRebuild(); });
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::webCaptureNetworkEnabled || id == SettingId::webRecordingNetworkEnabled) scheduleRebuild();
  });
  rebuild();
}

// The change may come from a control inside a card, so the cards go on a later turn.
void AppearanceTabView::scheduleRebuild() {
  if (m_rebuildScheduled) return;
  m_rebuildScheduled = true;
  // Taken now: a card answering the same change may hide the control that has the keyboard (the
  // theme row is made anew for a new theme) before the page's turn comes.
  m_refocusName = takeFocusFromCards();
  // The place too, before the change moves anything (and before the last rebuild's hold on an
  // older place could answer that move).
  releaseScrollHold();
  m_scrolledAtChange = scrollArea()->verticalScrollBar()->value();
  QTimer::singleShot(0, this, [this] {
    m_rebuildScheduled = false;
    rebuild();
  });
}

void AppearanceTabView::rebuild() {
  // The page stays where the user had scrolled it: a click on a card (a colour-vision mode) must
  // not send the page back to its top as the cards are made anew.
  QScrollBar* bar = scrollArea()->verticalScrollBar();
  const int scrolled = std::exchange(m_scrolledAtChange, std::nullopt).value_or(bar->value());
  releaseScrollHold();
  QString focusedName = std::exchange(m_refocusName, QString());
  if (focusedName.isEmpty()) focusedName = takeFocusFromCards();
  dropCards(m_cards);
  m_shown = AppearanceTabLayout::shownCards(m_settings);
  for (SettingsPopoutCardID id : m_shown) {
    QWidget* card = nullptr;
    switch (id) {
      case SettingsPopoutCardID::interfaceTheme: card = new SettingsPopoutInterfaceThemeCard(m_settings); break;
      case SettingsPopoutCardID::colorVision: card = TabPagesCards::makeColorVisionCard(m_settings); break;
      case SettingsPopoutCardID::inAppBrowserTheme: card = new SettingsPopoutInAppBrowserThemeCard(m_settings); break;
      case SettingsPopoutCardID::menuBarIcon: card = new SettingsPopoutMenuBarIconCard(m_settings); break;
      case SettingsPopoutCardID::windowHighlight: card = new SettingsPopoutWindowHighlightCard(m_settings); break;
      default: break;
    }
    if (!card) continue;
    column()->addWidget(card);
    m_cards << card;
  }
  if (!focusedName.isEmpty()) {
    for (const QPointer<QWidget>& card : std::as_const(m_cards)) {
      QWidget* again = card ? card->findChild<QWidget*>(focusedName) : nullptr;
      if (!again) continue;
      // Once the new card is shown (it is on the next turn), so that the focus can land.
      QTimer::singleShot(0, again, [again] { again->setFocus(Qt::OtherFocusReason); });
      break;
    }
  }
  if (scrolled <= 0) return;
  // The range grows back as the new cards are laid out, over several turns (wrapped text takes
  // its height once its width is known, so the range may shrink and grow again): the place is
  // taken again whenever the range holds it, until the user scrolls or shortly after.
  auto connections = std::make_shared<QList<QMetaObject::Connection>>();
  auto release = [connections] {
    for (const QMetaObject::Connection& c : std::as_const(*connections)) QObject::disconnect(c);
  };
  m_releaseScrollHold = release;
  *connections << connect(bar, &QScrollBar::rangeChanged, this, [bar, scrolled](int, int maximum) {
    if (maximum >= scrolled && bar->value() != scrolled) bar->setValue(scrolled);
  });
  *connections << connect(bar, &QAbstractSlider::actionTriggered, this, release);
  QTimer::singleShot(0, this, [bar, scrolled] {
    if (bar->maximum() >= scrolled) bar->setValue(scrolled);
  });
  QTimer::singleShot(1000, this, release);
}

void AppearanceTabView::releaseScrollHold() {
  if (auto release = std::exchange(m_releaseScrollHold, {})) release();
}

QString AppearanceTabView::takeFocusFromCards() {
  // A card hidden with the focus in it (the theme just chosen) would hand the focus to the next
  // control down the page, which the scroll area then scrolls to. The focus waits on the scroll
  // area and goes back to the same control of the new cards.
  QWidget* focused = QApplication::focusWidget();
  for (const QPointer<QWidget>& card : std::as_const(m_cards)) {
    if (!card || !focused || focused == card || !card->isAncestorOf(focused)) continue;
    scrollArea()->setFocus(Qt::OtherFocusReason);
    return focused->objectName();
  }
  return {};
}

// --- App Behavior ------------------------------------------------------------------------------

NotificationsTabView::NotificationsTabView(AppSettings& settings, RecordingManager& recording, UserDefaults& defaults,
                                           NotificationCenter& center, QWidget* parent)
    : SettingsTabPage(QStringLiteral("NotificationsTabView"),
                      new SettingsTabPageHeader(QStringLiteral("bell.fill"), QStringLiteral("App Behavior"),
                                                SystemColors::orange(), settings),
                      Padding::insideScroll, kStandardPagePadding, parent),
      m_settings(settings),
      m_recording(recording),
      m_defaults(defaults),
      m_center(center) {
  colorVisionChangeObserver(settings, this, [this] {
    if (m_rebuildScheduled) return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
      m_rebuildScheduled = false;
      rebuild();
    });
  });
  rebuild();
}

void NotificationsTabView::rebuild() {
  dropCards(m_cards);
  QWidget* general = new SettingsPopoutAppBehaviorAndNotificationsCard(m_settings, m_defaults, m_center);
  QWidget* quit = TabPagesCards::makeQuitProtectionCard(m_settings, m_recording);
  for (QWidget* card : {general, quit}) {
    column()->addWidget(card);
    m_cards << card;
  }
}

// --- Support -----------------------------------------------------------------------------------

SupportTabCardsView::SupportTabCardsView(AppSettings& settings, QWidget* parent)
    : SettingsTabPage(QStringLiteral("SupportTabView"),
                      new SettingsTabPageHeader(QStringLiteral("lifepreserver.fill"), QStringLiteral("Support"),
                                                SystemColors::teal(), settings),
                      Padding::insideScroll, kStandardPagePadding, parent) {
  column()->addWidget(TabPagesCards::makeRemoveQuilloraCard());
  column()->addWidget(TabPagesCards::makeOpenSourceLicensesCard());
}
