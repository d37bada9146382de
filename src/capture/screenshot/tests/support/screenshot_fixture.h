#pragma once

#include "capture/screenshot/screenshot_manager.h"
#include "history/log_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>

// Stands for the window picker and answers a pick the way the user would in a test.
class ScriptedPicker {
 public:
  using Done = ScreenshotEnvironment::WindowPickCompletion;
  ScreenshotEnvironment::WindowPicker hooks() {
    return {[this](bool shadow, int max, bool, Done done) {
              if (pending) dismiss();
              m_includeShadow = shadow;
              m_maxCount = max;
              pending = std::move(done);
            },
            [this] { return isSelectionActive(); }, [this] { dismiss(); }};
  }
  bool isSelectionActive() const { return bool(pending); }
  bool includeShadow() const { return m_includeShadow; }
  int maxCount() const { return m_maxCount; }
  void dismiss() { answer(std::nullopt); }
  void answer(std::optional<QList<quint32>> ids) {
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(std::move(ids));
  }
  Done pending;

 private:
  bool m_includeShadow = false;
  int m_maxCount = 0;
};

// A picture that compresses poorly, so its files are comfortably over 1024 bytes.
inline QImage noisyImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator generator(42);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, generator.generate() | 0xff000000u);
  return image;
}

// The screenshot service over the real encoders and a temporary home, with the user-facing and
// capture ends replaced by recorders.
struct ScreenshotFixture {
  TestEnvironment::IsolatedHome home;
  QString folder = home.filePath("Pictures/Shots");
  QString format = QStringLiteral("PNG");
  bool recording = false;
  bool allowDuringRecording = false;
  QStringList notifications;  // "title|body"
  QStringList blockedNotices;
  QStringList revealed;
  int windowCapturePreparations = 0;
  NotificationCenter center;
  LogManager history{home.filePath("history/activity.json")};
  ScriptedPicker windowPicker;
  ScriptedPicker* picker = &windowPicker;
  std::function<DisplayStill(quint32)> captureDisplay = [](quint32) { return DisplayStill{noisyImage(320, 200), {}}; };
  // Called on a worker thread.
  std::function<std::optional<QImage>(quint32, bool)> captureWindow = [](quint32, bool) {
    return std::optional<QImage>(noisyImage(120, 80));
  };
  std::unique_ptr<ScreenshotManager> service;

  ScreenshotFixture() {
    QDir().mkpath(folder);
    ScreenshotEnvironment env = ScreenshotEnvironment::standard();
    env.screenshotFormat = [this] { return format; };
    env.allowScreenshotsDuringRecording = [this] { return allowDuringRecording; };
    env.displayMode = [] { return QStringLiteral("multi"); };
    env.isRecording = [this] { return recording; };
    env.outputDirectory = [this] { return folder; };
    env.showNotification = [this](const QString& t, const QString& b) { notifications << t + "|" + b; };
    env.showBlockedNotice = [this](const QString& t, const QString& b) { blockedNotices << t + "|" + b; };
    env.requestNotificationPermission = nullptr;
    env.revealSavedFiles = [this](const QStringList& paths) { revealed << paths; };
    env.activateApplication = nullptr;
    env.mainDisplayID = [] { return std::optional<quint32>(7); };
    env.captureDisplay = [this](quint32 id) { return captureDisplay(id); };
    env.displayLabel = [](quint32) { return QStringLiteral("Left: Monitor"); };
    env.captureWindowImage = [this](quint32 id, bool shadow) { return captureWindow(id, shadow); };
    env.prepareWindowCapture = [this] { ++windowCapturePreparations; };
    env.windowPicker = windowPicker.hooks();
    env.history = &history;
    env.center = &center;
    service = std::make_unique<ScreenshotManager>(env);
  }

  QStringList files(const QString& pattern = QStringLiteral("*")) const {
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
  }
};
