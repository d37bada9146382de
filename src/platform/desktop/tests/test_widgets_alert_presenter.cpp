#include "platform/testing/test_registry.h"
#include "platform/desktop/widgets_alert_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

namespace {

QMessageBox* openBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

}  // namespace

class WidgetsAlertPresenterTest : public QObject {
  Q_OBJECT

 private slots:
  void answersOnceWithTheChosenButton() {
    WidgetsAlertPresenter presenter;
    QList<int> answers;
    presenter.present({QStringLiteral("Replace?"), QStringLiteral("A file of that name exists."),
                       {QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Cancel")},
                       AlertRequest::Style::warning},
                      [&](int index) { answers.append(index); });
    QMessageBox* box = openBox();
    QVERIFY(box);
    QVERIFY(answers.isEmpty());  // the caller was not held up
    QCOMPARE(box->text(), QStringLiteral("Replace?"));
    QCOMPARE(box->informativeText(), QStringLiteral("A file of that name exists."));
    QPointer<QMessageBox> guard(box);
    box->buttons();
    QAbstractButton* keepBoth = nullptr;
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("Keep Both")) keepBoth = b;
    QVERIFY(keepBoth);
    keepBoth->click();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(answers, QList<int>{1});
  }

  void goingAwayUnansweredCountsAsTheLastButton() {
    WidgetsAlertPresenter presenter;
    QList<int> answers;
    presenter.present({QStringLiteral("Delete?"), QString(), {QStringLiteral("Delete"), QStringLiteral("Cancel")}},
                      [&](int index) { answers.append(index); });
    QMessageBox* box = openBox();
    QVERIFY(box);
    QPointer<QMessageBox> guard(box);
    box->reject();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(answers, QList<int>{1});

    presenter.present({QStringLiteral("Quit?"), QString(), {}}, [&](int index) { answers.append(index); });
    box = openBox();
    QVERIFY(box);
    delete box;
    QCOMPARE(answers, (QList<int>{1, 0}));
  }
};

QUILLORA_TEST_MAIN(WidgetsAlertPresenterTest)
#include "test_widgets_alert_presenter.moc"
