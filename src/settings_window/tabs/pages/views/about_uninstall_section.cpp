#include "settings_window/tabs/pages/views/about_uninstall_section.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/model/third_party_licences.h"
#include "guide_windows/guide_window_contexts.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/views/themed_buttons.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

AboutUninstallSection::UninstallOperation& uninstallOperationSlot() {
  static AboutUninstallSection::UninstallOperation operation;
  return operation;
}

AlertRequest destructiveQuestion(const QString& title, const QString& message, const QString& action) {
  AlertRequest request;
  request.title = title;
  request.message = message;
  request.buttons = {QStringLiteral("Cancel"), action};
  request.defaultButton = 0;
  request.cancelButton = 0;
  request.destructiveButton = 1;
  request.style = AlertRequest::Style::critical;
  return request;
}

}  // namespace

void AboutUninstallSection::setUninstallOperation(UninstallOperation operation) {
  uninstallOperationSlot() = std::move(operation);
}

AboutUninstallSection::AboutUninstallSection(std::optional<SettingsPopoutCardID> popoutCardID, QWidget* parent)
    : ModernGroupBox(QStringLiteral("Remove Quillora"), QStringLiteral("trash"),
                     colorblindAdjustedColor(SystemColors::red()), new QWidget, parent) {
  setObjectName(QStringLiteral("aboutUninstallSection"));
  if (popoutCardID) setPopoutCardID(SettingsPopoutCardIDs::rawValue(*popoutCardID));
  auto* column = new QVBoxLayout(content());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new SettingsText(QStringLiteral("Delete Quillora and its data from this computer. This action can’t be undone."),
                                     SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary));
  m_button = new GlassyButton(QStringLiteral("Uninstall Quillora"));
  m_button->setObjectName(QStringLiteral("uninstallQuillora"));
  m_button->setColor(colorblindAdjustedColor(SystemColors::red()));
  m_button->setProminent(true);
  m_button->setCompact(false);
  m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_button->setAccessibleName(QStringLiteral("Uninstall Quillora"));
  m_button->setAccessibleDescription(QStringLiteral("Starts uninstalling Quillora and removing its data from this computer"));
  column->addWidget(m_button);
  connect(m_button, &QAbstractButton::clicked, this, &AboutUninstallSection::beginUninstallFlow);
}

void AboutUninstallSection::beginUninstallFlow() {
  // A fresh, unticked confirmation every time.
  m_state = std::make_shared<AboutUninstallSessionState>();
  QPointer<AboutUninstallSection> self(this);
  m_state->onContinue = [self] {
    QTimer::singleShot(0, self, [self] {
      if (self) self->showSecondAlert();
    });
  };
  std::shared_ptr<AboutUninstallSessionState> state = m_state;
  GuideWindowController::show(GuideWindowID::aboutUninstall, std::nullopt, std::nullopt,
                              [state](GuideWindowSession& session) { session.setAboutUninstallState(state); });
}

void AboutUninstallSection::showSecondAlert() {
  QPointer<AboutUninstallSection> self(this);
  AlertPresenter::current().present(
      destructiveQuestion(QStringLiteral("Are you sure?"),
                          QStringLiteral("This will remove Quillora, its preferences, and its support files from this computer."),
                          QStringLiteral("Uninstall")),
      [self](int button) {
        if (button != 1 || !self) return;
        // The next alert opens once this one has closed.
        QTimer::singleShot(0, self, [self] {
          if (self) self->showThirdAlert();
        });
      });
}

void AboutUninstallSection::showThirdAlert() {
  QPointer<AboutUninstallSection> self(this);
  AlertPresenter::current().present(
      destructiveQuestion(QStringLiteral("Last chance"),
                          QStringLiteral("Quillora will quit and uninstallation will continue. This can’t be undone."),
                          QStringLiteral("Uninstall anyway")),
      [self](int button) {
        if (button == 1 && self) self->startUninstall();
      });
}

void AboutUninstallSection::startUninstall() {
  if (m_inProgress) return;
  m_inProgress = true;
  m_button->setEnabled(false);
  const UninstallOperation& operation = uninstallOperationSlot();
  if (!operation) {
    qlog(QStringLiteral("Quillora uninstall: authentication unavailable — no uninstaller is installed"));
    finish(UninstallOutcome::unavailable);
    return;
  }
  QPointer<AboutUninstallSection> self(this);
  operation([self](UninstallOutcome outcome) {
    if (self) self->finish(outcome);
  });
}

void AboutUninstallSection::finish(UninstallOutcome outcome) {
  // Authenticated: the teardown has begun and the application is quitting.
  if (outcome == UninstallOutcome::authenticated) return;
  m_inProgress = false;
  m_button->setEnabled(true);
  if (outcome == UninstallOutcome::cancelled) return;
  AlertRequest request;
  request.title = QStringLiteral("Uninstall not completed");
  request.message = QStringLiteral("Authentication could not be completed. Quillora was not uninstalled.");
  request.buttons = {QStringLiteral("OK")};
  request.cancelButton = 0;
  AlertPresenter::current().present(request, [](int) {});
}

// --- Licences ----------------------------------------------------------------------------------

// The components the licences window lists, by their short names ("FFmpeg", "libheif"): one list
// for both, so the card never names fewer than the window.
QString OpenSourceLicensesSection::summary() {
  QStringList names;
  for (const ThirdPartyComponent& component : ThirdPartyLicences::components())
    names << component.name.section(QStringLiteral(" ("), 0, 0);
  const QString last = names.size() > 1 ? names.takeLast() : QString();
  const QString listed = last.isEmpty() ? names.join(QString()) : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  return QStringLiteral("Quillora is built on open-source software: %1. Full attribution and license notices are in "
                        "the details.")
      .arg(listed);
}

OpenSourceLicensesSection::OpenSourceLicensesSection(QWidget* parent)
    : ModernGroupBox(QStringLiteral("Open Source & Licenses"), QStringLiteral("doc.text.fill"),
                     colorblindAdjustedColor(SystemColors::teal()), new QWidget, parent) {
  setObjectName(QStringLiteral("openSourceLicensesSection"));
  setPopoutCardID(SettingsPopoutCardIDs::rawValue(SettingsPopoutCardID::supportOpenSourceLicenses));
  auto* column = new QVBoxLayout(content());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(new SettingsText(summary(), SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary));
  m_button = new GlassyButton(QStringLiteral("View open source & license details"));
  m_button->setObjectName(QStringLiteral("viewOpenSourceLicenseDetails"));
  m_button->setColor(colorblindAdjustedColor(SystemColors::teal()));
  m_button->setProminent(true);
  m_button->setCompact(false);
  m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_button->setAccessibleName(QStringLiteral("View open source and license details"));
  m_button->setAccessibleDescription(QStringLiteral("Opens a window with full third-party license and attribution text"));
  column->addWidget(m_button);
  connect(m_button, &QAbstractButton::clicked, this, [] { GuideWindowController::show(GuideWindowID::openSourceLicenses); });
}
