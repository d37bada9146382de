#include "settings_window/support_cards/support_get_help_cards.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_row_divider.h"
#include "ui/controls/views/settings_text.h"
#include "support/account/support_account_model.h"
#include "support/backend/support_account_presence.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_live_chat_model.h"
#include "support/web/support_window_id.h"
#include "ui/theme/views/themed_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QColor helpBlue() { return colorblindAdjustedColor(SystemColors::blue()); }
QColor helpGreen() { return colorblindAdjustedColor(SystemColors::green()); }
QColor helpGray() { return colorblindAdjustedColor(SystemColors::gray()); }

// The 8 × 8 dot before a row's line; decoration only, not read by assistive technology.
class SupportHelpStatusDot final : public QWidget {
 public:
  SupportHelpStatusDot() { setFixedSize(8, 8); }
  void setColor(const QColor& color) {
    m_color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
  }

 private:
  QColor m_color;
};

// The account button: decided by the account state at the moment of the tap.
void openSupportAccount(const SupportCardsEnvironment& environment) {
  const bool signedIn = environment.account && environment.account->signedIn();
  const auto& open = signedIn ? environment.showAccount : environment.showAccountSignIn;
  if (open) open();
}

GlassyButton* supportLogOutButton(const SupportCardsEnvironment& environment) {
  SupportAccountModel* account = environment.account;
  auto* button = supportGlassyButton(QStringLiteral("Log Out"), helpGray(), false, [account] {
    if (account) account->signOut(true);
  });
  button->setObjectName(QStringLiteral("supportLogOut"));
  return button;
}

QString supportAccountLine(const SupportAccountModel* account) {
  if (!account || !account->signedIn()) return QStringLiteral("See every ticket on your account");
  if (const auto email = account->email(); email && !email->isEmpty()) return QStringLiteral("Signed in as ") + *email;
  return QStringLiteral("Signed in on this computer");
}

}  // namespace

SupportHelpWindowRow::SupportHelpWindowRow(const QString& title, const QString& line, const QColor& accent,
                                           const std::optional<QColor>& statusDot, std::function<void()> action,
                                           QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* lineRow = new QHBoxLayout;
  lineRow->setSpacing(6);
  auto* dot = new SupportHelpStatusDot;
  m_dot = dot;
  lineRow->addWidget(dot, 0, Qt::AlignVCenter);
  m_line = new SettingsText(line, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary);
  lineRow->addWidget(m_line, 1);
  column->addLayout(lineRow);
  m_button = supportGlassyButton(title, accent, true, std::move(action));
  QFont font = m_button->font();
  font.setPixelSize(15);
  font.setWeight(QFont::DemiBold);
  m_button->setFont(font);
  column->addWidget(m_button);
  setTexts(title, line);
  setAccent(accent, statusDot);
}

void SupportHelpWindowRow::setTexts(const QString& title, const QString& line) {
  m_line->setText(line);
  m_button->setText(title);
  m_button->setAccessibleName(title);
  m_button->setAccessibleDescription(line);
}

void SupportHelpWindowRow::setAccent(const QColor& accent, const std::optional<QColor>& statusDot) {
  m_button->setColor(accent);
  m_dot->setVisible(statusDot.has_value());
  if (statusDot) static_cast<SupportHelpStatusDot*>(m_dot)->setColor(*statusDot);
}

SupportGetHelpCard::SupportGetHelpCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportGetHelp, QStringLiteral("Get Help"),
                       QStringLiteral("questionmark.circle.fill"), helpBlue(), QStringLiteral("Only send what you intend"),
                       12, parent) {
  setObjectName(QStringLiteral("SupportGetHelpCard"));
  const SupportCardsEnvironment env = m_environment;
  m_account = new SupportHelpWindowRow(QString(), QString(), helpBlue(), std::nullopt, [env] { openSupportAccount(env); });
  m_account->setObjectName(QStringLiteral("supportAccountRow"));
  column()->addWidget(m_account);
  m_logOut = supportLogOutButton(m_environment);
  column()->addWidget(m_logOut);

  const auto serviceRow = [this, env](const QString& title, const QString& line, SupportWindowID id,
                                      std::optional<QColor> dot) {
    auto* row = new SupportHelpWindowRow(title, line, helpBlue(), dot, [env, id] {
      if (env.showWindow) env.showWindow(id);
    });
    row->setObjectName(QStringLiteral("supportHelpRow.") + SupportWindowIDs::rawValue(id));
    m_serviceRows << row;
    return row;
  };
  column()->addWidget(new SettingsRowDivider);
  column()->addWidget(serviceRow(QStringLiteral("Submit ticket"), QStringLiteral("Nothing is sent until you submit"),
                                 SupportWindowID::submitTicket, std::nullopt));
  column()->addWidget(new SettingsRowDivider);
  column()->addWidget(serviceRow(QStringLiteral("Track ticket"), QStringLiteral("Ticket number and the email on it"),
                                 SupportWindowID::trackTicket, std::nullopt));
  m_liveChatDivider = new SettingsRowDivider;
  column()->addWidget(m_liveChatDivider);
  m_liveChat = serviceRow(QStringLiteral("Live Chat"), QStringLiteral("Direct chat with Quillora Support"),
                          SupportWindowID::liveChat, helpGreen());
  column()->addWidget(m_liveChat);
  column()->addWidget(new SettingsRowDivider);
  column()->addWidget(serviceRow(QStringLiteral("Vulnerability disclosure"), QStringLiteral("Security reports only"),
                                 SupportWindowID::vulnerability, std::nullopt));

  m_lastSignedIn = m_environment.account && m_environment.account->signedIn();
  if (m_environment.account)
    connect(m_environment.account, &SupportAccountModel::changed, this, &SupportGetHelpCard::accountChanged);
  if (m_environment.liveChat)
    if (SupportLiveChatModel* chat = m_environment.liveChat())
      connect(chat, &SupportLiveChatModel::availabilityChanged, this, &SupportGetHelpCard::refresh);
  followColorVision([this] { refreshColors(); });
  refresh();
}

