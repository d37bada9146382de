#include "platform/testing/test_registry.h"
#include "archiver/interface/views/archiver_format_picker.h"
#include "archiver/interface/views/archiver_option_info_block.h"
#include "archiver/interface/views/archiver_password_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class ArchiverSmallControlsTest : public QObject {
  Q_OBJECT

 private slots:
  // Only the selected tile wears its accent; activating it again still reports it.
  void formatTiles() {
    QList<ArchiveFormat> chosen;
    ArchiverFormatPicker picker(ArchiveFormat::sevenZip, [&chosen](ArchiveFormat format) { chosen.append(format); });
    QCOMPARE(picker.accessibleName(), QStringLiteral("Archive format"));
    ArchiverFormatTile* seven = picker.tile(ArchiveFormat::sevenZip);
    QVERIFY(seven->isSelected());
    QColor accentFill = ArchiverFormatPicker::accentColor(ArchiveFormat::sevenZip);
    accentFill.setAlphaF(0.16f);
    QCOMPARE(seven->fillColour(), accentFill);
    QCOMPARE(seven->strokeWidth(), 1.5);
    QCOMPARE(seven->accessibleName(), QStringLiteral("7-Zip archive format"));
    for (ArchiveFormat other : {ArchiveFormat::zip, ArchiveFormat::tar}) {
      ArchiverFormatTile* tile = picker.tile(other);
      QVERIFY(!tile->isSelected());
      QCOMPARE(tile->strokeWidth(), 1.0);
      QCOMPARE(qRound(tile->fillColour().alphaF() * 100), 5);
    }
    QTest::mouseClick(seven, Qt::LeftButton);
    QTest::mouseClick(picker.tile(ArchiveFormat::tar), Qt::LeftButton);
    QCOMPARE(chosen, (QList<ArchiveFormat>{ArchiveFormat::sevenZip, ArchiveFormat::tar}));
    QVERIFY(seven->isSelected());  // the owner passes the selection back
    picker.setSelection(ArchiveFormat::tar);
    QVERIFY(!seven->isSelected() && picker.tile(ArchiveFormat::tar)->isSelected());
  }

  void passwordFieldsRevealOnTheirOwn() {
    QWidget screen;
    auto* first = new ArchiverPasswordField(QStringLiteral("Password"), &screen);
    auto* second = new ArchiverPasswordField(QStringLiteral("Repeat Password"), &screen);
    QCOMPARE(second->entry()->placeholderText(), QStringLiteral("Password"));
    QSignalSpy edits(first, &ArchiverPasswordField::passwordEdited);
    QSignalSpy submits(first, &ArchiverPasswordField::submitted);
    QTest::keyClicks(first->entry(), QStringLiteral("pw"));
    QCOMPARE(edits.count(), 2);
    QCOMPARE(edits.last().first().toString(), QStringLiteral("pw"));
    QCOMPARE(first->entry()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(first->revealButton(), Qt::LeftButton);
    QVERIFY(first->isRevealed());
    QCOMPARE(first->entry()->echoMode(), QLineEdit::Normal);
    QCOMPARE(first->password(), QStringLiteral("pw"));  // switching keeps the text
    QVERIFY(!second->isRevealed());
    QCOMPARE(second->entry()->echoMode(), QLineEdit::Password);
    QTest::keyClick(first->entry(), Qt::Key_Return);
    QCOMPARE(submits.count(), 1);
    // A write from the owner is no edit.
    first->setPassword(QStringLiteral("other"));
    QCOMPARE(edits.count(), 2);
  }

  void infoBlockWrapsItsDetail() {
    ArchiverOptionInfoBlock block(QStringLiteral("Move to Trash"),
                                  QStringLiteral("After a successful extraction the archive is moved to the Trash, "
                                                 "where it can be restored from until the Trash is emptied."));
    block.resize(160, block.heightForWidth(160) > 0 ? block.heightForWidth(160) : 200);
    auto* detail = block.findChild<QLabel*>(QStringLiteral("optionInfoDetail"));
    QVERIFY(detail && detail->wordWrap());
    QVERIFY(detail->heightForWidth(160) > detail->fontMetrics().height() * 2);
  }
};

QUILLORA_TEST_MAIN(ArchiverSmallControlsTest)
#include "test_archiver_small_controls.moc"
