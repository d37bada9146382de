#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A token shaped like the service's (three base64url parts) with the given claims; unsigned.
inline QString supportTestToken(const QJsonObject& claims, const QString& salt = {}) {
  const auto part = [](const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  };
  return QString::fromLatin1(part(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                             part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.' +
                             part(("signature" + salt).toUtf8()));
}
