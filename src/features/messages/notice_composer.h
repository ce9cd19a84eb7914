#pragma once
// The office's notice composer: one notice printed on the notice letterhead (school, office line,
// reference, date and signatory) one, two or four to a sheet for cutting apart, and kept as a
// saved notice template.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/common/loading_screen.h"
#include "features/print/pdf_element.h"

#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavrel {
class KavrelApi;
class KvPicker;
}

namespace kavrel::messages {

struct NoticeLetterhead {
  QString school, office, reference, date, signatory;

  static NoticeLetterhead defaults(const QString &schoolName);
  // Missing or null keys take the fallback's field; other values their text form.
  static NoticeLetterhead fromJson(const Json &map, const NoticeLetterhead &fallback);
  Json toJson() const;
  bool operator==(const NoticeLetterhead &) const = default;
};

// "05 Mar, 2026 14:07", local time now.
QString noticeStamp();
// The saved notice's data, keys in the service's order.
Json noticeTemplateData(const QString &body, const NoticeLetterhead &letterhead, const QString &perPage, const QString &title);
// The notice on its letterhead, `copies` (held to 1–4) to a sheet with cut lines between them.
PdfSection noticeLetterheadPage(const NoticeLetterhead &letterhead, const QString &title, const QString &body, int copies);

class NoticeComposerScreen : public LoadingScreen {
  Q_OBJECT
public:
  NoticeComposerScreen(std::optional<Json> savedNotice, std::optional<Announcement> published, QWidget *parent = nullptr);

  // The five fields trimmed; a blank signatory is the principal.
  NoticeLetterhead letterhead() const;
  QString perPage() const { return perPage_; }
  const std::optional<std::vector<Announcement>> &notices() const { return notices_; }
  const std::optional<QString> &pickedId() const { return pickedId_; }
  QLineEdit *titleField() const { return title_; }
  QPlainTextEdit *bodyField() const { return body_; }
  QCheckBox *saveAsTemplate() const { return keep_; }
  QCheckBox *schoolHeader() const { return schoolHeader_; }
  KvPicker *noticePicker() const { return picker_; }

  void choosePerPage(const QString &value);
  void pickNotice(const QString &id);
  QCoro::Task<bool> submit(bool quiet = false);
  QCoro::Task<void> print();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawPicker();
  void say(const QString &text);

  QString perPage_ = u"1"_s;
  bool busy_ = false;
  std::optional<std::vector<Announcement>> notices_;
  std::optional<QString> pickedId_;
  QLineEdit *title_ = nullptr;
  QPlainTextEdit *body_ = nullptr;
  QLineEdit *school_ = nullptr, *office_ = nullptr, *reference_ = nullptr, *date_ = nullptr, *signatory_ = nullptr;
  QCheckBox *keep_ = nullptr, *schoolHeader_ = nullptr;
  KvPicker *picker_ = nullptr;
  QWidget *pickerHost_ = nullptr;
  QPushButton *printButton_ = nullptr, *submitButton_ = nullptr;
};

// The record module's tool and row action: a blank composer, or one filled from a saved notice.
QCoro::Task<void> composeNotice(QWidget *context, KavrelApi &api, Json rows);
QCoro::Task<void> editAndPrintNotice(QWidget *context, KavrelApi &api, Json row);

} // namespace kavrel::messages
