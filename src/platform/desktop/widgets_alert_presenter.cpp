#include "platform/desktop/widgets_alert_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <memory>
#include <utility>

WidgetsAlertPresenter::~WidgetsAlertPresenter() { dismissAll(); }

void WidgetsAlertPresenter::dismissAll() {
  const QList<OpenBox> open = std::exchange(m_open, {});
  for (const OpenBox& entry : open)
    if (entry.box) entry.cancel();
}

void WidgetsAlertPresenter::present(const AlertRequest& request, Completion completion) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    if (completion) completion(request.resolvedCancelButton());
    return;
  }
  if (QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(app, [this, request, completion] { present(request, completion); }, Qt::QueuedConnection);
    return;
  }
  QMessageBox::Icon icon = QMessageBox::Warning;
  if (request.style == AlertRequest::Style::informational) icon = QMessageBox::Information;
  if (request.style == AlertRequest::Style::critical) icon = QMessageBox::Critical;
  auto* box = new QMessageBox(icon, QStringLiteral("Quillora"), QString());
  // Texts may carry file names and messages from elsewhere: never interpreted as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(request.title);
  box->setInformativeText(request.message);
  for (QLabel* label : box->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);

  const QStringList titles = request.buttonTitles();
  const int cancelIndex = request.resolvedCancelButton();
  const int defaultIndex = request.resolvedDefaultButton();
  QList<QAbstractButton*> buttons;
  for (qsizetype i = 0; i < titles.size(); ++i) {
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    if (i == cancelIndex) role = QMessageBox::RejectRole;
    else if (i == request.destructiveButton) role = QMessageBox::DestructiveRole;
    buttons.append(box->addButton(titles.at(i), role));
  }
  box->setDefaultButton(qobject_cast<QPushButton*>(buttons.at(defaultIndex)));
  box->setEscapeButton(buttons.at(cancelIndex));

  auto done = std::make_shared<bool>(false);
  auto finish = [done, completion](int index) {
    if (*done) return;
    *done = true;
    if (completion) completion(index);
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
  box->open();
}
