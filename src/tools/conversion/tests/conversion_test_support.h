#pragma once

#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history/tests/fixtures/web_capture_history_store_double.h"
#include "platform/foundation/scheduler.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <memory>

// A capture history in a temporary home, with a save location of its own and a web-capture
// history double, for the conversion tests.
struct ConversionFixture {
  HistoryFixture history;
  QString saveLocation = history.home.filePath("Save");
  std::unique_ptr<LogManager> log = std::make_unique<LogManager>(history.store, history.access(), Scheduler::main());
  WebCaptureHistoryStoreDouble web;

  ConversionFixture() { QDir().mkpath(saveLocation); }

  // A real PNG screenshot in the captures folder, listed in the history.
  QString addShot(const QString& name, QSize size = QSize(64, 48), const QString& folder = {}) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 120, 200));
    painter.fillRect(QRect(4, 4, size.width() / 2, size.height() / 2), QColor(240, 200, 20));
    painter.end();
    const QString dir = folder.isEmpty() ? history.captures : folder;
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    image.save(path, "PNG");
    log->addEvent(path, HistoryRecordType::screenshot);
    return path;
  }

  QString converted(const QString& name) const {
    return QDir(saveLocation).filePath(QStringLiteral("Quillora Converted/") + name);
  }
};

// Runs a tool of the system and gives its exit code (-1 when it did not finish).
inline int runSystemTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(2000);
    return -1;
  }
  if (output) *output = process.readAll();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
