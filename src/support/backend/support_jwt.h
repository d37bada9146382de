#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Reading a token's claims for logs and for the project reference. Signatures are not
// verified: nothing here decides access.
namespace SupportJWT {

// The second "."-separated part, base64url-decoded, as a JSON object.
std::optional<QJsonObject> payload(const QString& token);
// The "sub" claim when it is a string.
std::optional<QString> subject(const QString& token);

}  // namespace SupportJWT
