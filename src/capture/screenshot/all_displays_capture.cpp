#include "capture/screenshot/all_displays_capture.h"

#include "capture/screenshot/screenshot_flow_support.h"
#include "capture/screenshot/screenshot_manager.h"
#include "history/log_manager.h"
#include "platform/foundation/log.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>

AllDisplaysCapture::AllDisplaysCapture(ScreenshotManager& screenshots, DisplayCaptureEngine& engine,
                                       Environment environment, QObject* parent)
    : QObject(parent), m_screenshots(screenshots), m_engine(engine), m_env(std::move(environment)) {}

void AllDisplaysCapture::notifyInformation(const QString& title, const QString& body) {
  if (m_env.showInformationNotes()) m_screenshots.environment().showNotification(title, body);
}

void AllDisplaysCapture::captureAllDisplaysFromMenu() {
  if (m_screenshots.isScreenshotBlocked()) {
    m_screenshots.environment().showNotification(QStringLiteral("Screenshot Blocked"),
                                                 QStringLiteral("Screenshots are disabled while recording is active"));
    return;
  }
  qlog(QStringLiteral("🖥️ MENU: Capture All Displays selected from menu bar"));
  qlog(QStringLiteral("🎯 MENU: Starting direct capture implementation"));
  m_env.refreshDisplays();
  QList<DisplayInfo> displays = m_env.orderedDisplays();
  qlog(QStringLiteral("📊 MENU: Found %1 displays to capture").arg(displays.size()));
  if (!displays.isEmpty()) {
    qlog(QStringLiteral("🚀 MENU: Starting capture with original displays"));
    start(displays, QStringLiteral("MENU"));
    return;
  }
  qlog(QStringLiteral("⚠️ MENU: No displays found, refreshing display layout..."));
  m_env.refreshDisplays();
  displays = m_env.orderedDisplays();
  qlog(QStringLiteral("📊 MENU: After refresh, found %1 displays").arg(displays.size()));
  if (displays.isEmpty()) {
    qlog(QStringLiteral("❌ MENU: Still no displays found after refresh"));
    notifyInformation(QStringLiteral("Capture Failed"), QStringLiteral("No displays detected. Please try again."));
    return;
  }
  qlog(QStringLiteral("🚀 MENU: Starting capture with refreshed displays"));
  start(displays, QStringLiteral("MENU"));
}

void AllDisplaysCapture::captureAllDisplaysFromHotkey() {
  if (m_screenshots.isScreenshotBlocked()) {
    qlog(QStringLiteral("🚫 Hotkey screenshot blocked: Recording is active"));
    m_screenshots.environment().showNotification(QStringLiteral("Screenshot Blocked"),
                                                 QStringLiteral("Screenshots are disabled while recording is active"));
    return;
  }
  qlog(QStringLiteral("🎯 HOTKEY TRIGGERED: Capture All Displays hotkey activated - IMMEDIATE"));
  m_env.refreshDisplays();
  const QList<DisplayInfo> displays = m_env.orderedDisplays();
  qlog(QStringLiteral("📊 HOTKEY: Found %1 displays to capture").arg(displays.size()));
  if (displays.isEmpty()) {
    qlog(QStringLiteral("❌ HOTKEY: No displays found"));
    notifyInformation(QStringLiteral("Capture Failed"), QStringLiteral("No displays detected. Please try again."));
    return;
  }
  qlog(QStringLiteral("🚀 HOTKEY: Starting immediate capture with %1 displays").arg(displays.size()));
  start(displays, QStringLiteral("HOTKEY"));
}

void AllDisplaysCapture::captureDisplaysFromHotkey(const QList<quint32>& displayIDs) {
  const QList<DisplayInfo> known = m_env.orderedDisplays();
  QList<DisplayInfo> displays;
  for (quint32 id : displayIDs) {
    auto it = std::find_if(known.begin(), known.end(), [id](const DisplayInfo& d) { return d.displayID == id; });
    if (it != known.end()) {
      displays.append(*it);
    } else {
      DisplayInfo unknown;
      unknown.displayID = id;
      displays.append(unknown);
    }
  }
  start(displays, QStringLiteral("HOTKEY"));
}

void AllDisplaysCapture::start(const QList<DisplayInfo>& displays, const QString& door) {
  // A save still writing the previous set is refused like a running capture: the two sets would
  // otherwise race for the same names and the same report.
  if (m_engine.isCapturing() || m_engine.isSaving()) {
    handleAllDisplaysCaptureResult({{}, {}, DisplayCaptureError::alreadyCapturing()}, displays, door, {});
    return;
  }
  m_engine.beginCapture();
  QPointer<AllDisplaysCapture> self(this);
  const ScreenshotManager::StillInProgress inProgress = m_screenshots.beginStill();
  m_engine.captureDisplaysConcurrently(displays, [self, displays, door, inProgress](const DisplayCaptureResult& result) {
    if (self) self->handleAllDisplaysCaptureResult(result, displays, door, inProgress);
  });
}

