#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class AppSettings;
class AppUpdateChecker;
class PreferencesTransfer;
class QWidget;
class RecordingManager;
class SupportAccountModel;
class SupportAccountPresence;
class SupportAdminSession;
class SupportLiveChatModel;
class SupportServiceConfiguration;
enum class GuideWindowID;
enum class SupportWindowID;

// What the Support tab and its cards work with: the shared support objects and the doors they
// open (browser, guide and diagnostics windows, support windows, file panels, the factory reset).
// The application uses the standard one; tests put in their own objects and doors.
struct SupportCardsEnvironment {
  AppSettings* settings = nullptr;
  SupportAccountModel* account = nullptr;
  SupportAdminSession* admin = nullptr;
  SupportAccountPresence* presence = nullptr;
  // Asked only when a card needs it: the shared model starts polling once it exists.
  std::function<SupportLiveChatModel*()> liveChat;
  AppUpdateChecker* updates = nullptr;
  PreferencesTransfer* preferences = nullptr;
  RecordingManager* recording = nullptr;
  // The support site's origin; the standard configuration when null.
  const SupportServiceConfiguration* configuration = nullptr;

  // Opens a page of the support site in the user's default browser (the UrlOpener).
  std::function<void(const QUrl&)> openUrl;
  std::function<void(GuideWindowID)> openGuide;
  std::function<void()> openDiagnostics;
  std::function<void()> showAccount;
  std::function<void()> showAccountSignIn;
  std::function<void(SupportWindowID)> showWindow;
  std::function<void(AppSettings&)> applyFactoryDefaults;
  // The save and open panels: `chosen` runs with the picked path, never when the panel is
  // cancelled. They do not block the caller.
  using FileChoice = std::function<void(QWidget* parent, std::function<void(const QString& path)> chosen)>;
  FileChoice chooseExportFile;
  FileChoice chooseImportFile;

  // The shared objects and the real doors.
  static SupportCardsEnvironment standard();
  // What the card factories and the tab use: the one set, else the standard one (made once).
  static const SupportCardsEnvironment& current();
  static void setCurrent(const SupportCardsEnvironment& environment);
  static void resetCurrent();
};
