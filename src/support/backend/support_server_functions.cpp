#include "support/backend/support_server_functions.h"

#include "platform/net/https_client.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_token_store.h"
#include "support/backend/support_web_engine_availability.h"
#include "support/backend/support_website_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>
#include <QUrl>
#include <algorithm>

namespace {

using ServerValueResult = SupportServerFunctions::Result<QJsonValue>;

const QString kTryAgain = QStringLiteral("Please try again.");
const QString kLoadStep = QStringLiteral("Couldn't load your account");

ServerValueResult serverFailure(const QString& message, const QString& step, std::optional<int> status = std::nullopt) {
  return {SupportAPIError::of(message, step, status), {}};
}

ServerValueResult unreadableNode() { return serverFailure(kTryAgain, QStringLiteral("Couldn't read the server reply")); }

ServerValueResult decodePluginValue(const QJsonValue& value, const QHash<int, QJsonValue>& references) {
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    if (object.value(QStringLiteral("t")).isDouble()) return SupportServerFunctions::decodeNode(value, references);
    QJsonObject decoded;
    for (auto it = object.begin(); it != object.end(); ++it) {
      ServerValueResult member = decodePluginValue(it.value(), references);
      if (member.error) return member;
      decoded.insert(SupportServerFunctions::unescape(it.key()), member.value);
    }
    return {std::nullopt, decoded};
  }
  if (value.isArray()) {
    QJsonArray decoded;
    for (const QJsonValue& item : value.toArray()) {
      ServerValueResult element = decodePluginValue(item, references);
      if (element.error) return element;
      decoded.append(element.value);
    }
    return {std::nullopt, decoded};
  }
  if (value.isString()) return {std::nullopt, SupportServerFunctions::unescape(value.toString())};
  return {std::nullopt, value};
}

// "i" as an integer, 0 when missing.
int nodeIdentity(const QJsonObject& node) { return node.value(QStringLiteral("i")).toInt(0); }

}  // namespace

SupportServerFunctions::SupportServerFunctions(SupportServiceConfiguration& configuration, SupportTokenStore& tokens,
                                               HttpsClient& client, UserAgent userAgent)
    : m_configuration(configuration), m_tokens(tokens), m_client(client), m_userAgent(std::move(userAgent)) {
  if (!m_userAgent)
    m_userAgent = [] {
      // The engine's own agent, without starting an engine that cannot run here.
      SupportWebsiteEngine* engine = SupportWebsiteEngine::installed();
      if (SupportWebEngine::unavailableReason() || !engine)
        return SupportWebsiteEngine::fallbackUserAgent();
      return engine->httpUserAgent();
    };
}

SupportServerFunctions& SupportServerFunctions::shared() {
  static SupportServerFunctions functions(SupportServiceConfiguration::shared(), SupportTokenStore::shared(),
                                          HttpsClient::standard());
  return functions;
}

QString SupportServerFunctions::unescape(const QString& text) {
  if (!text.contains(QLatin1Char('\\'))) return text;
  static const QList<std::pair<QString, QString>> escapes{
      {QStringLiteral("n"), QStringLiteral("\n")},   {QStringLiteral("r"), QStringLiteral("\r")},
      {QStringLiteral("t"), QStringLiteral("\t")},   {QStringLiteral("b"), QString(QChar(8))},
      {QStringLiteral("f"), QString(QChar(12))},     {QStringLiteral("\""), QStringLiteral("\"")},
      {QStringLiteral("\\"), QStringLiteral("\\")},  {QStringLiteral("x3C"), QStringLiteral("<")},
      {QStringLiteral("u2028"), QString(QChar(0x2028))}, {QStringLiteral("u2029"), QString(QChar(0x2029))}};
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\\')) {
      out.append(c);
      ++i;
      continue;
    }
    bool matched = false;
    for (const auto& [after, replacement] : escapes) {
      if (QStringView(text).mid(i + 1).startsWith(after)) {
        out.append(replacement);
        i += 1 + after.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      out.append(c);  // kept; scanning goes on with the next character
      ++i;
    }
  }
  return out;
}

