#include "platform/testing/test_registry.h"
#include "platform/desktop/widgets_alert_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

namespace {

QMessageBox* openBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

QAbstractButton* buttonTitled(QMessageBox* box, const QString& title) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == title) return b;
  return nullptr;
}

AlertRequest deleteRequest() {
  AlertRequest request{QStringLiteral("Delete?"), QStringLiteral("It cannot be restored."),
                       {QStringLiteral("Cancel"), QStringLiteral("Delete")}};
  request.cancelButton = 0;
  request.destructiveButton = 1;
  return request;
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
    QAbstractButton* keepBoth = buttonTitled(box, QStringLiteral("Keep Both"));
    QVERIFY(keepBoth);
    keepBoth->click();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(answers, QList<int>{1});
  }

  // Escape, the close button and a box destroyed unanswered all mean Cancel, never the last
  // button; the destructive button is never the default.
  void unansweredMeansCancel_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << QStringLiteral("escape");
    QTest::newRow("close button") << QStringLiteral("close");
    QTest::newRow("destroyed") << QStringLiteral("destroy");
  }
  void unansweredMeansCancel() {
    QFETCH(QString, how);
    WidgetsAlertPresenter presenter;
    QList<int> answers;
    presenter.present(deleteRequest(), [&](int index) { answers.append(index); });
    QMessageBox* box = openBox();
    QVERIFY(box);
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
    QPointer<QMessageBox> guard(box);
    if (how == QLatin1String("escape")) QTest::keyClick(box, Qt::Key_Escape);
    else if (how == QLatin1String("close")) box->close();
    else delete box;
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(answers, QList<int>{0});
  }

  void aDestructiveDefaultFallsBackToCancel() {
    WidgetsAlertPresenter presenter;
    AlertRequest request = deleteRequest();
    request.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    request.cancelButton = 1;
    request.destructiveButton = 0;
    request.defaultButton = 0;
    QList<int> answers;
    presenter.present(request, [&](int index) { answers.append(index); });
    QMessageBox* box = openBox();
    QVERIFY(box);
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(answers, QList<int>{1});
  }

  // With the application's look installed the answers are its buttons (here not push buttons,
  // which a dialog would find by itself), and they answer as the toolkit's do: Return presses
  // the default one (never the destructive one), also from a text field; Escape is Cancel.
  void aLooksButtonsAnswerAsTheToolkitsDo_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Return, a destructive default") << QStringLiteral("delete") << int(Qt::Key_Return) << 0;
    QTest::newRow("Escape") << QStringLiteral("delete") << int(Qt::Key_Escape) << 0;
    QTest::newRow("Return in a field") << QStringLiteral("field") << int(Qt::Key_Enter) << 1;
  }
  void aLooksButtonsAnswerAsTheToolkitsDo() {
    QFETCH(QString, request);
    QFETCH(int, key);
    QFETCH(int, expected);
    QStringList made;
    int dressed = 0;
    AlertLook look;
    look.makeButton = [&made](const AlertLook::Button& button, QMessageBox* box) -> QAbstractButton* {
      made << QStringLiteral("%1%2%3").arg(button.title, button.isDefault ? "*" : "", button.isDestructive ? "!" : "");
      auto* tool = new QToolButton(box);
      tool->setText(button.title);
      return tool;
    };
    look.dress = [&dressed](QMessageBox*) { ++dressed; };
    WidgetsAlertPresenter::setLook(look);
    auto restore = qScopeGuard([] { WidgetsAlertPresenter::setLook({}); });
    WidgetsAlertPresenter presenter;
    AlertRequest alert = deleteRequest();
    alert.defaultButton = 1;  // asked for the destructive one
    if (request == QLatin1String("field")) {
      alert = {QStringLiteral("Name?"), QString(), {QStringLiteral("Cancel"), QStringLiteral("Rename")}};
      alert.cancelButton = 0;
      alert.defaultButton = 1;
      alert.textFields = {{QStringLiteral("Shot")}};
    }
    QList<int> answers;
    presenter.present(alert, [&](int index) { answers.append(index); });
    QMessageBox* box = openBox();
    QVERIFY(box);
    QCOMPARE(dressed, 1);
    for (QAbstractButton* button : box->buttons()) QVERIFY(qobject_cast<QToolButton*>(button));
    if (request == QLatin1String("field")) QCOMPARE(made, (QStringList{"Cancel", "Rename*"}));
    else QCOMPARE(made, (QStringList{"Cancel*", "Delete!"}));
    QVERIFY(QTest::qWaitForWindowActive(box));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    if (request == QLatin1String("field")) QVERIFY(qobject_cast<QLineEdit*>(focused));
    QTest::keyClick(focused, Qt::Key(key));
    QTRY_COMPARE(answers, QList<int>{expected});
  }

  // Return presses the answer the keyboard is on (moved there by Tab), as the toolkit's own push
  // buttons do: a user who tabbed to Cancel is not answered with the default Quit.
  void returnPressesTheFocusedAnswer_data() {
    QTest::addColumn<bool>("withLook");
    QTest::newRow("toolkit's buttons") << false;
    QTest::newRow("the look's buttons") << true;
  }
  void returnPressesTheFocusedAnswer() {
    QFETCH(bool, withLook);
    if (withLook) {
      AlertLook look;
      look.makeButton = [](const AlertLook::Button& button, QMessageBox* box) -> QAbstractButton* {
        auto* tool = new QToolButton(box);
        tool->setText(button.title);
        return tool;
      };
      WidgetsAlertPresenter::setLook(look);
    }
    auto restore = qScopeGuard([] { WidgetsAlertPresenter::setLook({}); });
    WidgetsAlertPresenter presenter;
    AlertRequest alert{QStringLiteral("Quit?"), QStringLiteral("The recording stops."),
                       {QStringLiteral("Quit"), QStringLiteral("Keep Recording"), QStringLiteral("Cancel")}};
    alert.defaultButton = 0;
    alert.cancelButton = 2;
    QList<int> answers;
    presenter.present(alert, [&](int index) { answers.append(index); });
    QMessageBox* box = openBox();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    QAbstractButton* keep = buttonTitled(box, QStringLiteral("Keep Recording"));
    QVERIFY(keep);
    keep->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), keep);
    QTest::keyClick(keep, Qt::Key_Return);
    QTRY_COMPARE(answers, QList<int>{1});
  }

  void markupIsShownLiterally() {
    WidgetsAlertPresenter presenter;
    presenter.present({QStringLiteral("<b>Open</b> failed"), QStringLiteral("<h1>x</h1>.qve"), {}}, [](int) {});
    QMessageBox* box = openBox();
    QVERIFY(box);
    QStringList shown;
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      QCOMPARE(label->textFormat(), Qt::PlainText);
      shown << label->text();
    }
    QVERIFY(shown.contains(QStringLiteral("<h1>x</h1>.qve")));
    QVERIFY(shown.contains(QStringLiteral("<b>Open</b> failed")));
    delete box;
  }

  // A password typed twice: OK waits until both masked fields agree, and the answer carries
  // the texts as typed.
  void matchingFieldsHoldOkUntilTheyAgree() {
    WidgetsAlertPresenter presenter;
    AlertRequest request{QStringLiteral("Archive Password"), QStringLiteral("Enter a password."),
                         {QStringLiteral("OK"), QStringLiteral("Cancel")}};
    request.textFields = {{QString(), true}, {QString(), true}};
    request.fieldsMustMatch = true;
    QList<int> buttons;
    QList<QStringList> texts;
    presenter.presentWithFields(request, [&](int index, const QStringList& typed) {
      buttons.append(index);
      texts.append(typed);
    });
    QMessageBox* box = openBox();
    QVERIFY(box);
    const QList<QLineEdit*> fields = box->findChildren<QLineEdit*>();
    QCOMPARE(fields.size(), 2);
    for (QLineEdit* field : fields) {
      QCOMPARE(field->echoMode(), QLineEdit::Password);
      QCOMPARE(field->size(), QSize(280, 24));
    }
    QAbstractButton* ok = buttonTitled(box, QStringLiteral("OK"));
    QVERIFY(ok->isEnabled());  // both empty: equal
    QTest::keyClicks(fields.at(0), QStringLiteral("pw "));
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(fields.at(1), QStringLiteral("pw"));
    QVERIFY(!ok->isEnabled());  // a trailing space is a difference
    QTest::keyClicks(fields.at(1), QStringLiteral(" "));
    QVERIFY(ok->isEnabled());
    ok->click();
    QTRY_COMPARE(buttons, QList<int>{0});
    QCOMPARE(texts, QList<QStringList>{(QStringList{QStringLiteral("pw "), QStringLiteral("pw ")})});
  }

  void aPrefilledFieldAnswersWithItsTextOnCancel() {
    WidgetsAlertPresenter presenter;
    AlertRequest request{QStringLiteral("Volume Size"), QString(), {QStringLiteral("OK"), QStringLiteral("Cancel")}};
    request.textFields = {{QStringLiteral("500m"), false}};
    QList<int> buttons;
    QStringList texts;
    presenter.presentWithFields(request, [&](int index, const QStringList& typed) {
      buttons.append(index);
      texts = typed;
    });
    QMessageBox* box = openBox();
    QVERIFY(box);
    QLineEdit* field = box->findChild<QLineEdit*>();
    QVERIFY(field && field->echoMode() == QLineEdit::Normal);
    QCOMPARE(field->text(), QStringLiteral("500m"));
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_COMPARE(buttons, QList<int>{1});
    QCOMPARE(texts, QStringList{QStringLiteral("500m")});
  }

  void boxesOpenAtQuitCompleteOnceWithCancel() {
    QList<int> answers;
    {
      WidgetsAlertPresenter presenter;
      presenter.present(deleteRequest(), [&](int index) { answers.append(index); });
      QVERIFY(openBox());
      // The application quitting: the signal QCoreApplication::exec sends on its way out.
      QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
      QCOMPARE(answers, QList<int>{0});
      presenter.present({QStringLiteral("Quit?"), QString(), {QStringLiteral("Quit"), QStringLiteral("Stay")}},
                        [&](int index) { answers.append(index); });
    }  // the presenter goes away with a box still open
    QCOMPARE(answers, (QList<int>{0, 1}));
    QTRY_VERIFY(!openBox());
    QCOMPARE(answers, (QList<int>{0, 1}));
  }
};

QUILLORA_TEST_MAIN(WidgetsAlertPresenterTest)
#include "test_widgets_alert_presenter.moc"
