#pragma once
// The office prints parent pickup passes: every student or chosen ones, optionally within one
// class, in one of five colours and either orientation, with a preview of the first few.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/certificates/pickup_pass.h"
#include "features/common/loading_screen.h"

#include <QSet>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QToolButton;
class QVBoxLayout;

namespace kavrel {

// "3 students · 7 pickup passes ready — Template 2, vertical.", or "Select students to print."
QString pickupSummary(int students, int passes, int templateIndex, bool horizontal);

class PickupPassScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PickupPassScreen(QWidget *parent = nullptr);

  struct Where {
    QString classId, className, sectionName;
  };
  Where where(const StudentRecord &s) const;
  std::vector<StudentRecord> inClass() const;
  std::vector<StudentRecord> targets() const;
  std::vector<StudentRecord> shownInList() const;
  std::vector<PickupPass> passes(const std::vector<StudentRecord> &students) const;
  QString school() const;
  const QString &validUpto() const { return validUpto_; }

  void setParticular(bool on);
  void chooseClass(const QString &id);
  void setSearch(const QString &text);
  void toggle(const QString &id, bool on);
  void selectAllShown(bool on);
  void setHorizontal(bool on);
  void chooseTemplate(int index);
  QCoro::Task<void> print();
  bool printing() const { return printing_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Read {
    std::vector<StudentRecord> students;
    std::vector<Json> classes, sections;
  };
  void redraw();
  void redrawList();
  void redrawTail();
  void syncPrintButton();
  void syncChecks();
  std::vector<StudentRecord> students_;
  std::vector<Json> classes_, sections_;
  std::optional<Read> read_;
  std::optional<QString> classId_;
  bool particular_ = false, horizontal_ = true, printing_ = false;
  QSet<QString> selected_;
  QString search_;
  int template_ = 0;
  QString validUpto_;
  QToolButton *printButton_ = nullptr;
  QListWidget *studentList_ = nullptr;
  QCheckBox *selectAll_ = nullptr;
  QVBoxLayout *column_ = nullptr, *list_ = nullptr, *tail_ = nullptr;
};

} // namespace kavrel