SupportServerFunctions::Result<QJsonObject> SupportServerFunctions::encodeNode(const QVariant& value, int& nextID) {
  auto node = [](int t, const QJsonValue& s) { return Result<QJsonObject>{std::nullopt, QJsonObject{{"t", t}, {"s", s}}}; };
  const int type = value.typeId();
  if (!value.isValid() || type == QMetaType::Nullptr) return node(2, 0);
  switch (type) {
    case QMetaType::Bool: return node(2, value.toBool() ? 2 : 3);
    case QMetaType::QString: return node(1, value.toString());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return node(0, QJsonValue(value.toLongLong()));
    case QMetaType::ULongLong: return node(0, QJsonValue(double(value.toULongLong())));
    case QMetaType::Double:
    case QMetaType::Float: return node(0, value.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      QJsonObject array{{"t", 9}, {"i", nextID++}};
      QJsonArray items;
      for (const QVariant& item : value.toList()) {
        Result<QJsonObject> encoded = encodeNode(item, nextID);
        if (encoded.error) return encoded;
        items.append(encoded.value);
      }
      array.insert(QStringLiteral("a"), items);
      array.insert(QStringLiteral("o"), 0);
      return {std::nullopt, array};
    }
    case QMetaType::QVariantMap: {
      QJsonObject object{{"t", 10}, {"i", nextID++}};
      const QVariantMap map = value.toMap();
      QStringList keys = map.keys();
      std::sort(keys.begin(), keys.end());
      QJsonArray k;
      QJsonArray v;
      for (const QString& key : keys) {
        Result<QJsonObject> encoded = encodeNode(map.value(key), nextID);
        if (encoded.error) return encoded;
        k.append(key);
        v.append(encoded.value);
      }
      object.insert(QStringLiteral("p"), QJsonObject{{"k", k}, {"v", v}});
      object.insert(QStringLiteral("o"), 0);
      return {std::nullopt, object};
    }
    default:
      return {SupportAPIError::of(kTryAgain, QStringLiteral("Couldn't encode the request")), {}};
  }
}

SupportServerFunctions::Result<QJsonValue> SupportServerFunctions::decodeNode(const QJsonValue& value,
                                                                              const QHash<int, QJsonValue>& references) {
  if (!value.isObject()) return {std::nullopt, value};
  const QJsonObject node = value.toObject();
  const QJsonValue kind = node.value(QStringLiteral("t"));
  if (!kind.isDouble() || kind.toDouble() != double(kind.toInt())) return unreadableNode();
  const QJsonValue s = node.value(QStringLiteral("s"));
  switch (kind.toInt()) {
    case 0:
    case 5: return {std::nullopt, s};
    case 1:
    case 3: return {std::nullopt, unescape(s.isString() ? s.toString() : QString())};
    case 2:
      if (s.isDouble() && s.toDouble() == 2) return {std::nullopt, true};
      if (s.isDouble() && s.toDouble() == 3) return {std::nullopt, false};
      return {std::nullopt, QJsonValue(QJsonValue::Null)};
    case 4: return {std::nullopt, references.value(nodeIdentity(node), QJsonValue(QJsonValue::Null))};
    case 9: {
      QHash<int, QJsonValue> extended = references;
      extended.insert(nodeIdentity(node), QJsonArray());
      QJsonArray items;
      for (const QJsonValue& item : node.value(QStringLiteral("a")).toArray()) {
        Result<QJsonValue> decoded = decodeNode(item, extended);
        if (decoded.error) return decoded;
        items.append(decoded.value);
      }
      return {std::nullopt, items};
    }
    case 10:
    case 11: {
      QHash<int, QJsonValue> extended = references;
      extended.insert(nodeIdentity(node), QJsonObject());
      const QJsonObject properties = node.value(QStringLiteral("p")).toObject();
      const QJsonArray keys = properties.value(QStringLiteral("k")).toArray();
      const QJsonArray values = properties.value(QStringLiteral("v")).toArray();
      QJsonObject object;
      for (qsizetype i = 0; i < std::min(keys.size(), values.size()); ++i) {
        const QString key = keys.at(i).isString() ? unescape(keys.at(i).toString()) : QString();
        if (key.isEmpty()) continue;
        Result<QJsonValue> decoded = decodeNode(values.at(i), extended);
        if (decoded.error) return decoded;
        object.insert(key, decoded.value);
      }
      return {std::nullopt, object};
    }
    case 25: {
      const QString tag = unescape(node.value(QStringLiteral("c")).toString());
      Result<QJsonValue> payload = decodePluginValue(s, references);
      if (payload.error) return payload;
      if (tag.contains(QLatin1String("Error")) && payload.value.isObject()) {
        const QJsonValue message = payload.value.toObject().value(QStringLiteral("message"));
        if (message.isString() && !message.toString().isEmpty())
          return {std::nullopt, QJsonObject{{"error", message.toString()}}};
      }
      return payload;
    }
    default: return unreadableNode();
  }
}

SupportServerFunctions::Result<QJsonValue> SupportServerFunctions::decodeReply(const QByteArray& body) {
  QJsonParseError parseError;
  // Wrapped so that a top-level scalar parses too.
  const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
    return unreadableNode();
  const QJsonValue value = document.array().first();
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("f")) && object.contains(QStringLiteral("t")))
      return decodeNode(object.value(QStringLiteral("t")), {});
    if (object.value(QStringLiteral("t")).isDouble()) return decodeNode(object, {});
  }
  return {std::nullopt, value};
}

