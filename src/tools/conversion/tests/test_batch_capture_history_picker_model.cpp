#include "platform/testing/test_registry.h"

#include "tools/conversion/batch_capture_history_picker_model.h"
#include "tools/conversion/tests/conversion_test_support.h"

#include <QTest>

namespace {

struct PickerFixture {
  ConversionFixture conversion;
  bool networkEnabled = true;
  int closes = 0;
  std::optional<QList<CaptureHistoryItem>> added;

  std::unique_ptr<BatchCaptureHistoryPickerModel> makeModel(QSet<QString> alreadyQueued = {}) {
    BatchCaptureHistoryPickerContext context;
    context.alreadyQueuedIDs = std::move(alreadyQueued);
    context.onAdd = [this](const QList<CaptureHistoryItem>& items) { added = items; };
    BatchCaptureHistoryPickerModel::Collaborators collaborators;
    collaborators.logManager = conversion.log.get();
    collaborators.webStore = [this] { return &conversion.web; };
    collaborators.webCaptureNetworkEnabled = [this] { return networkEnabled; };
    collaborators.closePicker = [this] { ++closes; };
    return std::make_unique<BatchCaptureHistoryPickerModel>(context, collaborators);
  }
  QStringList names(const QList<CaptureHistoryItem>& items) {
    QStringList result;
    for (const CaptureHistoryItem& item : items) result << item.displayName(*conversion.log, &conversion.web);
    return result;
  }
};

}  // namespace

class TestBatchCaptureHistoryPickerModel : public QObject {
  Q_OBJECT

 private slots:
  void offersConvertibleImagesNotYetQueued() {
    PickerFixture f;
    f.conversion.addShot(QStringLiteral("alpha.png"));
    f.conversion.addShot(QStringLiteral("beta.png"));
    f.conversion.log->addEvent(f.conversion.history.write(QStringLiteral("movie.mov"), "mov"), HistoryRecordType::recording);
    f.conversion.log->addEvent(f.conversion.history.write(QStringLiteral("doc.pdf"), "%PDF-1.4\n"),
                               HistoryRecordType::screenshot);
    const QString page = f.conversion.history.write(QStringLiteral("page.png"), "png", f.conversion.history.home.filePath("Web"));
    f.conversion.web.add(page, QDateTime::currentDateTime().addDays(-1));

    auto model = f.makeModel();
    QCOMPARE(f.names(model->candidateItems()).size(), 3);
    QVERIFY(f.names(model->candidateItems()).contains(QStringLiteral("page.png")));
    f.networkEnabled = false;
    QVERIFY(!f.names(model->candidateItems()).contains(QStringLiteral("page.png")));

    QString alphaID;
    for (const CaptureHistoryItem& item : model->candidateItems())
      if (item.displayName(*f.conversion.log, &f.conversion.web) == QLatin1String("alpha.png")) alphaID = item.id();
    auto queued = f.makeModel({alphaID});
    QCOMPARE(f.names(queued->candidateItems()), QStringList{"beta.png"});
  }

  // Ticks hidden by the search are neither handed over nor touched by Select All.
  void theSearchDecidesWhatIsHandedOver() {
    PickerFixture f;
    f.conversion.addShot(QStringLiteral("alpha.png"));
    f.conversion.addShot(QStringLiteral("beta.png"));
    auto model = f.makeModel();
    QVERIFY(!model->allFilteredSelected());
    model->toggleSelectAll();
    QVERIFY(model->allFilteredSelected());
    QCOMPARE(model->selected().size(), 2);
    model->setSearchText(QStringLiteral("  beta "));
    QCOMPARE(f.names(model->filteredItems()), QStringList{"beta.png"});
    model->toggleSelectAll();  // "Deselect All" of the one shown
    QCOMPARE(model->selected().size(), 1);
    model->setSearchText(QStringLiteral("zzz"));
    QVERIFY(model->filteredItems().isEmpty());
    QVERIFY(!model->allFilteredSelected());
    model->setSearchText(QStringLiteral("beta"));
    model->toggleSelection(model->filteredItems().first().id());
    model->setSearchText(QStringLiteral("alp"));
    model->addSelected();
    QCOMPARE(f.names(*f.added), QStringList{"alpha.png"});
    QCOMPARE(f.closes, 1);

    model->setLayoutModeRaw(QStringLiteral("mosaic"));
    QCOMPARE(model->layout(), BatchCaptureHistoryPickerLayout::list);
  }
};

QUILLORA_TEST_MAIN(TestBatchCaptureHistoryPickerModel)
#include "test_batch_capture_history_picker_model.moc"
