#include "platform/testing/test_registry.h"
#include "platform/desktop/widgets_file_chooser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

QFileDialog* openChooserDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// Types the names into the dialog's name field, as a user picking several entries sees them.
void typeChosenNames(QFileDialog* dialog, const QStringList& names) {
  QStringList quoted;
  for (const QString& name : names) quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->setText(names.size() == 1 ? names.first() : quoted.join(QLatin1Char(' ')));
}

QPushButton* acceptButton(QFileDialog* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

}  // namespace

class WidgetsFileChooserTest : public QObject {
  Q_OBJECT

 private slots:
  // Files and a folder chosen together come back together, in the order typed.
  void filesAndFoldersAreChosenTogether() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Photos")));
    QFile file(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    WidgetsFileChooser chooser;
    QList<QStringList> answers;
    FileChooserRequest request;
    request.selection = FileChooserRequest::Selection::filesAndFolders;
    request.allowsMultiple = true;
    request.prompt = QStringLiteral("Create Archive");
    request.directory = dir.path();
    chooser.choose(request, [&](const QStringList& paths) { answers.append(paths); });
    QFileDialog* dialog = openChooserDialog();
    QVERIFY(dialog);
    QVERIFY(answers.isEmpty());  // the caller was not held up
    QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Create Archive"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    typeChosenNames(dialog, {QStringLiteral("Photos"), QStringLiteral("notes.txt")});
    QPointer<QFileDialog> guard(dialog);
    QPushButton* accept = acceptButton(dialog);
    QVERIFY(accept);
    accept->click();
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
    QCOMPARE(answers, QList<QStringList>{(QStringList{dir.filePath(QStringLiteral("Photos")),
                                                      dir.filePath(QStringLiteral("notes.txt"))})});
  }

  // Over the window it was asked from (centred on it), wherever the pointer or the active window is.
  void aPanelOpensOverItsWindow() {
    // Off the middle of the screen, and room around it for the panel.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen.x() + screen.width() / 8, screen.y() + screen.height() / 6, screen.width() * 7 / 8,
                       screen.height() * 5 / 6);
    auto* inside = new QPushButton(QStringLiteral("Extract"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir dir;
    WidgetsFileChooser chooser;
    FileChooserRequest request;
    request.prompt = QStringLiteral("Extract");
    request.directory = dir.path();
    request.over = inside;
    chooser.choose(request, [](const QStringList&) {});
    QFileDialog* dialog = openChooserDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &window);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->windowHandle() && dialog->windowHandle()->transientParent() == window.windowHandle());
    const QPoint centre = dialog->frameGeometry().center();
    QVERIFY2(window.frameGeometry().contains(centre) &&
                 (centre - window.frameGeometry().center()).manhattanLength() < 40,
             qPrintable(QStringLiteral("panel at %1,%2 %3x%4, window at %5,%6 %7x%8")
                            .arg(dialog->x()).arg(dialog->y()).arg(dialog->width()).arg(dialog->height())
                            .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
    chooser.dismissAll();
  }

  void aFolderPanelChoosesOneFolder() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Out")));
    WidgetsFileChooser chooser;
    std::optional<QStringList> answer;
    FileChooserRequest request;
    request.selection = FileChooserRequest::Selection::folder;
    request.prompt = QStringLiteral("Choose");
    request.directory = dir.path();
    chooser.choose(request, [&](const QStringList& paths) { answer = paths; });
    QFileDialog* dialog = openChooserDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    typeChosenNames(dialog, {QStringLiteral("Out")});
    QPushButton* choose = acceptButton(dialog);
    QVERIFY(choose);
    choose->click();
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, QStringList{dir.filePath(QStringLiteral("Out"))});
  }

  // Escape, closing and the chooser going away all answer once, with nothing chosen.
  void unansweredMeansNothingChosen_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << QStringLiteral("escape");
    QTest::newRow("close button") << QStringLiteral("close");
    QTest::newRow("chooser gone") << QStringLiteral("gone");
  }
  void unansweredMeansNothingChosen() {
    QFETCH(QString, how);
    QList<QStringList> answers;
    {
      WidgetsFileChooser chooser;
      FileChooserRequest request;
      request.prompt = QStringLiteral("Extract");
      chooser.choose(request, [&](const QStringList& paths) { answers.append(paths); });
      QFileDialog* dialog = openChooserDialog();
      QVERIFY(dialog);
      if (how == QLatin1String("escape")) QTest::keyClick(dialog, Qt::Key_Escape);
      else if (how == QLatin1String("close")) dialog->close();
    }
    QTRY_COMPARE(answers, QList<QStringList>{QStringList()});
    QTRY_VERIFY(!openChooserDialog());
    QCOMPARE(answers.size(), 1);
  }
};

QUILLORA_TEST_MAIN(WidgetsFileChooserTest)
#include "test_widgets_file_chooser.moc"
