#pragma once
// The college's graduates: the principal's directory (counts, filters, a search, the export,
// corrections and writing to those who may be contacted) and the graduate's own record.
#include "core/values/export_text.h"
#include "features/college/alumni_form.h"

#include <QPointer>
#include <memory>

class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace kavrel::college_extras {

// "/api/erp/college/alumni?batch_id=42&occupation=employed&q=north+campus"; the bare path
// without filters or search.
QString alumniPath(const QString &batchId, const QString &occupation, const QString &search);
// A row's lines: "Employed · Analyst, Infosys" (or "Not known") and "a@b.c · 98450".
QString alumnusNowLine(const Json &row);
QString alumnusContactLine(const Json &row);
QStringList alumniHeader();
ExportRows alumniRows(const std::vector<Json> &rows);

class AlumniDirectoryScreen : public CollegePage {
  Q_OBJECT
public:
  explicit AlumniDirectoryScreen(QWidget *parent = nullptr);
  void setBatch(const QString &id);
  void setOccupation(const QString &id);
  QLineEdit *searchField() const { return search_; }
  QTimer *searchTimer() const { return timer_; }
  QPushButton *writeButton() const { return write_; }
  QToolButton *exportButton() const { return export_; }
  const std::vector<Json> &rows() const { return rows_; }
  QCoro::Task<void> edit(Json row);
  QCoro::Task<void> write();
  QCoro::Task<void> exportList();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redrawFilters();
  QWidget *rowTile(const Json &row);
  Json reply_;
  std::vector<Json> rows_;
  QString batch_, occupation_;
  QVBoxLayout *filters_;
  QLineEdit *search_;
  QTimer *timer_;
  QPushButton *write_;
  QToolButton *export_;
};

class MyAlumniRecordScreen : public CollegePage {
  Q_OBJECT
public:
  explicit MyAlumniRecordScreen(QWidget *parent = nullptr);
  AlumnusFields *fields() const { return fields_; }
  QPushButton *saveButton() const { return save_; }
  bool saved() const { return saved_; }
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redrawBanners();
  std::shared_ptr<AlumnusDraft> draft_;
  Json record_;
  bool saving_ = false, saved_ = false;
  QString saveError_;
  QPointer<AlumnusFields> fields_;
  QPointer<QVBoxLayout> banners_;
  QPushButton *save_;
};

} // namespace kavrel::college_extras