void SupportGetHelpCard::showEvent(QShowEvent* event) {
  SupportCardFrame::showEvent(event);
  // The chat's availability is asked while a card that shows it is on screen.
  if (m_environment.liveChat)
    if (SupportLiveChatModel* chat = m_environment.liveChat()) chat->setWatched(this, true);
  if (m_environment.admin) m_environment.admin->refreshAdminStatus();
}

void SupportGetHelpCard::hideEvent(QHideEvent* event) {
  SupportCardFrame::hideEvent(event);
  if (m_environment.liveChat)
    if (SupportLiveChatModel* chat = m_environment.liveChat()) chat->setWatched(this, false);
}

void SupportGetHelpCard::accountChanged() {
  const bool signedIn = m_environment.account->signedIn();
  const bool changedState = signedIn != m_lastSignedIn;
  m_lastSignedIn = signedIn;
  refresh();
  if (changedState && isVisible() && m_environment.admin) m_environment.admin->refreshAdminStatus();
}

void SupportGetHelpCard::refresh() {
  const bool signedIn = m_environment.account && m_environment.account->signedIn();
  m_account->setTexts(signedIn ? QStringLiteral("View Account") : QStringLiteral("Sign in or Create Account"),
                      supportAccountLine(m_environment.account));
  m_logOut->setVisible(signedIn);
  SupportLiveChatModel* chat = m_environment.liveChat ? m_environment.liveChat() : nullptr;
  const bool online = chat && chat->availability() == SupportLiveChatAvailability::online;
  m_liveChatDivider->setVisible(online);
  m_liveChat->setVisible(online);
}

void SupportGetHelpCard::refreshColors() {
  m_account->setAccent(helpBlue(), std::nullopt);
  for (SupportHelpWindowRow* row : m_serviceRows)
    row->setAccent(helpBlue(), row == m_liveChat ? std::optional<QColor>(helpGreen()) : std::nullopt);
  m_logOut->setColor(helpGray());
}

SupportAdminPortalCard::SupportAdminPortalCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportGetHelp, QStringLiteral("Admin"),
                       QStringLiteral("lock.shield.fill"), helpBlue(), QStringLiteral("Open the Admin window."), 12,
                       parent) {
  setObjectName(QStringLiteral("SupportAdminPortalCard"));
  const SupportCardsEnvironment env = m_environment;
  m_viewAccount = supportGlassyButton(QStringLiteral("View Account"), helpBlue(), true, [env] { openSupportAccount(env); });
  column()->addWidget(m_viewAccount);
  m_logOut = supportLogOutButton(m_environment);
  column()->addWidget(m_logOut);
  if (m_environment.account) connect(m_environment.account, &SupportAccountModel::changed, this, &SupportAdminPortalCard::refresh);
  followColorVision([this] {
    m_viewAccount->setColor(helpBlue());
    m_logOut->setColor(helpGray());
  });
  refresh();
}

void SupportAdminPortalCard::showEvent(QShowEvent* event) {
  SupportCardFrame::showEvent(event);
  if (!m_environment.admin) return;
  // Presence starts after the refresh, whatever it found; a card gone by then starts nothing.
  QPointer<SupportAdminPortalCard> self(this);
  m_environment.admin->refreshAdminStatus([self] {
    if (self && self->m_environment.presence) self->m_environment.presence->start();
  });
}

void SupportAdminPortalCard::refresh() {
  m_logOut->setVisible(m_environment.account && m_environment.account->signedIn());
}
