#include "ui/kit/views/tools_action_bar.h"

#include "ui/theme/views/themed_buttons.h"

#include <QHBoxLayout>
#include <QShortcut>

namespace {

SelectableOptionButton* actionBarButton(const QString& title, const QColor& accent, bool selected, QWidget* parent) {
  auto* button = new SelectableOptionButton(title, parent);
  button->setSelected(selected);
  button->setAccentColor(accent);
  button->setCornerRadius(10);
  button->setCompact(false);
  button->setLayoutMetrics(std::nullopt);
  button->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
  button->setShowsAccentFill(true);
  button->setAccessibleName(title);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace

ToolsActionBar::ToolsActionBar(Fields fields, QWidget* parent) : QWidget(parent), m_fields(std::move(fields)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // Return and Escape act for the window, as default and cancel buttons do; each runs only while
  // its button is there and enabled.
  m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
  m_enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
  m_escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  for (QShortcut* key : {m_returnKey, m_enterKey})
    connect(key, &QShortcut::activated, this, [this] {
      if (m_run && m_run->isEnabled() && m_fields.onRun) m_fields.onRun();
    });
  connect(m_escapeKey, &QShortcut::activated, this, [this] {
    if (m_cancel && m_cancel->isEnabled() && m_fields.onCancel) m_fields.onCancel();
  });
  rebuild();
}

void ToolsActionBar::setFields(Fields fields) {
  m_fields = std::move(fields);
  rebuild();
}

void ToolsActionBar::rebuild() {
  auto* row = static_cast<QHBoxLayout*>(layout());
  // The buttons are made anew: the keyboard goes on to the new one in the place of the one it was
  // on. Otherwise it would leave the bar, and a window that comes back without its focused control
  // (the bar rebuilt while a picker it opened was in front) gives it to its first control.
  QWidget* focused = window()->focusWidget();
  const QList<SelectableOptionButton*> before{m_choose, m_run, m_reveal, m_cancel};
  const qsizetype focusedRole = focused ? before.indexOf(focused) : -1;
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  m_reveal = m_cancel = nullptr;
  m_choose = actionBarButton(m_fields.chooseTitle, m_fields.accent, false, this);
  m_choose->setEnabled(!m_fields.isChooseDisabled);
  connect(m_choose, &QAbstractButton::clicked, this, [this] {
    if (m_fields.onChoose) m_fields.onChoose();
  });
  row->addWidget(m_choose);
  // The run button is the one to press only while it can run: disabled, it is a plain button.
  m_run = actionBarButton(m_fields.runTitle, m_fields.accent, !m_fields.isRunDisabled, this);
  m_run->setEnabled(!m_fields.isRunDisabled);
  connect(m_run, &QAbstractButton::clicked, this, [this] {
    if (m_fields.onRun) m_fields.onRun();
  });
  row->addWidget(m_run);
  if (m_fields.showsReveal && m_fields.onReveal) {
    m_reveal = actionBarButton(m_fields.revealTitle, m_fields.accent, false, this);
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
      if (m_fields.onReveal) m_fields.onReveal();
    });
    row->addWidget(m_reveal);
  }
  if (m_fields.showsCancel && m_fields.onCancel) {
    m_cancel = actionBarButton(m_fields.cancelTitle, m_fields.accent, false, this);
    m_cancel->setEnabled(!m_fields.isCancelDisabled);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
      if (m_fields.onCancel) m_fields.onCancel();
    });
    row->addWidget(m_cancel);
  }
  row->addStretch(0);
  if (focusedRole < 0) return;
  SelectableOptionButton* next = QList<SelectableOptionButton*>{m_choose, m_run, m_reveal, m_cancel}[focusedRole];
  if (!next || !next->isEnabled()) next = m_choose->isEnabled() ? m_choose : nullptr;
  if (!next) return;
  // A new child shows only on the layout's next turn, and a hidden control cannot take the focus.
  if (isVisible()) next->show();
  next->setFocus(Qt::OtherFocusReason);
}
