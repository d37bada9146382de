#include "recording/appcore/engine/mobility_core_app_core_engine_backend.h"

MobilityCoreAppCoreEngineBackend::MobilityCoreAppCoreEngineBackend(MobilityCoreAppCoreEngine::Hooks hooks,
                                                                   EnvironmentSource environment)
    : m_engine(MobilityCoreAppCoreEngine::make(std::move(hooks))), m_environment(std::move(environment)) {
  if (!m_environment) m_environment = [] { return SCKStartEnvironment::current(); };
}

void MobilityCoreAppCoreEngineBackend::start(const MobilityCoreCaptureMode& mode, StartCompletion completion) {
  m_engine->start(mode, m_environment(), std::move(completion));
}
