#include "platform/testing/test_registry.h"
#include "platform/media/converted_picture_budget.h"

#include <QtTest>
#include <memory>
#include <vector>

namespace budget_test {

constexpr size_t kOneMiB = size_t(1) << 20;

struct Wish {
  size_t pictureBytes;
  int pictures;
};

}  // namespace budget_test

using budget_test::kOneMiB;
using budget_test::Wish;

Q_DECLARE_METATYPE(std::vector<Wish>)
Q_DECLARE_METATYPE(std::vector<int>)

class ConvertedPictureBudgetTest : public QObject {
  Q_OBJECT

 private slots:
  // Writers that are in the budget together never get more than it holds between them, none
  // more than it asked for, and what a small wish leaves goes to the others in equal parts.
  void writersTogetherStayWithinTheirFairShares_data() {
    QTest::addColumn<size_t>("total");
    QTest::addColumn<std::vector<Wish>>("wishes");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("one writer, room for all") << 400 * kOneMiB << std::vector<Wish>{{3 * kOneMiB, 120}} << std::vector<int>{120};
    QTest::newRow("one writer, capped") << 384 * kOneMiB << std::vector<Wish>{{4 * kOneMiB, 120}} << std::vector<int>{96};
    QTest::newRow("two screens halve it")
        << 384 * kOneMiB << std::vector<Wish>{{3 * kOneMiB, 120}, {3 * kOneMiB, 120}} << std::vector<int>{64, 64};
    QTest::newRow("a small window leaves the rest")
        << 384 * kOneMiB << std::vector<Wish>{{3 * kOneMiB, 120}, {kOneMiB / 4, 120}} << std::vector<int>{118, 120};
    QTest::newRow("three of different sizes")
        << 300 * kOneMiB << std::vector<Wish>{{2 * kOneMiB, 120}, {kOneMiB, 60}, {4 * kOneMiB, 120}}
        << std::vector<int>{60, 60, 30};
    QTest::newRow("the minimum while it fits")
        << 100 * kOneMiB << std::vector<Wish>{{3 * kOneMiB, 120}, {3 * kOneMiB, 120}}
        << std::vector<int>{ConvertedPictureBudget::kMinimumPictures, ConvertedPictureBudget::kMinimumPictures};
    QTest::newRow("a minimum that does not fit shrinks for all")
        << 32 * kOneMiB << std::vector<Wish>{{3 * kOneMiB, 120}, {3 * kOneMiB, 120}} << std::vector<int>{5, 5};
    QTest::newRow("a small wish within the shrunk minimum")
        << 40 * kOneMiB << std::vector<Wish>{{3 * kOneMiB, 120}, {kOneMiB, 2}, {4 * kOneMiB, 120}} << std::vector<int>{5, 5, 5};
  }
  void writersTogetherStayWithinTheirFairShares() {
    QFETCH(size_t, total);
    QFETCH(std::vector<Wish>, wishes);
    QFETCH(std::vector<int>, expected);
    ConvertedPictureBudget budget([total] { return total; });
    std::vector<std::shared_ptr<ConvertedPictureBudget::Share>> shares;
    for (const Wish& wish : wishes) shares.push_back(budget.join(wish.pictureBytes, wish.pictures));
    size_t sum = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
      QVERIFY2(shares[i]->pictures() == expected[i],
               qPrintable(QStringLiteral("writer %1 has %2, not %3").arg(i).arg(shares[i]->pictures()).arg(expected[i])));
      sum += size_t(shares[i]->pictures()) * wishes[i].pictureBytes;
    }
    QCOMPARE(budget.sharedBytes(), sum);
    QVERIFY2(sum <= total, qPrintable(QStringLiteral("%1 of %2 bytes").arg(sum).arg(total)));
  }

  // Screens and windows recorded at once, more than the budget gives every one its minimum:
  // the shares still add up to no more than the budget, all alike for writers alike, and none is
  // left without a picture; the writer that would leave one is refused and takes nothing from the
  // others, and a place freed is taken again.
  void manyWritersNeverOverrunTheBudget() {
    constexpr size_t total = 384 * kOneMiB;
    constexpr size_t picture = size_t(1920) * 1080 * 3 / 2;
    ConvertedPictureBudget budget([] { return total; });
    std::vector<std::shared_ptr<ConvertedPictureBudget::Share>> shares;
    for (;;) {
      auto share = budget.join(picture, 120);
      if (!share) break;
      shares.push_back(std::move(share));
      const int each = shares.front()->pictures();
      QVERIFY2(each >= 1, qPrintable(QStringLiteral("%1 writers").arg(shares.size())));
      for (const auto& other : shares) QCOMPARE(other->pictures(), each);
      QVERIFY2(budget.sharedBytes() <= total,
               qPrintable(QStringLiteral("%1 writers hold %2 of %3 bytes").arg(shares.size()).arg(budget.sharedBytes()).arg(total)));
      QVERIFY(shares.size() <= total / picture);
    }
    QCOMPARE(shares.size(), total / picture);
    QCOMPARE(budget.writers(), int(shares.size()));
    QCOMPARE(shares.front()->pictures(), 1);
    shares.pop_back();
    QVERIFY(budget.join(kOneMiB / 4, 120));  // a small window's writer fits where a screen's left
    QVERIFY(budget.sharedBytes() <= total);
    QCOMPARE(shares.front()->pictures(), 1);
  }

  // A writer that finishes gives its share back at once; the budget's size is asked for again
  // only once every writer has left.
  void aWriterThatLeavesGivesItsShareBack() {
    size_t total = 384 * kOneMiB;
    int asked = 0;
    ConvertedPictureBudget budget([&] {
      ++asked;
      return total;
    });
    auto first = budget.join(3 * kOneMiB, 120);
    auto second = budget.join(3 * kOneMiB, 120);
    QCOMPARE(first->pictures(), 64);
    total = 96 * kOneMiB;  // what a later look would find
    auto third = budget.join(3 * kOneMiB, 120);
    QCOMPARE(asked, 1);
    QCOMPARE(first->pictures(), 42);
    second.reset();
    third.reset();
    QCOMPARE(first->pictures(), 120);
    QCOMPARE(budget.totalBytes(), 384 * kOneMiB);
    first.reset();
    QCOMPARE(budget.sharedBytes(), size_t(0));
    auto again = budget.join(3 * kOneMiB, 120);
    QCOMPARE(asked, 2);
    QCOMPARE(again->pictures(), 32);
  }
};

QUILLORA_TEST_MAIN(ConvertedPictureBudgetTest)
#include "test_converted_picture_budget.moc"
