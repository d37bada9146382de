#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "ui/theme/views/modern_group_box.h"

#include <QString>
#include <functional>
#include <optional>

class AboutUninstallSessionState;
class GlassyButton;

// How an uninstall attempt ended: the teardown began (the application is quitting), the user
// cancelled the authentication, or it could not be completed.
enum class UninstallOutcome { authenticated, cancelled, unavailable };

// The "Remove Quillora" section: one line and "Uninstall Quillora", which leads through the
// confirmation guide, "Are you sure?", "Last chance" and the system's authentication to the
// uninstall operation the application installs. Every Cancel ends the flow with nothing changed.
class AboutUninstallSection : public ModernGroupBox {
  Q_OBJECT
 public:
  using Completion = std::function<void(UninstallOutcome)>;
  // Authenticates and, once authenticated, tears the installation down and quits; the
  // completion runs once, on the interface thread.
  using UninstallOperation = std::function<void(Completion)>;
  static void setUninstallOperation(UninstallOperation operation);

  explicit AboutUninstallSection(std::optional<SettingsPopoutCardID> popoutCardID, QWidget* parent = nullptr);

  GlassyButton* uninstallButton() const { return m_button; }
  bool isUninstallInProgress() const { return m_inProgress; }
  // The confirmation state handed to the guide window by the last click.
  std::shared_ptr<AboutUninstallSessionState> lastSessionState() const { return m_state; }

  void beginUninstallFlow();
  void showSecondAlert();
  void showThirdAlert();
  void startUninstall();

 private:
  void finish(UninstallOutcome outcome);

  GlassyButton* m_button;
  bool m_inProgress = false;
  std::shared_ptr<AboutUninstallSessionState> m_state;
};

// The "Open Source & Licenses" section: what Quillora uses and the door to the full notices.
class OpenSourceLicensesSection : public ModernGroupBox {
  Q_OBJECT
 public:
  explicit OpenSourceLicensesSection(QWidget* parent = nullptr);
  GlassyButton* detailsButton() const { return m_button; }
  // The card's line: every component the licences window lists.
  static QString summary();

 private:
  GlassyButton* m_button;
};
