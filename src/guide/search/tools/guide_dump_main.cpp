// guide-dump: the feature catalogue for a settings tree, as JSON on standard output; with
// --search, the feature search's answers to the queries instead, one response each, in order.
//
//   guide-dump [--parked] [--without-capability RAW]... [--search QUERY]... [SETTINGS.json]
//
// SETTINGS.json is one JSON object of user-defaults keys and values, loaded as the settings
// store loads them; "CustomHotkeys" holds the hot-key table as stored (an object). Without a
// file every setting and shortcut has its factory value. --parked says a settings card is
// parked; --without-capability leaves a toolkit host capability out ("magnifier_host_ui").
#include "guide/catalog/feature_catalog_json.h"
#include "guide/catalog/quillora_feature_catalog.h"
#include "guide/search/feature_search_json.h"
#include "guide/search/feature_search_service.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

int failDump(const QString& message) {
  std::fprintf(stderr, "guide-dump: %s\n", qPrintable(message));
  return 2;
}

QVariant storedValue(const QString& key, const QJsonValue& value) {
  if (key == QLatin1String("CustomHotkeys") && value.isObject())
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isDouble()) {
    const double number = value.toDouble();
    if (std::floor(number) == number && std::abs(number) < 1e15) return qlonglong(number);
    return number;
  }
  return value.toVariant();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  bool parked = false;
  QSet<ToolkitHostCapability> withheld;
  QString path;
  QStringList queries;
  while (!args.isEmpty()) {
    const QString arg = args.takeFirst();
    if (arg == QLatin1String("--parked")) {
      parked = true;
    } else if (arg == QLatin1String("--without-capability")) {
      if (args.isEmpty()) return failDump(QStringLiteral("--without-capability needs a value"));
      const auto capability = ToolkitHostCapabilities::fromRawValue(args.takeFirst());
      if (!capability) return failDump(QStringLiteral("unknown capability"));
      withheld.insert(*capability);
    } else if (arg == QLatin1String("--search")) {
      if (args.isEmpty()) return failDump(QStringLiteral("--search needs a query"));
      queries << args.takeFirst();
    } else if (path.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
      path = arg;
    } else {
      return failDump(QStringLiteral("unexpected argument ") + arg);
    }
  }

  QJsonObject tree;
  if (!path.isEmpty()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failDump(QStringLiteral("cannot read ") + path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
      return failDump(QStringLiteral("%1 is not a JSON object").arg(path));
    tree = document.object();
  }

  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
    const QVariant value = storedValue(it.key(), it.value());
    if (!defaults->set(it.key(), value)) std::fprintf(stderr, "guide-dump: %s left out\n", qPrintable(it.key()));
  }
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  RecordingManager recording(center);
  HotkeyManager hotkeys(*defaults, center, Scheduler::main(), nullptr, recording);

  FeatureCatalogEnvironment environment = FeatureCatalogEnvironment::forHotkeys(hotkeys);
  environment.hasParkedCards = [parked] { return parked; };
  environment.isSupported = [withheld](ToolkitHostCapability c) {
    return !withheld.contains(c) && ToolkitHostCapabilities::isSupported(c);
  };
  QJsonArray json;
  if (!queries.isEmpty()) {
    const FeatureSearchService service(
        std::make_shared<FeatureSearchIndexBuilder>([environment] { return environment; }));
    for (const QString& query : queries) json.append(featureSearchResponseJson(service.search(query, settings)));
  } else {
    json = featureCatalogJson(QuilloraFeatureCatalog::sections(settings, environment));
  }
  const QByteArray out = QJsonDocument(json).toJson(QJsonDocument::Indented);
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  return 0;
}