SupportServerFunctions::Result<QJsonValue> SupportServerFunctions::handleReply(int status, const QByteArray& contentType,
                                                                               bool serializedHeader,
                                                                               const QByteArray& body) {
  const bool success = status >= 200 && status <= 299;
  const bool decodable = !body.isEmpty() && (serializedHeader || contentType.contains("json"));
  if (!decodable) {
    if (success) return {std::nullopt, QJsonObject()};
    return serverFailure(kTryAgain, kLoadStep, status);
  }
  Result<QJsonValue> decoded = decodeReply(body);
  if (decoded.error) return serverFailure(kTryAgain, QStringLiteral("Couldn't read the account reply"), status);
  const QJsonValue value = decoded.value;
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("result")) || object.contains(QStringLiteral("error"))) {
      const QJsonValue error = object.value(QStringLiteral("error"));
      if (error.isString() && !error.toString().isEmpty()) return serverFailure(error.toString(), kLoadStep, status);
      if (error.isObject()) {
        const QJsonObject e = error.toObject();
        QString message = kTryAgain;
        if (e.value(QStringLiteral("message")).isString()) message = e.value(QStringLiteral("message")).toString();
        else if (e.value(QStringLiteral("error")).isString()) message = e.value(QStringLiteral("error")).toString();
        return serverFailure(message, kLoadStep, status);
      }
      if (object.contains(QStringLiteral("result"))) return {std::nullopt, object.value(QStringLiteral("result"))};
      if (success) return {std::nullopt, QJsonObject()};
      return serverFailure(kTryAgain, kLoadStep, status);
    }
  }
  if (success) return {std::nullopt, value};
  return serverFailure(kTryAgain, kLoadStep, status);
}

void SupportServerFunctions::call(const QString& functionID, const QByteArray& method, const QVariant& payload,
                                  bool authorized, CallCompletion completion) {
  const QString origin = m_configuration.originText();
  const QUrl url(origin + QStringLiteral("/_serverFn/") + functionID);
  if (!url.isValid() || url.host().isEmpty() || functionID.isEmpty()) {
    completion(serverFailure(kTryAgain, QStringLiteral("Couldn't reach the account service")));
    return;
  }
  HttpsRequest request;
  request.url = url;
  request.method = method;
  request.timeoutMs = 60000;
  request.addHeader("x-tsr-serverFn", "true");
  request.addHeader("Accept", "application/x-tss-framed, application/x-ndjson, application/json");
  request.addHeader("Origin", origin.toUtf8());
  request.addHeader("Referer", (origin + QLatin1Char('/')).toUtf8());
  request.addHeader("User-Agent", m_userAgent().toUtf8());
  if (authorized) {
    const std::optional<QString> token = m_tokens.currentAccessToken();
    if (token && !token->isEmpty()) request.addHeader("Authorization", "Bearer " + token->toUtf8());
  }
  if (method == "POST" && payload.isValid()) {
    int nextID = 0;
    Result<QJsonObject> node = encodeNode(QVariantMap{{QStringLiteral("data"), payload}}, nextID);
    if (node.error) {
      completion({node.error, {}});
      return;
    }
    request.addHeader("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{"t", node.value}, {"f", 127}, {"m", QJsonArray()}}).toJson(QJsonDocument::Compact);
    request.hasBody = true;
  }
  m_client.send(request, [completion = std::move(completion)](const HttpsReply& reply) {
    if (reply.transportFailed) {
      completion({SupportAPIError::transportFailure(reply.errorString), {}});
      return;
    }
    completion(handleReply(reply.status, reply.header("content-type"), reply.hasHeader("x-tss-serialized"), reply.body));
  });
}

QList<SupportServerFunctions::AccountTicket> SupportServerFunctions::ticketsFrom(const QJsonValue& result) {
  QList<AccountTicket> tickets;
  const QJsonValue list = result.toObject().value(QStringLiteral("tickets"));
  if (!list.isArray()) return tickets;
  for (const QJsonValue& element : list.toArray()) {
    if (!element.isObject()) continue;
    const QJsonObject object = element.toObject();
    AccountTicket ticket;
    const QJsonValue number = object.value(QStringLiteral("ticketNumber"));
    if (number.isString()) ticket.ticketNumber = number.toString();
    const QJsonValue subject = object.value(QStringLiteral("subject"));
    ticket.subject = subject.isString() ? subject.toString() : QStringLiteral("Support request");
    const QJsonValue status = object.value(QStringLiteral("status"));
    ticket.status = status.isString() ? status.toString() : QStringLiteral("open");
    const QJsonValue created = object.value(QStringLiteral("createdAt"));
    if (created.isString()) ticket.createdAt = created.toString();
    else if (created.isDouble()) {
      const double n = created.toDouble();
      ticket.createdAt = n == double(qint64(n)) ? QString::number(qint64(n)) : QString::number(n, 'g', 17);
    }
    tickets.append(ticket);
  }
  return tickets;
}

void SupportServerFunctions::accountTickets(TicketsCompletion completion) {
  call(m_configuration.ticketListFunctionID(), "GET", QVariant(), true,
       [completion = std::move(completion)](const Result<QJsonValue>& result) {
         if (result.error) {
           completion({result.error, {}});
           return;
         }
         completion({std::nullopt, ticketsFrom(result.value)});
       });
}
