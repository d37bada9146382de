// The click-through drop zone on a real display: a pointer click at the control under the zone
// reaches it, and drops on the same spot still arrive.
#include "platform/testing/test_registry.h"

#include "platform/testing/session_tools.h"
#include "ui/controls/views/quillora_file_drop_zone.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

class QuilloraFileDropZoneSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void clicksReachTheControlBeneath() {
    QWidget area;
    area.setWindowTitle(QStringLiteral("drop zone click-through"));
    auto* column = new QVBoxLayout(&area);
    auto* button = new QPushButton(QStringLiteral("Beneath"), &area);
    button->setMinimumSize(160, 60);
    column->addWidget(button);
    QList<QUrl> handed;
    new QuilloraFileDropZone(&area, [&handed](const QList<QUrl>& urls) { handed = urls; });
    area.resize(320, 200);
    area.move(100, 100);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });

    const QPoint at = button->mapToGlobal(button->rect().center());
    SessionTools::output(QStringLiteral("/usr/bin/xdotool"),
                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE(clicks, 1);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.png"))});
    // A drop follows the enter of its drag, which makes the control the drag's target.
    QDragEnterEvent enter(button->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(button->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(handed, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.png"))});
  }
};

QUILLORA_TEST_MAIN(QuilloraFileDropZoneSessionTest)
#include "test_quillora_file_drop_zone_session.moc"
