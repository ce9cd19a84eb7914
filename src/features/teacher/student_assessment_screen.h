#pragma once
// Teachers rate students in four categories, 1 to 5 stars once per term; families see the same
// ratings out of 10. The class overview lists a section's students with what is rated so far;
// the editor sets one student's stars and remarks for a term and lists the ratings given.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/loading_screen.h"
#include "features/teacher/teacher_data.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::teacher {

struct RatingCategory {
  const char *key;
  const char16_t *label;
};
inline constexpr RatingCategory kRatingCategories[] = {
    {"academics", u"Academics"}, {"sports", u"Sports"}, {"co_curricular", u"Co-curricular"}, {"behaviour", u"Behaviour"}};

QString ratingCategoryLabel(const QString &key);
struct RatingBand {
  QString label;
  Argb color;
};
RatingBand ratingBand(const Json &yearScore);
// "Academics · sports", or "Not rated yet".
QString ratedLine(const Json &row);
struct OverallChip {
  QString text;
  KvTone tone;
};
OverallChip overallChip(const Json &row);
std::vector<Json> ratingsBy(const std::vector<Json> &ratings, const std::optional<QString> &userId);

class StudentAssessmentScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentAssessmentScreen(QWidget *parent = nullptr);
  std::optional<QString> sectionId() const { return sectionId_; }
  const std::vector<Json> &rows() const { return rows_; }
  void pickSection(const QString &id);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  struct Loaded {
    std::optional<TeacherSections> sections;
    std::optional<QString> sectionId;
    std::vector<Json> rows;
  };
  void redrawHeading();
  void redraw();

  QVBoxLayout *column_;
  std::optional<TeacherSections> sections_;
  std::optional<QString> sectionId_;
  std::vector<Json> rows_;
  std::optional<Loaded> fetched_;
  bool classesFailed_ = false;
};

class StudentRatingEditor : public QWidget {
  Q_OBJECT
public:
  StudentRatingEditor(QString studentId, QString name, QWidget *parent = nullptr);
  bool busy() const { return busy_; }
  std::optional<QString> error() const { return error_; }
  QString term() const { return term_; }
  int rating(int category) const { return drafts_[category]; }
  QLineEdit *remarkField(int category) const { return remarks_[category]; }
  QPushButton *saveButton() const { return save_; }
  void setTerm(const QString &term);
  void tapStar(int category, int star);
  QCoro::Task<void> save();

Q_SIGNALS:
  // after a save, before the editor closes
  void saved();

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadCard();
  void seedDraft();
  void redraw();
  void redrawStars();

  bool started_ = false, busy_ = false, saving_ = false, mineOnly_ = true;
  QString id_, name_, term_ = u"Term 1"_s;
  std::optional<Json> card_;
  std::optional<QString> error_;
  int drafts_[4] = {0, 0, 0, 0};
  QLineEdit *remarks_[4] = {};
  QWidget *starRows_[4] = {};
  QVBoxLayout *column_;
  QPushButton *save_ = nullptr;
};

} // namespace kavrel::teacher
