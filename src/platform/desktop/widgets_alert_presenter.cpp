#include "platform/desktop/widgets_alert_presenter.h"

#include "platform/desktop/pinned_window_stacking.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {

// The shown window the request names, if it is one the user sees as a window.
QWidget* alertOwner(const AlertRequest& request) {
  auto* widget = qobject_cast<QWidget*>(request.over.data());
  QWidget* window = widget ? widget->window() : nullptr;
  if (!window || !window->isVisible() || window->isMinimized()) return nullptr;
  const Qt::WindowType type = window->windowType();
  if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return nullptr;
  return window;
}

AlertLook& installedLook() {
  static AlertLook look;
  return look;
}

// Return and Enter that no widget took press the answer the keyboard is on (Tab moved it there),
// else the default one, whatever kind of button the look made them (a dialog finds only push
// buttons by itself).
class DefaultButtonOnReturn final : public QObject {
 public:
  DefaultButtonOnReturn(QMessageBox* box, QAbstractButton* button) : QObject(box), m_box(box), m_button(button) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    QAbstractButton* answer = m_button;
    if (auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        focused && m_box && m_box->buttons().contains(focused))
      answer = focused;
    if (answer && answer->isEnabled()) answer->click();
    return true;
  }

 private:
  QPointer<QMessageBox> m_box;
  QPointer<QAbstractButton> m_button;
};

}  // namespace

WidgetsAlertPresenter::~WidgetsAlertPresenter() { dismissAll(); }

void WidgetsAlertPresenter::setLook(AlertLook look) { installedLook() = std::move(look); }

void WidgetsAlertPresenter::dismissAll() {
  const QList<OpenBox> open = std::exchange(m_open, {});
  for (const OpenBox& entry : open)
    if (entry.box) entry.cancel();
}

void WidgetsAlertPresenter::present(const AlertRequest& request, Completion completion) {
  show(request, [completion](int index, const QStringList&) {
    if (completion) completion(index);
  });
}

void WidgetsAlertPresenter::presentWithFields(const AlertRequest& request, FieldsCompletion completion) {
  show(request, std::move(completion));
}

