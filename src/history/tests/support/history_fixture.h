#pragma once

#include "history/capture_history_access.h"
#include "history/log_manager.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <memory>

// A capture history over real files in a temporary home: captures go to "Captures", the history
// file to the data folder. Probe safety is a double: a folder listed in `privateFolders` (and
// everything below it) may not be probed.
struct HistoryFixture {
  TestEnvironment::IsolatedHome home;
  QString captures = home.filePath("Captures");
  QString store = home.filePath(".local/share/QuilloraLogs/activity.json");
  std::shared_ptr<QSet<QString>> privateFolders = std::make_shared<QSet<QString>>();

  HistoryFixture() { QDir().mkpath(captures); }

  CaptureHistoryAccess access() const {
    CaptureHistoryAccess a;
    auto folders = privateFolders;
    const auto isPrivate = [folders](const QString& path) {
      const QString clean = QDir::cleanPath(path);
      for (const QString& folder : *folders)
        if (clean == folder || clean.startsWith(folder + '/')) return true;
      return false;
    };
    a.isProbeSafePath = [isPrivate](const QString& path) { return !isPrivate(path); };
    a.isProtectedPath = isPrivate;
    a.isOutputDirectoryScopeActive = [] { return false; };
    const QString output = captures;
    a.outputDirectory = [output] { return output; };
    return a;
  }

  QString write(const QString& name, const QByteArray& bytes = "capture", const QString& folder = {}) const {
    const QString path = QDir(folder.isEmpty() ? captures : folder).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
  }

  // Asks the store for a reconciliation and waits until its result is applied.
  static bool reconcileOnce(HistoryFileStore& store) {
    int changes = 0;
    const auto connection = QObject::connect(&store, &HistoryFileStore::isReconcilingChanged, [&changes] { ++changes; });
    store.requestReconcile(true);
    const bool done = QTest::qWaitFor([&] { return changes >= 2 && !store.isReconciling(); }, 5000);
    QObject::disconnect(connection);
    return done;
  }

  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};
