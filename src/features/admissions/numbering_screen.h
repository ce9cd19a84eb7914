#pragma once
// How the school numbers its documents: one rule per document type with the next number the
// server will issue, and a sheet that edits a rule's format with a live sample.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"
#include "features/common/failure_as_said.h"

#include <QDate>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::admissions_records {

// The reset rules' labels and explanations; an unknown id is its own label and has none.
QString resetLabel(const QString &id);
QString resetExplanation(const QString &id);
// "Next number · resets every calendar year · 5 digits"
QString numberingCaption(const Json &rule);

// What the editor holds, as typed.
struct RuleDraft {
  QString prefix, separator = u"-"_s, digits = u"5"_s, suffix, next = u"1"_s, reset = u"yearly"_s;
  bool year = false, session = false, campus = false, active = true;
};
RuleDraft draftOf(const Json &rule);
// The rule's next_seq as a whole number; 0 when missing or unreadable.
qint64 currentSeq(const Json &rule);
// Digits held within 1..12; an unreadable text gives 1.
int padOf(const RuleDraft &d);
// Next number held within 1..2^31 - 1; an unreadable text gives `current`.
qint64 seqOf(const RuleDraft &d, qint64 current);
// The sentence for a typed next number past the server's 32-bit counter; nothing otherwise.
std::optional<QString> nextNumberProblem(const RuleDraft &d);
// "2026-27" for the academic year (1 April to 31 March) holding `today`.
QString sessionLabelOf(const QDate &today);
QString sampleOf(const RuleDraft &d, qint64 current, const QDate &today);
Json ruleSaveBody(const RuleDraft &d, qint64 current);

class RuleEditor : public BottomSheet {
  Q_OBJECT
public:
  RuleEditor(Json rule, QWidget *parent);
  QLineEdit *field(const QString &name) const;
  QCheckBox *flag(const QString &name) const;
  QString sample() const;
  QString errorText() const;
  QPushButton *saveButton() const { return save_; }
  RuleDraft draft() const;
  QCoro::Task<void> save();

private:
  void refresh();
  Json rule_;
  qint64 current_;
  QString reset_;
  QLabel *sample_, *error_, *explain_;
  QPushButton *save_;
  bool saving_ = false;
};

class NumberingScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit NumberingScreen(QWidget *parent = nullptr);
  const std::vector<Json> &rules() const { return rules_; }
  const QString &confirmation() const { return confirmation_; }
  QCoro::Task<void> edit(Json rule);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redrawTop();
  QWidget *card(const Json &rule);
  std::vector<Json> rules_;
  QString confirmation_;
  QVBoxLayout *top_ = nullptr;
  QWidget *page_ = nullptr;
};

} // namespace kavrel::admissions_records
