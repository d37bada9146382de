#include "settings_window/support_cards/support_tab_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "ui/controls/views/settings_text.h"
#include "support/account/support_account_model.h"
#include "support/backend/support_account_presence.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_log.h"
#include "settings_window/support_cards/support_get_help_cards.h"
#include "settings_window/support_cards/support_preferences_card.h"
#include "settings_window/support_cards/support_settings_cards.h"
#include "settings_window/support_cards/support_updates_card.h"
#include "ui/theme/views/informational_views.h"
#include "ui/theme/views/settings_card_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSupportTabPadding = 20;

}  // namespace

SupportSettingsContent::SupportSettingsContent(const SupportCardsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_environment(environment) {
  setObjectName(QStringLiteral("SupportSettingsContent"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(24);
  rebuildHeader();

  const bool admin = m_environment.admin && m_environment.admin->isAccountAdmin();
  m_cards << new SupportApplicationCard(m_environment) << new SupportUpdatesCard(m_environment);
  if (admin)
    m_cards << new SupportAdminPortalCard(m_environment);
  else
    m_cards << new SupportGetHelpCard(m_environment);
  m_cards << new SupportDiagnosticsCard(m_environment) << new SupportPreferencesCard(m_environment)
          << new SupportFactoryDefaultsCard(m_environment);
  if (!admin) {
    m_cards << new SupportLegalCard(m_environment);
    // The licences and the removal card belong to the settings tabs; whatever they register shows.
    if (QWidget* licences = SettingsSliceCardContent::buildCardView(SettingsPopoutCardID::supportOpenSourceLicenses))
      m_cards << licences;
  }
  if (QWidget* removal = SettingsSliceCardContent::buildCardView(SettingsPopoutCardID::removeQuillora)) m_cards << removal;
  for (QWidget* card : m_cards) m_column->addWidget(card);
  m_column->addStretch(1);

  m_lastSignedIn = m_environment.account && m_environment.account->signedIn();
  if (m_environment.account)
    connect(m_environment.account, &SupportAccountModel::changed, this, &SupportSettingsContent::accountChanged);
  if (m_environment.settings) colorVisionChangeObserver(*m_environment.settings, this, [this] { rebuildHeader(); });
}

void SupportSettingsContent::rebuildHeader() {
  const int index = m_header ? m_column->indexOf(m_header) : 0;
  const bool wasHidden = m_header && m_header->isHidden();
  delete m_header;
  m_header = new QWidget;
  m_header->setObjectName(QStringLiteral("supportTabHeader"));
  auto* row = new QHBoxLayout(m_header);
  row->setContentsMargins(0, 0, 0, 12);
  row->addWidget(new SettingsTabHeaderIcon(QStringLiteral("lifepreserver.fill"), colorblindAdjustedColor(SystemColors::blue())),
                 0, Qt::AlignVCenter);
  row->addWidget(new SettingsText(QStringLiteral("Support"), SettingsTextStyle::headerTitle, QFont::Bold,
                                  SettingsText::Tone::primary),
                 0, Qt::AlignVCenter);
  row->addStretch(1);
  m_header->setVisible(!wasHidden);
  m_column->insertWidget(index, m_header);
}

void SupportSettingsContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // In a window of its own (a card window) the content starts with its first card.
  m_header->setVisible(SettingsCardHost::hostMode(this) == SettingsCardPopoutHostMode::fullSettings);
  runAccountTask();
}

void SupportSettingsContent::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ++m_taskGeneration;
}

void SupportSettingsContent::runAccountTask() {
  const quint64 generation = ++m_taskGeneration;
  const bool signedIn = m_environment.account && m_environment.account->signedIn();
  SupportLog::info(QStringLiteral("SupportSettingsContent task signedIn=") + SupportLog::flag(signedIn));
  refreshAdminThenPresence(signedIn, generation);
}

void SupportSettingsContent::accountChanged() {
  const bool signedIn = m_environment.account->signedIn();
  if (signedIn == m_lastSignedIn) return;
  m_lastSignedIn = signedIn;
  if (!isVisible()) return;
  // The task keyed by the flag starts again; the change itself refreshes once more.
  runAccountTask();
  QPointer<SupportSettingsContent> self(this);
  if (m_environment.admin)
    m_environment.admin->refreshAdminStatus([self, signedIn] {
      if (!self || !self->m_environment.presence) return;
      if (signedIn)
        self->m_environment.presence->start();
      else
        self->m_environment.presence->stop();
    });
}

void SupportSettingsContent::refreshAdminThenPresence(bool signedIn, quint64 generation) {
  Q_UNUSED(signedIn);
  if (!m_environment.admin) return;
  QPointer<SupportSettingsContent> self(this);
  m_environment.admin->refreshAdminStatus([self, generation] {
    if (!self || self->m_taskGeneration != generation) return;
    const SupportCardsEnvironment& env = self->m_environment;
    SupportLog::info(QStringLiteral("view re-render SupportSettingsContent showAdmin=") +
                     SupportLog::flag(env.admin->isAccountAdmin()));
    if (!env.presence) return;
    // The flag as it is now: an account that signed out meanwhile stops presence.
    if (env.account && env.account->signedIn())
      env.presence->start();
    else
      env.presence->stop();
  });
}

SupportTabView::SupportTabView(const SupportCardsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_environment(environment) {
  setObjectName(QStringLiteral("SupportTabView"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  m_scroll = new QScrollArea;
  m_scroll->setObjectName(QStringLiteral("supportTabScroll"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stack->addWidget(m_scroll);
  rebuild();
  if (m_environment.account)
    connect(m_environment.account, &SupportAccountModel::changed, this, &SupportTabView::rebuildIfIdentityChanged);
  if (m_environment.admin)
    connect(m_environment.admin, &SupportAdminSession::isAccountAdminChanged, this,
            &SupportTabView::rebuildIfIdentityChanged);
}

QString SupportTabView::identity() const {
  const bool signedIn = m_environment.account && m_environment.account->signedIn();
  const bool admin = m_environment.admin && m_environment.admin->isAccountAdmin();
  return SupportLog::flag(signedIn) + QLatin1Char('-') + SupportLog::flag(admin);
}

void SupportTabView::rebuildIfIdentityChanged() {
  if (identity() != m_builtIdentity) rebuild();
}

void SupportTabView::rebuild() {
  m_builtIdentity = identity();
  // The old content may be the sender of the change (a "Log Out" click): it goes once idle.
  if (QWidget* old = m_scroll->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  auto* padded = new QWidget;
  auto* column = new QVBoxLayout(padded);
  column->setContentsMargins(kSupportTabPadding, kSupportTabPadding, kSupportTabPadding, kSupportTabPadding);
  m_content = new SupportSettingsContent(m_environment);
  column->addWidget(m_content);
  m_scroll->setWidget(padded);
  padded->show();
}
