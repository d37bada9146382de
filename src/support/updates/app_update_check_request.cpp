// The check request and the reading of its reply.

#include "support/updates/app_update_checker.h"

#include "platform/net/https_client.h"
#include "support/backend/support_service_configuration.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <cmath>

namespace {

bool isVersionTokenChar(char32_t c) {
  return QChar::isLetterOrNumber(c) || c == U'.' || c == U'-';
}

// 1 to 40 characters, each a letter, a number, "." or "-".
bool isVersionToken(const QString& text) {
  const QList<uint> chars = text.toUcs4();
  if (chars.isEmpty() || chars.size() > 40) return false;
  for (uint c : chars)
    if (!isVersionTokenChar(char32_t(c))) return false;
  return true;
}

bool isAllNumbers(const QString& text) {
  const QList<uint> chars = text.toUcs4();
  if (chars.isEmpty()) return false;
  for (uint c : chars)
    if (!QChar::isNumber(char32_t(c))) return false;
  return true;
}

bool isDottedNumber(const QString& text) {
  if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.'))) return false;
  for (uint c : text.toUcs4())
    if (c != '.' && !QChar::isNumber(char32_t(c))) return false;
  return true;
}

QString trimmedText(const QJsonValue& value) { return value.isString() ? value.toString().trimmed() : QString(); }

}  // namespace

QString AppUpdateChecker::normalizedVersion(const QString& version) {
  const QString trimmed = version.trimmed();
  if (isVersionToken(trimmed)) return trimmed;

  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  const QStringList pieces = trimmed.split(whiteSpace, Qt::SkipEmptyParts);
  if (pieces.size() == 3 && pieces[1].compare(QLatin1String("beta"), Qt::CaseInsensitive) == 0 &&
      isDottedNumber(pieces[0]) && isAllNumbers(pieces[2]))
    return pieces[0] + QStringLiteral("-beta.") + pieces[2];

  QString slug;
  for (uint c : trimmed.toLower().toUcs4()) {
    if (c == ' ') c = '-';
    if (isVersionTokenChar(char32_t(c))) slug.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
  }
  return isVersionToken(slug) ? slug : QStringLiteral("0");
}

AppUpdateCheckOutcome AppUpdateChecker::parseReply(int status, const QByteArray& body) {
  using Failure = AppUpdateCheckFailure::Kind;
  if (status == 401 || status == 403) return AppUpdateCheckOutcome::failedWith(Failure::notAuthorized);
  if (status < 200 || status > 299) return AppUpdateCheckOutcome::failedWith(Failure::unexpectedStatus, status);

  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return AppUpdateCheckOutcome::failedWith(Failure::unreadableResponse);
  const QJsonObject reply = document.object();
  const QJsonValue state = reply.value(QStringLiteral("status"));
  if (!state.isString()) return AppUpdateCheckOutcome::failedWith(Failure::unreadableResponse);

  const QString text = state.toString();
  if (text == QLatin1String("up_to_date")) return AppUpdateCheckOutcome{AppUpdateCheckOutcome::Kind::upToDate};
  if (text == QLatin1String("paused")) return AppUpdateCheckOutcome{AppUpdateCheckOutcome::Kind::paused};
  if (text != QLatin1String("update_available")) return AppUpdateCheckOutcome::failedWith(Failure::unrecognizedStatus);

  // The archive is offered only over https and with the digest it must have: nothing else
  // would let the download show that it got what the service meant.
  const QJsonValue link = reply.value(QStringLiteral("download_url"));
  const QUrl url = link.isString() ? QUrl(link.toString(), QUrl::StrictMode) : QUrl();
  static const QRegularExpression sha256Hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  const QJsonValue digest = reply.value(QStringLiteral("sha256"));
  if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty() ||
      !digest.isString() || !sha256Hex.match(digest.toString()).hasMatch())
    return AppUpdateCheckOutcome::failedWith(Failure::invalidDownloadLink);

  QString title = trimmedText(reply.value(QStringLiteral("title")));
  const QString version = trimmedText(reply.value(QStringLiteral("version")));
  if (title.isEmpty()) title = version.isEmpty() ? QStringLiteral("An update is available.") : version;

  AppUpdateCheckOutcome outcome{AppUpdateCheckOutcome::Kind::updateAvailable};
  outcome.downloadURL = url;
  outcome.title = title;
  outcome.offeredVersion = version.isEmpty() ? title : version;
  outcome.sha256 = digest.toString().toLower();
  // The archive's size in bytes, when the feed gives one: the download stops soon after it.
  const QJsonValue size = reply.value(QStringLiteral("size"));
  if (size.isDouble() && size.toDouble() >= 1 && size.toDouble() <= 9.0e15 && size.toDouble() == std::floor(size.toDouble()))
    outcome.declaredBytes = qint64(size.toDouble());
  return outcome;
}

