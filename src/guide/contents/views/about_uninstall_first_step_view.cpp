#include "guide/contents/views/about_uninstall_first_step_view.h"

#include "guide/contents/views/guide_content_parts.h"
#include "guide/views/guide_view_parts.h"
#include "guide_windows/guide_window_contexts.h"
#include "guide_windows/views/guide_window_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

AboutUninstallFirstStepView::AboutUninstallFirstStepView(std::shared_ptr<AboutUninstallSessionState> state,
                                                         QWidget* parent)
    : QWidget(parent), m_state(std::move(state)) {
  setObjectName(QStringLiteral("AboutUninstallFirstStepView"));
  setMinimumWidth(400);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(16);

  stack->addWidget(GuideViewParts::text(QStringLiteral("Uninstall Quillora?"), SettingsTextStyle::headerTitle, QFont::Bold));

  m_toggle = new QCheckBox(QStringLiteral("I understand Quillora and its data will be removed and this can’t be undone."));
  m_toggle->setObjectName(QStringLiteral("aboutUninstallUnderstandToggle"));
  stack->addWidget(m_toggle);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_cancel = new QPushButton(QStringLiteral("Cancel"));
  m_cancel->setObjectName(QStringLiteral("aboutUninstallCancel"));
  m_cancel->setAutoDefault(false);
  m_continue = new QPushButton(QStringLiteral("Continue to uninstall"));
  m_continue->setObjectName(QStringLiteral("aboutUninstallContinue"));
  m_continue->setDefault(true);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_continue);
  stack->addLayout(buttons);

  GuideContentParts::measureWrappedTextsByWidth(this);
  connect(m_toggle, &QCheckBox::toggled, this, [this](bool ticked) {
    if (m_state) m_state->setUnderstandCannotUndo(ticked);
  });
  connect(m_state.get(), &AboutUninstallSessionState::changed, this, &AboutUninstallFirstStepView::refresh);
  connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
  connect(m_continue, &QPushButton::clicked, this, [this] { finish(true); });

  // The window is no dialog, so its keys are wired here: Escape is "Cancel", Return and Enter
  // press "Continue to uninstall" only while it is enabled.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, m_cancel, &QPushButton::click);
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    auto* confirm = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(confirm, &QShortcut::activated, this, [this] {
      if (m_continue->isEnabled()) m_continue->click();
    });
  }
  refresh();
}

void AboutUninstallFirstStepView::refresh() {
  const bool understood = m_state && m_state->understandCannotUndo();
  if (m_toggle->isChecked() != understood) m_toggle->setChecked(understood);
  m_continue->setEnabled(understood);
}

void AboutUninstallFirstStepView::finish(bool proceed) {
  // The callback is taken before the window goes, so that whatever comes next (an alert, the
  // authentication prompt) shows with the guide window already gone, and it runs once.
  const std::shared_ptr<AboutUninstallSessionState> state = m_state;
  if (proceed && !state->understandCannotUndo()) return;
  const std::function<void()> next = proceed ? state->onContinue : state->onCancel;
  GuideWindowController::dismiss(GuideWindowID::aboutUninstall);
  if (next) next();
}
