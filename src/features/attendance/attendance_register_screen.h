#pragma once
// What was marked for the students on one day: a row per record with the name and status,
// counts per status, a status filter, a search and a CSV export. It only reads.
#include "features/attendance/handoff.h"
#include "features/attendance/register_models.h"
#include "features/common/loading_screen.h"

#include <QAbstractListModel>
#include <QDate>
#include <QFuture>
#include <QHash>
#include <map>

class QBoxLayout;
class QLabel;
class QListView;
class QToolButton;

namespace kavrel {
class PlatformSearch;
class DateControl;
} // namespace kavrel

namespace kavrel::attendance {

class MessageBlock;

// The shown records: name and status of each.
struct DayRecord {
  QString name, date, status;
};

class DayRecordsModel : public RowsModel<DayRecord> {
  Q_OBJECT
public:
  using RowsModel::RowsModel;
  using Row = DayRecord;
  QVariant data(const QModelIndex &index, int role) const override;
};

class AttendanceRegisterScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AttendanceRegisterScreen(QString title = u"Student attendance"_s, QWidget *parent = nullptr);

  DayRecordsModel *model() const { return model_; }
  MessageBlock *message() const { return message_; }
  QToolButton *exportButton() const { return export_; }
  QDate date() const { return to_; }
  const std::vector<Json> &records() const { return records_; }
  QHash<QString, qsizetype> counts() const;
  std::vector<DayRecordsModel::Row> visible() const;
  QString nameOf(const Json &record) const;

  void setDate(const QDate &day);
  void setFilter(const QString &status); // "all", "present", "absent", "late"
  void setSearch(const QString &text);
  QString exportName() const;
  QString exportText() const;
  QCoro::Task<void> exportVisible();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  struct Loaded {
    QString date;
    std::vector<Json> records;
    QHash<QString, QString> names;
  };
  void sync();
  void buildStatusBar();

  QString title_;
  QDate from_, to_;
  std::vector<Json> records_;
  QHash<QString, QString> names_;
  std::optional<QFuture<QHash<QString, QString>>> roster_;
  bool booted_ = false;
  QString filter_ = u"all"_s;
  QString search_;
  Handoff<Loaded> fetched_;

  DayRecordsModel *model_;
  QToolButton *export_;
  DateControl *dateButton_;
  QBoxLayout *statusSlot_;
  QWidget *statusBar_ = nullptr;
  PlatformSearch *searchField_;
  QListView *list_;
  MessageBlock *message_;
};

} // namespace kavrel::attendance
