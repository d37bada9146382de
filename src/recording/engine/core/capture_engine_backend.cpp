#include "recording/engine/core/capture_engine_backend.h"

#include <QMutex>
#include <QMutexLocker>
#include <array>

QString captureEngineKindName(CaptureEngineBackend::Kind kind) {
  switch (kind) {
    case CaptureEngineBackend::Kind::sck: return QStringLiteral("MobilityCore screen engine");
    case CaptureEngineBackend::Kind::appCore: return QStringLiteral("AppCore engine");
    case CaptureEngineBackend::Kind::webRecording: return QStringLiteral("Web Recording engine");
  }
  return QStringLiteral("capture engine");
}

namespace {
struct CaptureEngineFactoryTable {
  QMutex mutex;
  std::array<CaptureEngineFactories::Factory, 3> factories;
};

CaptureEngineFactoryTable& captureEngineFactoryTable() {
  static CaptureEngineFactoryTable table;
  return table;
}
}  // namespace

namespace CaptureEngineFactories {

void install(CaptureEngineBackend::Kind kind, Factory factory) {
  auto& table = captureEngineFactoryTable();
  QMutexLocker locker(&table.mutex);
  table.factories[size_t(kind)] = std::move(factory);
}

bool isInstalled(CaptureEngineBackend::Kind kind) {
  auto& table = captureEngineFactoryTable();
  QMutexLocker locker(&table.mutex);
  return bool(table.factories[size_t(kind)]);
}

std::unique_ptr<CaptureEngineBackend> make(CaptureEngineBackend::Kind kind) {
  Factory factory;
  {
    auto& table = captureEngineFactoryTable();
    QMutexLocker locker(&table.mutex);
    factory = table.factories[size_t(kind)];
  }
  return factory ? factory() : nullptr;
}

}  // namespace CaptureEngineFactories