void AllDisplaysCapture::handleAllDisplaysCaptureResult(const DisplayCaptureResult& result,
                                                        const QList<DisplayInfo>& displays, const QString& door,
                                                        const ScreenshotManager::StillInProgress& inProgress) {
  qlog(QStringLiteral("📥 ") + door + QStringLiteral(": DisplayCaptureEngine callback received"));
  if (result.error) {
    qlog(QStringLiteral("❌ ") + door + QStringLiteral(": Capture failed: ") + result.error->description());
    // The displays that were captured are still saved; the failure is reported with them.
    if (result.images.isEmpty() && result.withdrawn) {
      m_screenshots.stillStopped(result.error->description(), result.whileAsking);
      return;
    }
    if (result.images.isEmpty()) {
      notifyInformation(QStringLiteral("Multi-Display Capture Failed"),
                        QStringLiteral("Failed to capture displays: ") + result.error->description());
      return;
    }
  }
  qlog(QStringLiteral("✅ ") + door + QStringLiteral(": Capture successful, got %1 images").arg(result.images.size()));
  saveAllDisplaysCapture(result, displays, door, inProgress);
}

void AllDisplaysCapture::saveAllDisplaysCapture(const DisplayCaptureResult& result, const QList<DisplayInfo>& displays,
                                                const QString& door, const ScreenshotManager::StillInProgress& inProgress) {
  const QString folder = m_engine.outputDirectory();
  qlog(QStringLiteral("💾 ") + door + QStringLiteral(": Saving captures to: ") + folder);
  const ImageFormat format = m_env.currentFormat();
  QPointer<AllDisplaysCapture> self(this);
  const QList<DisplayInfo> failedCaptures = result.failedDisplays;
  m_engine.saveImages(result.images, folder, format, 1.0,
                      [self, failedCaptures, displays, door, inProgress](const MultiDisplayImageSaveOutcome& outcome) {
    if (!self) return;
    for (const auto& saved : outcome.savedURLs) self->m_screenshots.ensureMaxQuality(saved.second);
    self->reportAllDisplaysSave(outcome, failedCaptures, displays, door);
  });
}

void AllDisplaysCapture::reportAllDisplaysSave(const MultiDisplayImageSaveOutcome& outcome,
                                               const QList<DisplayInfo>& failedCaptures,
                                               const QList<DisplayInfo>& displays, const QString& door) {
  auto numberOf = [&displays](const DisplayInfo& display) {
    for (int i = 0; i < displays.size(); ++i)
      if (displays[i].displayID == display.displayID) return i + 1;
    return 0;
  };
  const int saved = int(outcome.savedURLs.size());
  const bool partial = outcome.hasMissingFilesOnDisk || !failedCaptures.isEmpty();
  if (saved == 0) {
    qlog(QStringLiteral("❌ ") + door + QStringLiteral(": Multi-display save incomplete or file missing on disk"));
    notifyInformation(QStringLiteral("Screenshot Not Saved"), ScreenshotFlow::writeFailedBody(outcome.errorNumber));
    return;
  }
  if (partial) qlog(QStringLiteral("❌ ") + door + QStringLiteral(": Multi-display save incomplete or file missing on disk"));
  else qlog(QStringLiteral("✅ ") + door + QStringLiteral(": Save successful, saved %1 files").arg(saved));

  QStringList lines;
  QStringList paths;
  for (const auto& [display, path] : outcome.savedURLs) {
    lines.append(QStringLiteral("📁 ") + door + QStringLiteral(": Saved Display %1 (").arg(numberOf(display)) +
                 display.intelligentName + QStringLiteral(") to ") + QFileInfo(path).fileName());
    paths.append(path);
  }
  qlog(QStringLiteral("📝 ") + door + QStringLiteral(": ") + lines.join(QLatin1Char('\n')));
  m_screenshots.environment().revealSavedFiles(paths);

  const QString folderName = QFileInfo(m_engine.outputDirectory()).fileName();
  if (partial) {
    // The displays that were saved are kept and recorded; the user learns which ones are missing.
    QStringList failed;
    QList<DisplayInfo> missing = failedCaptures + outcome.missingDisplays;
    for (const DisplayInfo& d : missing) failed.append(QString::number(numberOf(d)));
    std::sort(failed.begin(), failed.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    notifyInformation(QStringLiteral("Multi-Display Capture Partially Saved"),
                      QStringLiteral("Saved %1 of %2 displays to %3. Failed displays: %4.")
                          .arg(saved)
                          .arg(saved + missing.size())
                          .arg(folderName, failed.join(QStringLiteral(", "))));
  } else {
    QString body;
    if (saved == 1) body = QStringLiteral("Saved Display 1 to ") + folderName;
    else if (saved == 2) body = QStringLiteral("Saved Display 1 and Display 2 to ") + folderName;
    else body = QStringLiteral("Saved %1 displays to %2").arg(saved).arg(folderName);
    notifyInformation(QStringLiteral("Multi-Display Capture Complete"), body);
  }
  if (LogManager* history = m_screenshots.environment().history)
    for (const QString& path : paths) history->addEvent(path, LogManager::EventType::screenshot);
}
