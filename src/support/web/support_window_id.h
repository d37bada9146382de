#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

// The six support windows; the raw value is the case name.
enum class SupportWindowID { account, submitTicket, trackTicket, liveChat, vulnerability, admin };

namespace SupportWindowIDs {

QList<SupportWindowID> all();
QString rawValue(SupportWindowID id);
std::optional<SupportWindowID> fromRawValue(const QString& raw);
QSize contentSize(SupportWindowID id);
QSize minimumSize(SupportWindowID id);
// "SupportWindowFrame." and the raw value.
QString frameKey(SupportWindowID id);
// "support:" and the raw value: how quit protection names the window.
QString quitProtectionIdentifier(SupportWindowID id);
// The chrome's title; the account and live-chat titles follow their models.
QString title(SupportWindowID id, bool signedIn, const QString& liveChatTitle);

}  // namespace SupportWindowIDs
