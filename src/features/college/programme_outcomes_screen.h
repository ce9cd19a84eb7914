#pragma once
// The principal's programme outcomes (POs) and programme-specific outcomes (PSOs) of each
// programme, and the college's attainment targets: the share of the marks at which a student
// reaches an outcome and the shares of students that give levels 1 to 3.
#include "features/college/extras_kit.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavrel::college_extras {

// The settings body for the typed target and three levels, or the sentence that refuses them.
struct TargetsRead {
  Json body;
  QString problem;
};
TargetsRead targetsBody(const QString &target, const QStringList &levels);
// The field text of a target or level read from the server: "60", "62.5", "—".
QString targetText(const Json &v);
// "PO4" for the fourth PO.
QString nextOutcomeCode(const QString &kind, const QStringList &kinds);

// One outcome while it is edited: the server's id (none for a new one), its kind and its two
// fields, owned by the row's editor.
struct OutcomeRow {
  std::optional<QString> id;
  QString kind = QStringLiteral("PO");
  std::optional<QString> bloom;
  QLineEdit *code = nullptr;
  QPlainTextEdit *statement = nullptr;
  QWidget *editor = nullptr;
  bool bad() const;
};

// Builds the editor of one outcome into `row`: the kind's pill (programme outcomes) or the
// Bloom level's drop-down (course outcomes), the code, a remove button and the statement.
// `changed` follows every edit, `removed` the remove button.
struct OutcomeEditorArgs {
  bool bloomPicker = false;
  QString hint;
  std::function<void()> changed;
  std::function<void(QWidget *editor)> removed;
  std::function<void(QWidget *editor, std::optional<QString> bloom)> bloomChanged;
};
void buildOutcomeEditor(OutcomeRow &row, const Json &record, const OutcomeEditorArgs &args);
// The row as read from a record: id, kind and Bloom level (a blank one is none).
OutcomeRow outcomeRowOf(const Json &record);
// Takes the row of `editor` out of `rows`; the editor is hidden at once and deleted later.
void dropOutcomeRow(std::vector<OutcomeRow> &rows, QWidget *editor);
bool anyBadOutcome(const std::vector<OutcomeRow> &rows);

class ProgrammeOutcomesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit ProgrammeOutcomesScreen(QWidget *parent = nullptr);
  const std::vector<OutcomeRow> &rows() const { return rows_; }
  std::optional<QString> selected() const { return selected_; }
  QLineEdit *targetField() const { return target_; }
  QLineEdit *levelField(int i) const { return levels_[i]; }
  QPushButton *saveButton() const { return save_; }
  QPushButton *saveTargetsButton() const { return saveTargets_; }
  void choose(const QString &programmeId);
  void add(const QString &kind);
  void removeRow(QWidget *editor);
  QCoro::Task<void> save();
  QCoro::Task<void> saveTargets();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> loadRows();
  void setRows(const std::vector<Json> &records);
  void appendRow(const Json &record);
  void drawPicker();
  void refreshState();

  std::vector<Json> programmes_;
  std::optional<QString> selected_, rowsFor_;
  std::vector<OutcomeRow> rows_;
  quint64 rowsTicket_ = 0;
  bool rowsLoading_ = false, saving_ = false, savingTargets_ = false;
  QVBoxLayout *pickerBox_;
  QWidget *outcomesCard_;
  QVBoxLayout *rowsBox_;
  QWidget *rowsNote_;
  QWidget *rowsBusy_;
  QLineEdit *target_;
  QLineEdit *levels_[3];
  QPushButton *save_, *saveTargets_;
};

} // namespace kavrel::college_extras
