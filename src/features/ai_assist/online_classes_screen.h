#pragma once
// Where teachers (for the sections they teach) and principals (for any section, picking the
// teacher) schedule, list, start, edit, copy and delete online classes.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace kavrel::academic {
enum class ClassStatus;
}

namespace kavrel::ai_assist {

class ClassTicker;

// The query, trimmed and in lower case, is empty or found in the title, class, section or subject.
bool onlineClassMatches(const Json &row, const QString &query);
// "5-A" from "Class 5" and "Section A".
QString classPlace(const Json &row);
// "Today 10:00", "Tomorrow 09:30", "05 Mar 14:00".
QString shortClassTime(const Json &row, const QDate &today);
// The sections a teacher may pick: those they teach or are class teacher of, or all when none.
std::vector<Json> pickableSections(const std::vector<Json> &sections, const std::vector<Json> &timetable,
                                   const std::optional<QString> &staffId, bool adminView);
// One subject per name (the last id of a name), sorted by name; only the class's own and the shared.
std::vector<Json> subjectChoices(const std::vector<Json> &subjects, const std::optional<QString> &classId);

struct ClassForm {
  QString title;
  std::optional<QString> sessionId, classId, sectionId, subjectId, teacherId;
  QString date, start, end;
};

class OnlineClassesScreen : public LoadingScreen {
  Q_OBJECT
public:
  // `withForm` opens the scheduling form at once (the principal's "add" address).
  explicit OnlineClassesScreen(bool adminView, bool withForm = false, QWidget *parent = nullptr);

  bool adminView() const { return adminView_; }
  const std::vector<Json> &classes() const { return online_; }
  std::vector<Json> shown() const;
  std::optional<Json> runningClass() const;
  const ClassForm &form() const { return form_; }
  bool formOpen() const { return formOpen_; }
  const std::optional<Json> &edited() const { return edited_; }
  const std::vector<Json> &sections() const { return sections_; }
  void setStatusFilter(std::optional<academic::ClassStatus> filter);
  void setSearch(const QString &text);
  void openForm();
  void closeForm();
  void editRow(const Json &row);
  void chooseClass(const std::optional<QString> &classId);
  void setFormValue(const char *key, const QString &value);
  QCoro::Task<void> save();
  QCoro::Task<void> remove(Json row);
  QCoro::Task<void> refreshClasses();
  QCoro::Task<void> pickDay();
  QCoro::Task<void> pickClock(bool start);
  Json body() const;
  ClassTicker *ticker() const { return ticker_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  void resizeEvent(QResizeEvent *e) override;

private:
  int gridColumns() const;
  void clearForm();
  void redraw();
  QWidget *classRow(const Json &row, QWidget *host);
  QWidget *formCard(QWidget *host);
  void showActions(const Json &row);

  bool adminView_;
  std::optional<StaffRecord> staff_;
  std::vector<StaffRecord> allStaff_;
  std::vector<Json> sessions_, classList_, sections_, subjects_, online_;
  bool saving_ = false;
  bool formOpen_ = false;
  std::optional<Json> edited_;
  ClassForm form_;
  std::optional<academic::ClassStatus> filter_;
  QString search_;
  quint64 refreshTicket_ = 0;
  int shownColumns_ = 0;
  QVBoxLayout *column_ = nullptr;
  QVBoxLayout *top_ = nullptr;
  QVBoxLayout *body_ = nullptr;
  QLineEdit *searchField_ = nullptr;
  QLineEdit *titleEdit_ = nullptr;
  ClassTicker *ticker_;
};

} // namespace kavrel::ai_assist
