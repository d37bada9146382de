#include "tools/speech/toolkit_screen_reader_presenter.h"

#include "platform/desktop/x11_primary_selection.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/speech/engine/speech_engine.h"
#include "settings/store/app_settings.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace screen_reader_presenter_detail {

ToolkitScreenReaderPresenter*& sharedPresenter() {
  static ToolkitScreenReaderPresenter* presenter = nullptr;
  return presenter;
}

// The help page ships inside the application; it is written out to be opened in the browser.
QUrl speechVoicesHelpPage(QString* problem) {
  QFile resource(QStringLiteral(":/quillora/help/speech-voices.html"));
  if (!resource.open(QIODevice::ReadOnly)) {
    *problem = QStringLiteral("The voices help page is missing from this copy of Quillora.");
    return {};
  }
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/speech-voices.html");
  QString error;
  if (!AtomicFile::write(path, resource.readAll(), &error)) {
    *problem = QStringLiteral("The voices help page could not be opened: it could not be written to %1 (%2).")
                   .arg(QDir::toNativeSeparators(folder), error);
    return {};
  }
  return QUrl::fromLocalFile(path);
}

}  // namespace screen_reader_presenter_detail

using namespace screen_reader_presenter_detail;

ToolkitScreenReaderPresenter::Desktop ToolkitScreenReaderPresenter::Desktop::standard() {
  Desktop desktop;
  desktop.beep = [] { X11Bell::ring(); };
  desktop.readSelection = [](std::function<void(std::optional<QString>)> done) {
    // Its own connection off the interface thread, bounded by a second.
    (void)QtConcurrent::run([done = std::move(done)] {
      std::optional<QString> text = X11PrimarySelection::read(1000);
      Scheduler::main().async([done, text] { done(text); });
    });
  };
  desktop.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return desktop;
}

ToolkitScreenReaderPresenter::ToolkitScreenReaderPresenter(ToolkitHostedMediaLifecycle& lifecycle,
                                                           AppSettings& settings, SpeechEngine& synthesizer,
                                                           const ScreenReaderVoiceSource& voices, Desktop desktop,
                                                           QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_synthesizer(synthesizer),
      m_voiceSource(voices),
      m_desktop(std::move(desktop)),
      m_draftText(sampleText()) {
  // The lifecycle keeps its handlers for the life of the process: it holds the presenter weakly.
  QPointer<ToolkitScreenReaderPresenter> weak(this);
  lifecycle.addStopHandler([weak] {
    if (!weak) return;
    QMetaObject::invokeMethod(
        weak.data(),
        [weak] {
          if (weak) weak->stop();
        },
        Qt::QueuedConnection);
  });
  connect(&m_synthesizer, &SpeechEngine::finishedSpeaking, this,
          [this](quint64 utterance, bool) { synthesizerFinished(utterance); });
  refreshVoices();
  // Voices installed while the application was in the background show up when it comes back.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) refreshVoices();
    });
}

ToolkitScreenReaderPresenter& ToolkitScreenReaderPresenter::shared() {
  ToolkitScreenReaderPresenter*& presenter = sharedPresenter();
  if (!presenter)
    presenter = new ToolkitScreenReaderPresenter(ToolkitHostedMediaLifecycle::shared(), AppSettings::shared(),
                                                 SpeechEngines::shared(), ScreenReaderVoiceSource::installed(),
                                                 Desktop::standard());
  return *presenter;
}

bool ToolkitScreenReaderPresenter::hasShared() { return sharedPresenter() != nullptr; }

QString ToolkitScreenReaderPresenter::sampleText() {
  return QStringLiteral(
      "Quillora reads any text aloud, right where you're working. Highlight a paragraph, hit your shortcut, and let it "
      "speak \u2014 clean, clear, and out of your way.");
}

int ToolkitScreenReaderPresenter::speakingRate(std::optional<int> naturalRate, double multiplier) {
  const float m = float(multiplier);
  float rate = 200.0f * m;
  if (naturalRate) rate = float(std::max(*naturalRate, 80)) * m;
  return int(std::lround(std::clamp(rate, 60.0f, 550.0f)));
}

