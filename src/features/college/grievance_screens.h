#pragma once
// Student grievances: the student lodges one and follows the committee's answers in a thread,
// writes back, accepts the outcome or appeals once; the committee's desk answers, acknowledges,
// assigns and settles them; the principal sees the figures and chooses the committee and the
// days it has to respond. The server decides every change of status and the due days.
#include "features/college/college_sheet.h"
#include "features/college/extras_kit.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvPicker;
}

namespace kavrel::college_extras {

// "submitted", "under_review" and "appealed" wait for the committee and carry a due day.
bool awaitingResponse(const QString &status);
// The status's pill: "New" in amber, "Under review" in blue … any other as its own text.
KvChip *grievanceStatusPill(const QString &status, QWidget *parent = nullptr);
QString grievanceStatusLabel(const QString &status);

// One bubble of a grievance's thread: the student's account first, then the entries that say
// something or move the status.
struct ThreadEntry {
  bool committee = false;
  QString who, at;
  std::optional<QString> status, text;
};
std::vector<ThreadEntry> threadEntries(const Json &grievance);
QWidget *grievanceThread(const Json &grievance, QWidget *parent = nullptr);

// "Lodged 05 Mar 2025 · response due 20 Mar 2025".
QString lodgedLine(const Json &grievance);
// "Asha Rao · BCom · B24 · lodged 05 Mar 2025 · 3 days open".
QString deskFactsLine(const Json &grievance);
// The days typed on the principal's page: a whole number of at least one, or the sentence.
struct DaysRead {
  std::optional<qint64> days;
  QString problem;
};
DaysRead readResponseDays(const QString &typed);

class MyGrievancesScreen;

// One of the student's grievances with its thread, a reply field and the outcome's actions.
class MyGrievanceCard : public QWidget {
  Q_OBJECT
public:
  MyGrievanceCard(Json grievance, MyGrievancesScreen *screen, QWidget *parent = nullptr);
  QPlainTextEdit *textField() const { return text_; }
  QPushButton *button(const QString &name) const;
  bool appealMode() const { return appeal_; }
  void setAppealMode(bool on);
  QCoro::Task<void> run(QString action, Json body, QString success);

private:
  void redraw();
  Json g_;
  QPointer<MyGrievancesScreen> screen_;
  QPlainTextEdit *text_ = nullptr;
  QWidget *buttons_ = nullptr;
  bool appeal_ = false, busy_ = false;
};

// Lodges a grievance; closes with "Grievance submitted".
class LodgeSheet : public college_core::CollegeSheet {
  Q_OBJECT
public:
  explicit LodgeSheet(std::vector<Json> categories, QWidget *parent = nullptr);
  void chooseCategory(const QString &key);
  QLineEdit *subjectField() const { return subject_; }
  QPlainTextEdit *descriptionField() const { return description_; }
  Json saveBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  void recheck();
  std::optional<QString> category_;
  QLineEdit *subject_;
  QPlainTextEdit *description_;
};

class MyGrievancesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit MyGrievancesScreen(QWidget *parent = nullptr);
  QCoro::Task<void> lodge();
  MyGrievanceCard *card(const QString &id) const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  Json reply_;
  QLabel *intro_;
  QPushButton *lodge_;
};

// Every grievance, the awaiting ones unless settled ones are asked for; a row opens its desk.
class GrievanceDeskList : public QWidget {
  Q_OBJECT
public:
  GrievanceDeskList(std::vector<Json> committee, std::function<void()> changed, QWidget *parent = nullptr);
  QCoro::Task<void> reload();
  void setCommittee(std::vector<Json> committee) { committee_ = std::move(committee); }
  void setShowSettled(bool on);
  void open(const QString &id);
  const std::vector<Json> &rows() const { return rows_; }

private:
  void redraw();
  std::vector<Json> committee_;
  std::function<void()> changed_;
  std::optional<std::vector<Json>> held_;
  std::vector<Json> rows_;
  QString error_;
  bool showSettled_ = false;
  quint64 ticket_ = 0;
  QVBoxLayout *box_;
};

class CommitteeGrievancesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit CommitteeGrievancesScreen(QWidget *parent = nullptr);
  GrievanceDeskList *deskList() const { return list_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  GrievanceDeskList *list_ = nullptr;
};

class GrievanceDeskScreen : public CollegePage {
  Q_OBJECT
public:
  GrievanceDeskScreen(QString id, std::vector<Json> committee, QWidget *parent = nullptr);
  const Json &grievance() const { return g_; }
  QPlainTextEdit *messageField() const { return message_; }
  QPushButton *button(const QString &name) const;
  QCoro::Task<void> run(QString pathEnd, Json body, QString success);
  QCoro::Task<void> act(QString action, std::optional<QString> staffId = std::nullopt);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void recheck();
  QString id_;
  std::vector<Json> committee_;
  Json g_;
  bool acting_ = false;
  QString typed_;
  QPlainTextEdit *message_ = nullptr;
  QHash<QString, QPushButton *> buttons_;
};

class PrincipalGrievancesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit PrincipalGrievancesScreen(QWidget *parent = nullptr);
  bool changed() const;
  QLineEdit *daysField() const { return days_; }
  QPushButton *saveButton() const { return save_; }
  void toggleMember(const QString &id, bool on);
  const QStringList &selected() const { return selected_; }
  GrievanceDeskList *deskList() const { return list_; }
  QCoro::Task<void> save();
  QCoro::Task<void> reloadReport();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawReport();
  void recheck();
  Json settings_, report_;
  QStringList selected_;
  bool saving_ = false;
  QWidget *kpis_ = nullptr;
  QVBoxLayout *kpiBox_ = nullptr;
  QLineEdit *days_ = nullptr;
  QPushButton *save_ = nullptr;
  GrievanceDeskList *list_ = nullptr;
};

} // namespace kavrel::college_extras
