#pragma once

#include "archiver/archive_member_preview.h"

#include <QAbstractListModel>
#include <QWidget>
#include <optional>

class ArchiverStore;
class ExtractSession;
class QCheckBox;
class QListView;
class QStackedWidget;
class ToolsLabel;

// The listed members of the archive, with a tick box each while not the whole archive is to be
// extracted. Ticking writes the session's selection, and the "Extract All" flag follows whether
// every listed member is ticked.
class ArchiverExtractMemberListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { detailRole = Qt::UserRole + 1 };
  explicit ArchiverExtractMemberListModel(ExtractSession& session, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void reload();
  ExtractSession& m_session;
  QList<ArchiveMemberPreview> m_members;
};

// The second extract step: how many members, "Extract All", the inspection's warning and the
// members (or why no contents can be shown).
class ArchiverExtractReviewStepView : public QWidget {
  Q_OBJECT
 public:
  explicit ArchiverExtractReviewStepView(ArchiverStore& store, QWidget* parent = nullptr);

  // "1 item", "2000 items", else "Contents".
  static QString contentsCountText(const std::optional<int>& memberCount, bool hasResult);
  // Size and date joined by " — "; empty when neither is known.
  static QString memberDetailText(const ArchiveMemberPreview& member);

  QString countText() const;
  QCheckBox* extractAllBox() const { return m_extractAll; }
  QListView* memberList() const { return m_list; }
  bool showsUnavailableNotice() const;

 private:
  void refresh();
  ArchiverStore& m_store;
  ToolsLabel* m_count;
  QCheckBox* m_extractAll;
  QWidget* m_warning;
  ToolsLabel* m_warningText;
  QStackedWidget* m_content;
  QListView* m_list;
};
