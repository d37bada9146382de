#include "support/web/support_window_id.h"

namespace SupportWindowIDs {

QList<SupportWindowID> all() {
  return {SupportWindowID::account,  SupportWindowID::submitTicket,  SupportWindowID::trackTicket,
          SupportWindowID::liveChat, SupportWindowID::vulnerability, SupportWindowID::admin};
}

QString rawValue(SupportWindowID id) {
  switch (id) {
    case SupportWindowID::account: return QStringLiteral("account");
    case SupportWindowID::submitTicket: return QStringLiteral("submitTicket");
    case SupportWindowID::trackTicket: return QStringLiteral("trackTicket");
    case SupportWindowID::liveChat: return QStringLiteral("liveChat");
    case SupportWindowID::vulnerability: return QStringLiteral("vulnerability");
    case SupportWindowID::admin: return QStringLiteral("admin");
  }
  return {};
}

std::optional<SupportWindowID> fromRawValue(const QString& raw) {
  for (SupportWindowID id : all())
    if (rawValue(id) == raw) return id;
  return std::nullopt;
}

QSize contentSize(SupportWindowID id) {
  switch (id) {
    case SupportWindowID::liveChat: return {420, 680};
    case SupportWindowID::admin: return {980, 860};
    default: return {760, 820};
  }
}

QSize minimumSize(SupportWindowID id) {
  switch (id) {
    case SupportWindowID::liveChat: return {380, 520};
    case SupportWindowID::admin: return {720, 640};
    default: return {560, 640};
  }
}

QString frameKey(SupportWindowID id) { return QStringLiteral("SupportWindowFrame.") + rawValue(id); }

QString quitProtectionIdentifier(SupportWindowID id) { return QStringLiteral("support:") + rawValue(id); }

QString title(SupportWindowID id, bool signedIn, const QString& liveChatTitle) {
  switch (id) {
    case SupportWindowID::account: return signedIn ? QStringLiteral("Account") : QStringLiteral("Sign in or Create Account");
    case SupportWindowID::submitTicket: return QStringLiteral("Submit ticket");
    case SupportWindowID::trackTicket: return QStringLiteral("Track ticket");
    case SupportWindowID::liveChat: return liveChatTitle;
    case SupportWindowID::vulnerability: return QStringLiteral("Vulnerability disclosure");
    case SupportWindowID::admin: return QStringLiteral("Admin");
  }
  return {};
}

}  // namespace SupportWindowIDs
