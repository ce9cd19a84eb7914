#pragma once
// An exam's results ranked across the whole class with section ranks and subject toppers, as
// the backend ranks them; filtered by section and top places, exported as CSV or a printed
// table, and the way into the awards sheet.
#include "core/values/json.h"
#include "features/results/results_kit.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel::results {

// What the screen reads of a merit-list reply; the filters act on its rows.
struct MeritView {
  Json list;
  QString section; // empty: the whole class
  QString show;    // "3", "10", "25"; empty: everyone

  QString title() const;
  QStringList sections() const;
  QStringList subjects() const;
  std::vector<Json> rows() const;
  QStringList headers() const;
  // "AB" for a subject sat absent, "—" for a subject with no entry, else the marks.
  QString cell(const Json &row, const QString &subject) const;
  QList<QStringList> table() const;
  QString fileName() const;
  // "Sections A, B ranked together · results not yet published to families"
  QString subtitle() const;
};

class MeritListScreen : public ExamObjectScreen {
  Q_OBJECT
public:
  explicit MeritListScreen(QWidget *parent = nullptr);

  void chooseExam(const QString &id);
  void setSection(const QString &section);
  void setShow(const QString &show);
  QCoro::Task<void> exportCsvFile();
  QCoro::Task<void> print();
  QCoro::Task<void> giveAwards();

  const std::optional<Json> &meritList() const { return state_.object; }
  MeritView view() const;
  QToolButton *exportButton() const { return export_; }
  QToolButton *printButton() const { return print_; }
  QPushButton *awardsButton() const { return awards_; }
  QWidget *body() const { return body_; }

private:
  void presentObject() override;
  void redraw();
  void redrawPickers();
  QWidget *rowCard(const MeritView &v, const Json &row, QWidget *parent);

  QString section_, show_;
  QToolButton *export_;
  QToolButton *print_;
  QPushButton *awards_;
  QVBoxLayout *pickerSlot_;
  QWidget *pickers_ = nullptr;
  QWidget *body_ = nullptr;
};

} // namespace kavrel::results
