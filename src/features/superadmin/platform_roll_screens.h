#pragma once
// The platform-wide roll's student pages: the add and edit form, the full record, and the
// record pieces the staff pages share.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ErpApi;
} // namespace kavrel

namespace kavrel {
class DateControl;
}

namespace kavrel::superadmin {

// A titled card of label-value lines; an empty value reads "—".
QWidget *rollSection(const QString &title, const QList<QPair<QString, QString>> &lines);
// The school the administrator has entered, else the row's own school name.
QString rollSchoolName(const QWidget *context, const Json &row);
// The "Portal access" lines of a row.
QList<QPair<QString, QString>> portalLines(const Json &row);
// The roll's field: a caption over a line edit (named `key`) holding the row's text.
QLineEdit *rollField(QVBoxLayout *col, const QString &key, const QString &caption, const QString &initial);
// A full-page form or record: the app bar titled `title`, then `page` in a 560-wide column.
void rollPage(QWidget *screen, const QString &title, QWidget *page);

// What the roll's add and edit forms share: the typed fields, the required-field sentence, the
// red failure above the button, "Saving…" while the one write runs, and the page closing once
// it succeeded.
class RollFormScreen : public QWidget {
  Q_OBJECT
public:
  QCoro::Task<void> save();
  bool saving() const { return saving_; }
  QString errorText() const;
  // What a save sends, as typed.
  QHash<QString, QString> values() const;

protected:
  RollFormScreen(std::optional<Json> row, QWidget *parent);
  bool adding() const { return !row_; }
  // The error line and the button under the fields of `col`, then the page titled `title`.
  void finish(QVBoxLayout *col, QWidget *page, const QString &title);
  // The sentence for a required field left empty; nothing when the form may be sent.
  virtual std::optional<QString> missing(const QHash<QString, QString> &values) const = 0;
  virtual QCoro::Task<void> send(ErpApi &erp, QHash<QString, QString> values) = 0;
  virtual QString submitLabel() const = 0;
  virtual QString doneMessage() const = 0;
  // The choices held beside the text fields (gender, section, status).
  virtual void addChoices(QHash<QString, QString> &values) const = 0;

  const std::optional<Json> row_;
  QHash<QString, QLineEdit *> edits_;

private:
  bool saving_ = false;
  QLabel *error_ = nullptr;
  QPushButton *submit_ = nullptr;
};

class PlatformStudentFormScreen : public RollFormScreen {
  Q_OBJECT
public:
  explicit PlatformStudentFormScreen(std::optional<Json> row = std::nullopt, QWidget *parent = nullptr);

protected:
  void showEvent(QShowEvent *e) override;
  std::optional<QString> missing(const QHash<QString, QString> &values) const override;
  QCoro::Task<void> send(ErpApi &erp, QHash<QString, QString> values) override;
  QString submitLabel() const override;
  QString doneMessage() const override;
  void addChoices(QHash<QString, QString> &values) const override;

private:
  QCoro::Task<void> loadSections();
  void placeSectionPicker();

  QString gender_, section_, status_;
  DateControl *birth_ = nullptr;
  QString keptBirth_; // the stored value when it is not a day
  std::vector<std::pair<QString, QString>> sections_;
  bool started_ = false;
  QVBoxLayout *sectionBox_ = nullptr;
};

// The list's row at once, then the record, its guardians and its placement as they are read;
// a part that cannot be read says so in its place.
class PlatformStudentDetailScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PlatformStudentDetailScreen(Json row, QWidget *parent = nullptr);
  const Json &record() const { return s_; }
  bool loading() const { return busy() || state() == State::loading; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *guardiansCard() const;

  Json s_;
  bool refreshFailed_ = false;
  std::optional<std::vector<Json>> guardians_;
  std::optional<QString> guardiansError_;
  QString placement_, year_;
  QVBoxLayout *column_;
};

// The dataset's row actions and create screen for students and staff.
void provideRollScreens();

} // namespace kavrel::superadmin
