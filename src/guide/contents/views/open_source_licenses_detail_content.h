#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class QAbstractButton;

// The attribution and licence notice of every outside library the programs link and of the
// outside programs Quillora runs (third_party_licences.h), in the "Open Source & Licenses" guide
// window; each link button opens its project's page in the default browser.
class OpenSourceLicensesDetailContent : public QWidget {
  Q_OBJECT
 public:
  explicit OpenSourceLicensesDetailContent(QWidget* parent = nullptr);

  // The column that holds the notices (at most 1200 wide, at the leading edge).
  QWidget* column() const { return m_column; }
  QList<QAbstractButton*> linkButtons() const { return m_links; }

  static QUrl sevenZipWebsite();
  static QUrl libwebpWebsite();

 private:
  QWidget* componentBlock(const QString& title, const QString& credit, const QString& licence,
                          const QString& linkLabel, const QUrl& link, const QString& usage);

  QWidget* m_column = nullptr;
  QList<QAbstractButton*> m_links;
};
