#pragma once
// The two sheets an exam card of the family's exam list opens: the student's admit card (with
// its printed hall ticket) and an exam's result sheet. Both read their object when shown.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"
#include "features/print/pdf_blocks.h"

#include <functional>
#include <optional>

class QProgressBar;
class QVBoxLayout;

namespace kavrel::results {

// A time of day as the date sheet writes it: "09:30:00" -> "09:30"; shorter texts as they are.
QString examClock(const Json &value);
// A mark: "—" when unreadable, whole numbers without decimals, else one decimal.
QString examNumber(const Json &value);

// A sheet with a title that loads its object when shown: a thin bar while loading, a note with
// the failure's message, or the body built from the object.
class ExamSheet : public BottomSheet {
  Q_OBJECT
public:
  using Loader = std::function<QCoro::Task<Json>()>;
  using Body = std::function<QWidget *(const Json &, ExamSheet *)>;
  ExamSheet(QWidget *parent, QString title, Loader loader, Body body);
  bool loading() const { return loading_; }
  QWidget *content() const { return content_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> load();
  Loader loader_;
  Body body_;
  bool started_ = false;
  bool loading_ = false;
  QProgressBar *bar_;
  QVBoxLayout *slot_;
  QWidget *content_ = nullptr;
};

// The admit card's fact lines ("Hall ticket no: …"), and a paper's subtitle on the card.
QStringList admitFacts(const Json &ticket);
QString admitPaperLine(const Json &paper);
QWidget *admitCardBody(const Json &ticket);
QString hallTicketJob(const Json &ticket);
// What the printed hall ticket holds, before it is laid out.
struct HallTicketDoc {
  QString title, subtitle;
  std::vector<PdfFact> facts;
  std::vector<QStringList> rows; // Subject, Date, Time, Room, Max
  QString instructions;
};
HallTicketDoc hallTicketDoc(const Json &ticket);
PdfSection hallTicketPage(const Json &ticket);

// Whether the result sheet shows only the not-published note.
bool resultUnpublished(const Json &result);
QString resultSubtitle(const Json &subject);
QString resultMarks(const Json &subject);
QString resultTotal(const Json &result);
// "2 paper(s) still to be marked." when `awaiting_papers` is a number above 0.
std::optional<QString> resultAwaiting(const Json &result);
QWidget *examResultBody(const Json &result);

// Opens the sheets for an exam object; `childId` for a parent's view of a child.
ExamSheet *openAdmitCard(QWidget *from, const Json &exam);
ExamSheet *openExamResults(QWidget *from, const Json &exam, std::optional<QString> childId);

} // namespace kavrel::results
