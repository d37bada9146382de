#include "settings_window/cards/views/settings_slice_card_content.h"

#include "support/account/support_account_model.h"
#include "support/backend/support_admin_session.h"
#include "support/views/support_card_views.h"
#include "ui/theme/views/settings_card_host.h"

#include <QHash>
#include <QVBoxLayout>

namespace {

QHash<SettingsPopoutCardID, SettingsSliceCardContent::CardBuilder>& sliceCardBuilders() {
  static QHash<SettingsPopoutCardID, SettingsSliceCardContent::CardBuilder> builders;
  return builders;
}

// The support cards come from the support area's slots; an administrator sees the Admin card in
// place of Get Help, and neither the legal nor the licences card.
QWidget* supportCardView(SettingsPopoutCardID id, bool admin) {
  using C = SettingsPopoutCardID;
  using S = SupportCardViews::Card;
  switch (id) {
    case C::supportApplication: return SupportCardViews::make(S::application);
    case C::supportUpdates: return SupportCardViews::make(S::updates);
    case C::supportGetHelp: return SupportCardViews::make(admin ? S::adminPortal : S::getHelp);
    case C::supportDiagnostics: return SupportCardViews::make(S::diagnostics);
    case C::supportPreferences: return SupportCardViews::make(S::preferences);
    case C::supportFactoryDefaults: return SupportCardViews::make(S::factoryDefaults);
    case C::supportLegal: return admin ? nullptr : SupportCardViews::make(S::legal);
    case C::supportOpenSourceLicenses: return admin ? nullptr : SupportCardViews::make(S::openSourceLicenses);
    default: return nullptr;
  }
}

}  // namespace

void SettingsSliceCardContent::registerCardView(SettingsPopoutCardID id, CardBuilder builder) {
  sliceCardBuilders().insert(id, std::move(builder));
}

bool SettingsSliceCardContent::hasCardView(SettingsPopoutCardID id) {
  return static_cast<bool>(sliceCardBuilders().value(id));
}

QWidget* SettingsSliceCardContent::buildCardView(SettingsPopoutCardID id) {
  const CardBuilder builder = sliceCardBuilders().value(id);
  return builder ? builder() : nullptr;
}

SettingsSliceCardContent::SettingsSliceCardContent(SettingsPopoutCardID cardID, SupportAdminSession* adminSession,
                                                   SupportAccountModel* account, QWidget* parent)
    : QWidget(parent), m_cardID(cardID), m_adminSession(adminSession), m_account(account) {
  setObjectName(QStringLiteral("SettingsSliceCardContent"));
  SettingsCardHost::setHostedCardID(this, SettingsPopoutCardIDs::rawValue(cardID));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
  if (adminSession)
    connect(adminSession, &SupportAdminSession::isAccountAdminChanged, this,
            &SettingsSliceCardContent::rebuildIfIdentityChanged);
  if (account)
    connect(account, &SupportAccountModel::changed, this, &SettingsSliceCardContent::rebuildIfIdentityChanged);
  // The help card turns into the Admin card for an administrator: ask once as it is shown.
  if (cardID == SettingsPopoutCardID::supportGetHelp && adminSession) adminSession->refreshAdminStatus();
}

QString SettingsSliceCardContent::identity() const {
  const auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  return word(m_account && m_account->signedIn()) + QLatin1Char('-') +
         word(m_adminSession && m_adminSession->isAccountAdmin());
}

void SettingsSliceCardContent::rebuildIfIdentityChanged() {
  if (identity() != m_builtIdentity) rebuild();
}

void SettingsSliceCardContent::rebuild() {
  if (m_card) {
    m_card->hide();
    m_card->deleteLater();
  }
  m_builtIdentity = identity();
  m_card = hasCardView(m_cardID)
      ? buildCardView(m_cardID)
      : supportCardView(m_cardID, m_adminSession && m_adminSession->isAccountAdmin());
  if (m_card) layout()->addWidget(m_card);
}
