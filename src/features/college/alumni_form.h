#pragma once
// What the alumni directory and the graduate's own record share: the editable copy of one
// alumnus record with its save body, the form that edits it, and the message to alumni with the
// page that reports who got it.
#include "features/college/college_sheet.h"
#include "features/college/extras_kit.h"
#include "features/common/bottom_sheet.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace kavrel::college_extras {

class FormText;

// The six texts in the order of the save body.
inline constexpr const char *kAlumnusTexts[6] = {"email", "phone", "city", "organisation", "designation", "linkedin"};

struct AlumnusDraft {
  QString texts[6];
  std::optional<QString> occupation;
  bool consent = false;
  static AlumnusDraft of(const Json &record);
  QString &text(const char *key);
  // Every key, hidden fields' too: texts trimmed or null, the occupation or null, the consent.
  Json toJson() const;
};

// The occupation's label: "Employed", "Higher studies", "Own business", "Other".
QString occupationLabel(const QString &id);

// Edits a draft in place; `changed` runs after the occupation or the consent changed. `self`:
// the graduate's own record (only the consent's wording differs).
class AlumnusFields : public QWidget {
  Q_OBJECT
public:
  AlumnusFields(AlumnusDraft *draft, std::function<void()> changed, bool self = false, QWidget *parent = nullptr);
  FormText *field(const char *key) const;
  QCheckBox *consentBox() const { return consent_; }
  KvPicker *occupationPicker() const { return picker_; }
  void chooseOccupation(const QString &id);

private:
  void rebuild();
  AlumnusDraft *draft_;
  std::function<void()> changed_;
  bool self_;
  QVBoxLayout *box_;
  KvPicker *picker_ = nullptr;
  QCheckBox *consent_ = nullptr;
  std::vector<std::pair<QString, FormText *>> fields_;
};

// Corrects one graduate's record; closes with "<name>: record saved".
class AlumnusEditSheet : public college_core::CollegeSheet {
  Q_OBJECT
public:
  explicit AlumnusEditSheet(Json row, QWidget *parent = nullptr);
  AlumnusDraft &draft() { return draft_; }
  AlumnusFields *fields() const { return fields_; }

protected:
  QCoro::Task<void> submit(Json values) override;

private:
  Json row_;
  AlumnusDraft draft_;
  AlumnusFields *fields_;
};

// "12 alumni got it in the app. 1 has no email and no login."
QString sentSentence(const Json &reply);
// The line over the e-mail addresses, or nothing when every graduate reached can sign in.
QString byEmailLine(const Json &reply);
QString byEmailAddresses(const Json &reply);

// Writes one message to every batch or to one; accepted once the service took it, with its reply.
class WriteToAlumniSheet : public college_core::CollegeSheet {
  Q_OBJECT
public:
  explicit WriteToAlumniSheet(std::vector<Json> batches, QWidget *parent = nullptr);
  FormText *titleField() const { return title_; }
  FormText *messageField() const { return message_; }
  void chooseBatch(const QString &id) { batchId_ = id; }
  const Json &reply() const { return reply_; }
  Json sendBody() const;

protected:
  QCoro::Task<void> submit(Json values) override;

private:
  void recheck();
  QString batchId_;
  FormText *title_, *message_;
  Json reply_;
};

// Who got the message, and the addresses to write to by e-mail; "Done" closes it with
// "Sent in the app to <n>".
class MessageSentSheet : public BottomSheet {
  Q_OBJECT
public:
  explicit MessageSentSheet(Json reply, QWidget *parent = nullptr);
};

} // namespace kavrel::college_extras