void ToolkitScreenReaderPresenter::setDraftText(const QString& text) {
  if (text == m_draftText) return;
  m_draftText = text;
  emit draftTextChanged(text);
}

void ToolkitScreenReaderPresenter::refreshVoices() {
  const QList<ScreenReaderVoiceOption> voices = ScreenReaderVoiceOption::availableVoices(m_voiceSource);
  if (voices != m_voices) {
    m_voices = voices;
    emit availableVoicesChanged();
  }
  const QString stored = m_settings.screenReaderVoiceIdentifier();
  const bool listed = std::any_of(m_voices.begin(), m_voices.end(),
                                  [&stored](const ScreenReaderVoiceOption& option) { return option.id == stored; });
  if (!listed)
    if (const std::optional<QString> fallback = ScreenReaderVoiceOption::defaultVoiceID(m_voices, m_voiceSource))
      m_settings.setScreenReaderVoiceIdentifier(*fallback);
  applyVoiceSettings();
}

std::optional<QString> ToolkitScreenReaderPresenter::resolvedVoiceIdentifier(const QString& identifier) const {
  // Asked afresh: a voice may have gone since the list was made.
  QStringList installed;
  for (const SpeechVoice& voice : m_voiceSource.voices()) installed << voice.identifier;
  if (installed.contains(identifier)) return identifier;
  if (!m_voices.isEmpty() && installed.contains(m_voices.first().id)) return m_voices.first().id;
  return std::nullopt;
}

void ToolkitScreenReaderPresenter::applyVoiceSettings() {
  const std::optional<QString> voice = resolvedVoiceIdentifier(m_settings.screenReaderVoiceIdentifier());
  if (!voice) return;
  m_synthesizer.setVoice(*voice);
  m_synthesizer.setRate(speakingRate(m_voiceSource.naturalRate(*voice), m_settings.screenReaderRateMultiplier()));
}

void ToolkitScreenReaderPresenter::speak(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    m_desktop.beep();
    return;
  }
  m_synthesizer.stopSpeaking();
  m_utterance = 0;
  setSpeaking(false);
  applyVoiceSettings();
  m_utterance = m_synthesizer.startSpeaking(trimmed);
  setSpeaking(m_utterance != 0);
  if (!m_speaking) m_desktop.beep();
}

void ToolkitScreenReaderPresenter::speakSelection() {
  // X11 asks no permission to read a selection.
  QPointer<ToolkitScreenReaderPresenter> weak(this);
  m_desktop.readSelection([weak](std::optional<QString> text) {
    if (!weak) return;
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) weak->m_desktop.beep();
    else weak->speak(trimmed);
  });
}

void ToolkitScreenReaderPresenter::stop() {
  m_synthesizer.stopSpeaking();
  m_utterance = 0;
  setSpeaking(false);
}

void ToolkitScreenReaderPresenter::openSpokenContentSettings() {
  QString problem;
  const QUrl page = speechVoicesHelpPage(&problem);
  if (!page.isEmpty() && !m_desktop.openUrl(page))
    problem = QStringLiteral("No web browser could open the voices help page. It is at %1.")
                  .arg(QDir::toNativeSeparators(page.toLocalFile()));
  if (!problem.isEmpty()) qlog(QStringLiteral("⚠️ Text to Speech: ") + problem);
  if (problem == m_moreVoicesProblem) return;
  m_moreVoicesProblem = problem;
  emit moreVoicesProblemChanged(problem);
}

void ToolkitScreenReaderPresenter::setSpeaking(bool speaking) {
  if (speaking == m_speaking) return;
  m_speaking = speaking;
  emit isSpeakingChanged(speaking);
}

void ToolkitScreenReaderPresenter::synthesizerFinished(quint64 utterance) {
  // A replaced utterance finishes after its successor started: it must not end the new one.
  if (utterance != m_utterance) return;
  m_utterance = 0;
  setSpeaking(false);
}
