#pragma once
// What the homework pages share: the session and API of a widget, the wait line of an AI
// request (progress, Cancel), file lines with Remove, picking files under a size limit,
// closing a pushed page, and a labelled date field with Clear.
#include "core/values/json.h"
#include "features/common/date_control.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KavrelApi;
class PlatformTapField;
} // namespace kavrel

namespace kavrel::homework {

using namespace Qt::StringLiterals;

// The API over the widget's session, or null when there is none.
KavrelApi *apiOf(const QWidget *w);

// The line shown while an AI request runs: a moving bar, what is happening and "Cancel".
// Cancelling only stops waiting: what was typed is never touched.
class AiWait : public QWidget {
  Q_OBJECT
public:
  explicit AiWait(QWidget *parent = nullptr);
  void start(const QString &text);
  void setText(const QString &text);
  void stop();
  bool running() const { return running_; }
  QPushButton *cancelButton() const { return cancel_; }

Q_SIGNALS:
  void cancelled();

private:
  QLabel *text_;
  QPushButton *cancel_;
  bool running_ = false;
};

// A page of hand-ins the AI may check: the wait line over the scrolled column the page fills;
// cancelling the wait calls `onCancel`. The page's layout is handed back for what goes under.
struct CheckingPage {
  QWidget *content;
  QVBoxLayout *stack;
  AiWait *wait;
};
CheckingPage checkingPage(QWidget *parent, QVBoxLayout *&column, std::function<void()> onCancel);

// One line per attachment: a PDF or image icon, the name, and "Remove" (when onRemove is set).
void addFileLines(QVBoxLayout *column, const std::vector<Json> &files, std::function<void(int)> onRemove,
                  QWidget *parent);

// The most files one homework, or one hand-in, carries: what their requests are sized for.
inline constexpr int kMaxHomeworkFiles = 8;

// Lets the user pick files with these extensions; each over `limit` bytes is refused with a
// snack bar of its name and `tooBig`; the rest come back as attachment objects typed by `typeOf`,
// at most `room` of them: past that, or with no room at all, the snack bar says `tooMany`.
QCoro::Task<std::vector<Json>> pickAttachments(QWidget *context, QStringList extensions, qint64 limit, QString tooBig,
                                               QString (*typeOf)(const QString &), int room, QString tooMany);

// A teacher's comment in italics between curly quotes.
QLabel *quotedFeedback(const QString &text, QWidget *parent);

// Takes the page off the navigator's stack (or just deletes it when it was not pushed).
void closePage(QWidget *page);

// A labelled date: "Select…" or the long date, with Clear when set; a tap opens the picker from
// `firstDay` (asked as it opens; 1 Jan 2000 when it gives no day) to 1 Jan 2100. Each pick and
// clear is handed on as "yyyy-MM-dd" or "".
DateControl *hwDateField(const QString &label, const QString &value, std::function<QString()> firstDay,
                         std::function<void(QString)> onChanged, QWidget *parent = nullptr);

} // namespace kavrel::homework