namespace {

struct ParsedVersion {
  QList<qulonglong> numbers;
  bool prerelease = false;
  QList<qulonglong> prereleaseNumbers;
};

// "1.2.3", "v1.2", "1.2-beta.3", "1.2 Beta 3", "2.0b4", "1.2-rc.1", and any of them with build
// metadata ("0.2.0+build.5"), which names a build and does not order versions. Only the usual
// pre-release words are read, and a lone "a" or "b" only as in "2.0b4", joined to the numbers on
// both sides: "1e3", "999.banana" or "999.a" is no version at all.
std::optional<ParsedVersion> parseVersion(const QString& text) {
  static const QRegularExpression form(
      QStringLiteral("^\\s*[vV]?(\\d+(?:\\.\\d+)*)(?:[-\\s.]*(alpha|beta|rc|pre|preview)[-\\s.]*(\\d+(?:\\.\\d+)*)?"
                     "|(a|b)(\\d+(?:\\.\\d+)*))?(?:\\+[0-9A-Za-z.-]+)?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  ParsedVersion version;
  for (const QString& piece : match.captured(1).split(QLatin1Char('.'))) {
    bool ok = false;
    version.numbers << piece.toULongLong(&ok);
    if (!ok) return std::nullopt;
  }
  version.prerelease = !match.captured(2).isEmpty() || !match.captured(4).isEmpty();
  const QString prereleaseNumbers = match.captured(2).isEmpty() ? match.captured(5) : match.captured(3);
  if (!prereleaseNumbers.isEmpty())
    for (const QString& piece : prereleaseNumbers.split(QLatin1Char('.'))) version.prereleaseNumbers << piece.toULongLong();
  return version;
}

int compareNumbers(const QList<qulonglong>& a, const QList<qulonglong>& b) {
  for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
    const qulonglong x = i < a.size() ? a[i] : 0;
    const qulonglong y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

std::optional<int> AppUpdateChecker::compareVersions(const QString& a, const QString& b) {
  const std::optional<ParsedVersion> first = parseVersion(a);
  const std::optional<ParsedVersion> second = parseVersion(b);
  if (!first || !second) return std::nullopt;
  if (const int numbers = compareNumbers(first->numbers, second->numbers)) return numbers;
  if (first->prerelease != second->prerelease) return first->prerelease ? -1 : 1;
  return compareNumbers(first->prereleaseNumbers, second->prereleaseNumbers);
}

AppUpdateCheckOutcome AppUpdateChecker::offeredOnlyIfNewer(const AppUpdateCheckOutcome& outcome,
                                                          const QString& runningVersion) {
  if (outcome.kind != AppUpdateCheckOutcome::Kind::updateAvailable) return outcome;
  // A version that cannot be ordered against ours is not offered: nothing shows it is newer.
  const std::optional<int> order = compareVersions(outcome.offeredVersion, runningVersion);
  if (!order || *order <= 0) return AppUpdateCheckOutcome{AppUpdateCheckOutcome::Kind::upToDate};
  return outcome;
}

AppUpdateCheckOutcome AppUpdateChecker::outcomeForTransportError(const HttpsReply& reply, const QString& host) {
  // A reply far larger than any the service sends is not one it sent.
  if (reply.tooLarge) return AppUpdateCheckOutcome::failedWith(AppUpdateCheckFailure::Kind::unreadableResponse);
  if (reply.timedOut) return AppUpdateCheckOutcome::failedWith(AppUpdateCheckFailure::Kind::timedOut);
  // Named as the download names it: whose certificate (a redirect's target may be another host)
  // and why.
  if (!reply.certificateProblem.isEmpty()) {
    AppUpdateCheckOutcome outcome = AppUpdateCheckOutcome::failedWith(AppUpdateCheckFailure::Kind::certificateNotVerified);
    outcome.failure.host = reply.certificateHost.isEmpty() ? host : reply.certificateHost;
    outcome.failure.certificateProblem = reply.certificateProblem;
    return outcome;
  }
  switch (QNetworkReply::NetworkError(reply.networkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return AppUpdateCheckOutcome{AppUpdateCheckOutcome::Kind::unreachable};
    default:
      break;
  }
  return AppUpdateCheckOutcome::failedWith(AppUpdateCheckFailure::Kind::requestFailed);
}

void AppUpdateChecker::performCheck(AppUpdateChannel channel, OutcomeCompletion completion) {
  const QString key = m_configuration.updateKey();
  if (key.isEmpty()) {
    deliverLater(std::move(completion), AppUpdateCheckOutcome::failedWith(AppUpdateCheckFailure::Kind::missingCredential));
    return;
  }
  const QUrl address = m_configuration.updateCheckURL();
  if (!address.isValid()) {
    deliverLater(std::move(completion), AppUpdateCheckOutcome::failedWith(AppUpdateCheckFailure::Kind::invalidAddress));
    return;
  }

  HttpsRequest request;
  request.url = address;
  request.method = "POST";
  request.timeoutMs = kRequestTimeoutMs;
  request.totalTimeoutMs = kRequestTimeoutMs;
  request.maxBodyBytes = kMaxReplyBytes;
  request.addHeader("Cache-Control", "no-store");
  request.addHeader("Content-Type", "application/json");
  request.addHeader("Accept", "application/json");
  request.addHeader("x-quillora-app", "app.quillora.linux");
  request.addHeader("x-quillora-update-key", key.toUtf8());
  QJsonObject body;
  const QString running = m_build.shortVersion;
  body.insert(QStringLiteral("version"), normalizedVersion(running));
  body.insert(QStringLiteral("build"), m_build.build.isEmpty() ? QStringLiteral("1") : m_build.build);
  body.insert(QStringLiteral("channel"), AppUpdateChannels::rawValue(channel));
  request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  request.hasBody = true;

  QPointer<AppUpdateChecker> self(this);
  m_session->send(request, [self, running, address, completion = std::move(completion)](const HttpsReply& reply) {
    // A checker going away cancels its requests: they end as failed requests.
    if (!self || self->m_shuttingDown) {
      completion(AppUpdateCheckOutcome::failedWith(AppUpdateCheckFailure::Kind::requestFailed));
      return;
    }
    completion(reply.transportFailed ? outcomeForTransportError(reply, address.host())
                                     : offeredOnlyIfNewer(parseReply(reply.status, reply.body), running));
  });
}

void AppUpdateChecker::deliverLater(OutcomeCompletion completion, AppUpdateCheckOutcome outcome) {
  // Not inside the caller: every outcome arrives the way a reply would.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [completion = std::move(completion), outcome = std::move(outcome)] { completion(outcome); },
      Qt::QueuedConnection);
}
