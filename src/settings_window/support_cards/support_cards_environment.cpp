#include "settings_window/support_cards/support_cards_environment.h"

#include "diagnostics/diagnostics_window.h"
#include "guide_windows/views/guide_window_controller.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_factory_reset.h"
#include "support/account/support_account_model.h"
#include "support/backend/support_account_presence.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_live_chat_model.h"
#include "support/preferences/preferences_backup_format.h"
#include "support/preferences/preferences_transfer.h"
#include "support/updates/app_update_checker.h"
#include "web/module/web_module_doors.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardPaths>
#include <optional>

namespace {

std::optional<SupportCardsEnvironment>& currentSupportCardsEnvironment() {
  static std::optional<SupportCardsEnvironment> environment;
  return environment;
}

// A panel that does not block: it opens modal to its window and reports a chosen file only.
void openJsonPanel(QWidget* parent, QFileDialog::AcceptMode mode, std::function<void(const QString&)> chosen) {
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(mode);
  dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
  if (mode == QFileDialog::AcceptSave) {
    dialog->setWindowTitle(QStringLiteral("Export Preferences"));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(PreferencesBackupFormat::kSuggestedFileName);
  } else {
    dialog->setWindowTitle(QStringLiteral("Import Preferences"));
    dialog->setFileMode(QFileDialog::ExistingFile);
  }
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
    if (!path.isEmpty() && chosen) chosen(path);
  });
  dialog->open();
}

}  // namespace

SupportCardsEnvironment SupportCardsEnvironment::standard() {
  SupportCardsEnvironment e;
  e.settings = &AppSettings::shared();
  e.account = &SupportAccountModel::shared();
  e.admin = &SupportAdminSession::shared();
  e.presence = &SupportAccountPresence::shared();
  e.liveChat = [] { return &SupportLiveChatModel::shared(); };
  e.updates = &AppUpdateChecker::shared();
  e.preferences = &PreferencesTransfer::shared();
  e.recording = &RecordingManager::shared();
  e.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  e.openGuide = [](GuideWindowID id) { GuideWindowController::show(id); };
  // Brings the one window forward (or opens it) and announces it among the own windows.
  e.openDiagnostics = [] { DiagnosticsWindowController::open(); };
  // The support pages are the web module's, loaded when one is first shown.
  e.showAccount = WebModuleDoors::showSupportAccount;
  e.showAccountSignIn = WebModuleDoors::showSupportAccountSignIn;
  e.showWindow = WebModuleDoors::showSupportWindow;
  e.applyFactoryDefaults = [](AppSettings& settings) { ::applyFactoryDefaults(settings); };
  e.chooseExportFile = [](QWidget* parent, std::function<void(const QString&)> chosen) {
    openJsonPanel(parent, QFileDialog::AcceptSave, std::move(chosen));
  };
  e.chooseImportFile = [](QWidget* parent, std::function<void(const QString&)> chosen) {
    openJsonPanel(parent, QFileDialog::AcceptOpen, std::move(chosen));
  };
  return e;
}

const SupportCardsEnvironment& SupportCardsEnvironment::current() {
  auto& environment = currentSupportCardsEnvironment();
  if (!environment) environment = standard();
  return *environment;
}

void SupportCardsEnvironment::setCurrent(const SupportCardsEnvironment& environment) {
  currentSupportCardsEnvironment() = environment;
}

void SupportCardsEnvironment::resetCurrent() { currentSupportCardsEnvironment().reset(); }