void WidgetsAlertPresenter::show(const AlertRequest& request, FieldsCompletion completion) {
  QCoreApplication* app = QCoreApplication::instance();
  QStringList prefilled;
  for (const AlertRequest::TextField& field : request.textFields) prefilled.append(field.text);
  if (!app) {
    if (completion) completion(request.resolvedCancelButton(), prefilled);
    return;
  }
  if (QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(app, [this, request, completion] { show(request, completion); }, Qt::QueuedConnection);
    return;
  }
  QMessageBox::Icon icon = QMessageBox::Warning;
  if (request.style == AlertRequest::Style::informational) icon = QMessageBox::Information;
  if (request.style == AlertRequest::Style::critical) icon = QMessageBox::Critical;
  // Asked from one of our windows, the box belongs to it: transient for it and centred over it, on
  // its display. Without one, the box's owner is the toolkit's hidden leader window and the window
  // manager places it where the pointer is.
  auto* box = new QMessageBox(icon, QStringLiteral("Quillora"), QString(), QMessageBox::NoButton, alertOwner(request));
  // Texts may carry file names and messages from elsewhere: never interpreted as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(request.title);
  box->setInformativeText(request.message);
  for (QLabel* label : box->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);

  const QStringList titles = request.buttonTitles();
  const int cancelIndex = request.resolvedCancelButton();
  const int defaultIndex = request.resolvedDefaultButton();
  const AlertLook& look = installedLook();
  QList<QAbstractButton*> buttons;
  for (qsizetype i = 0; i < titles.size(); ++i) {
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    if (i == cancelIndex) role = QMessageBox::RejectRole;
    else if (i == request.destructiveButton) role = QMessageBox::DestructiveRole;
    const AlertLook::Button answer{titles.at(i), i == defaultIndex, i == cancelIndex, i == request.destructiveButton};
    QAbstractButton* made = look.makeButton ? look.makeButton(answer, box) : nullptr;
    if (made) box->addButton(made, role);
    else made = box->addButton(titles.at(i), role);
    buttons.append(made);
  }
  QAbstractButton* defaultButton = buttons.at(defaultIndex);
  if (auto* push = qobject_cast<QPushButton*>(defaultButton)) box->setDefaultButton(push);
  else new DefaultButtonOnReturn(box, defaultButton);
  box->setEscapeButton(buttons.at(cancelIndex));

  QList<QLineEdit*> fields;
  if (!request.textFields.isEmpty()) {
    auto* accessory = new QWidget(box);
    auto* column = new QVBoxLayout(accessory);
    column->setContentsMargins(0, 0, 0, 0);
    for (const AlertRequest::TextField& field : request.textFields) {
      auto* edit = new QLineEdit(field.text, accessory);
      edit->setFixedSize(280, 24);
      if (field.secure) edit->setEchoMode(QLineEdit::Password);
      column->addWidget(edit);
      fields.append(edit);
    }
    // Under the message, above the buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
      QDialogButtonBox* buttonRow = box->findChild<QDialogButtonBox*>();
      if (buttonRow) grid->removeWidget(buttonRow);
      const int row = grid->rowCount();
      grid->addWidget(accessory, row, 1, 1, grid->columnCount() - 1);
      if (buttonRow) grid->addWidget(buttonRow, row + 1, 0, 1, grid->columnCount());
    }
    if (request.fieldsMustMatch) {
      QAbstractButton* accept = buttons.at(defaultIndex);
      auto check = [fields, accept] {
        bool same = true;
        for (QLineEdit* edit : fields) same = same && edit->text() == fields.first()->text();
        accept->setEnabled(same);
      };
      for (QLineEdit* edit : fields) QObject::connect(edit, &QLineEdit::textChanged, accept, check);
      check();
    }
    fields.first()->setFocus();
  } else if (!qobject_cast<QPushButton*>(defaultButton)) {
    // The default answer has the focus, as a dialog gives it to its default push button.
    defaultButton->setFocus();
  }
  if (look.dress) look.dress(box);
  const QList<QPointer<QLineEdit>> guarded(fields.cbegin(), fields.cend());
  auto texts = [guarded, prefilled] {
    QStringList now;
    for (qsizetype i = 0; i < guarded.size(); ++i) now.append(guarded.at(i) ? guarded.at(i)->text() : prefilled.value(i));
    return now;
  };

  auto done = std::make_shared<bool>(false);
  auto finish = [done, completion, texts](int index) {
    if (*done) return;
    *done = true;
    if (completion) completion(index, texts());
  };
  QObject::connect(box, &QMessageBox::buttonClicked, box, [buttons, finish, cancelIndex](QAbstractButton* clicked) {
    const qsizetype index = buttons.indexOf(clicked);
    finish(index >= 0 ? int(index) : cancelIndex);
  });
  // Escape and the close button both end here; whatever was not a chosen button is Cancel.
  QObject::connect(box, &QDialog::finished, box, [box, buttons, finish, cancelIndex](int) {
    const qsizetype index = buttons.indexOf(box->clickedButton());
    finish(index >= 0 ? int(index) : cancelIndex);
  });
  QObject::connect(box, &QObject::destroyed, app, [finish, cancelIndex] { finish(cancelIndex); });
  // Quitting answers Cancel before anything is torn down.
  auto cancel = [box, finish, cancelIndex] {
    finish(cancelIndex);
    box->close();
  };
  QObject::connect(app, &QCoreApplication::aboutToQuit, box, cancel);
  m_open.removeIf([](const OpenBox& entry) { return entry.box.isNull(); });
  m_open.append({box, cancel});
  // Asked while one of our windows is pinned above the others, it opens over that one, where it
  // can be seen and answered.
  keepAbovePinnedWindows(box);
  box->open();
}
