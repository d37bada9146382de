#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Reading a token's claims for logs and for the project reference. Signatures are not
// verified: nothing here decides access.
namespace SupportJWT {

// The second "."-separated part, base64url-decoded, as a JSON object.
std::optional<QJsonObject> payload(const QString& token);
// The "sub" claim when it is a string.
std::optional<QString> subject(const QString& token);
// A claim as a whole number: an integer as it is, a finite number inside the 64-bit range
// truncated toward zero; anything else (text, out of range, missing) none.
std::optional<qint64> integerClaim(const QJsonValue& value);

}  // namespace SupportJWT
