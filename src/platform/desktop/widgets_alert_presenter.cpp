#include "platform/desktop/widgets_alert_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <memory>

void WidgetsAlertPresenter::present(const AlertRequest& request, Completion completion) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    if (completion) completion(0);
    return;
  }
  if (QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(app, [this, request, completion] { present(request, completion); }, Qt::QueuedConnection);
    return;
  }
  QMessageBox::Icon icon = QMessageBox::Warning;
  if (request.style == AlertRequest::Style::informational) icon = QMessageBox::Information;
  if (request.style == AlertRequest::Style::critical) icon = QMessageBox::Critical;
  auto* box = new QMessageBox(icon, QStringLiteral("Quillora"), request.title);
  box->setInformativeText(request.message);
  box->setAttribute(Qt::WA_DeleteOnClose);
  const QStringList titles = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
  QList<QAbstractButton*> buttons;
  for (qsizetype i = 0; i < titles.size(); ++i) {
    QPushButton* button = box->addButton(titles.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    buttons.append(button);
  }
  box->setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
  box->setEscapeButton(buttons.last());

  auto done = std::make_shared<bool>(false);
  auto finish = [done, completion](int index) {
    if (*done) return;
    *done = true;
    if (completion) completion(index);
  };
  QObject::connect(box, &QMessageBox::buttonClicked, box, [buttons, finish](QAbstractButton* clicked) {
    const qsizetype index = buttons.indexOf(clicked);
    finish(index >= 0 ? int(index) : int(buttons.size() - 1));
  });
  const int unanswered = int(buttons.size() - 1);
  QObject::connect(box, &QObject::destroyed, app, [finish, unanswered] { finish(unanswered); });
  box->open();
}
