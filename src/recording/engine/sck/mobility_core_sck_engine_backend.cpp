#include "recording/engine/sck/mobility_core_sck_engine_backend.h"

MobilityCoreSCKEngineBackend::MobilityCoreSCKEngineBackend(MobilityCoreSCKEngine::Hooks hooks,
                                                           EnvironmentSource environment)
    : m_engine(MobilityCoreSCKEngine::make(std::move(hooks))), m_environment(std::move(environment)) {
  if (!m_environment) m_environment = [] { return SCKStartEnvironment::current(); };
}

void MobilityCoreSCKEngineBackend::installFactory() {
  CaptureEngineFactories::install(CaptureEngineBackend::Kind::sck,
                                  [] { return std::make_unique<MobilityCoreSCKEngineBackend>(); });
}

void MobilityCoreSCKEngineBackend::start(const MobilityCoreCaptureMode& mode, StartCompletion completion) {
  m_engine->start(mode, m_environment(), std::move(completion));
}
