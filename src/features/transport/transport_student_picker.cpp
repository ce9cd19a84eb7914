/*
 * Lets the user pick one student from a bottom sheet that opens at once and fills when the student
 * list arrives. The search text and the loaded list feed one refill function, which filters with
 * matchingStudents and makes a row for each hit. A tap stores the student and accepts the sheet,
 * and the coroutine then returns that choice.
 */
#include "features/transport/transport_student_picker.h"

#include "core/api/erp_api.h"
#include "core/records/options.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

QString studentChoice(const StudentRecord &s) {
  Json j{{"first_name", s.firstName.toStdString()}, {"admission_no", s.admissionNo.toStdString()}};
  // The key is left out when there is no last name, rather than sent as an empty text.
  if (s.lastName) j["last_name"] = s.lastName->toStdString();
  return studentChoiceLabel(j);
}

// The cap is tested before each match, so a cap of 0 gives nothing. With 500 students, an empty
// query and the default cap, the first 200 come back.
std::vector<StudentRecord> matchingStudents(const std::vector<StudentRecord> &all, const QString &query, std::size_t cap) {
  const QString q = query.trimmed().toLower();
  std::vector<StudentRecord> out;
  for (const StudentRecord &s : all) {
    if (out.size() >= cap) break;
    if (q.isEmpty() || studentChoice(s).toLower().contains(q)) out.push_back(s);
  }
  return out;
}

QCoro::Task<std::optional<StudentRecord>> pickTransportStudent(QWidget *context) {
  ApiClient *client = sessionClientOf(context);
  auto *sheet = new BottomSheet(context ? context->window() : nullptr, 0.8);
  sheet->setObjectName(u"transportStudentPicker"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(10);
  QLabel *heading = plainLine(u"Select a student"_s, nullptr, Kv::ink, 16, 700);
  col->addWidget(heading);
  // No value means still loading; an empty vector means the read ended with nobody to list. The
  // refill function shows a different line for each.
  auto students = std::make_shared<std::optional<std::vector<StudentRecord>>>();
  auto query = std::make_shared<QString>();
  auto chosen = std::make_shared<std::optional<StudentRecord>>();
  auto *list = new QVBoxLayout;
  list->setSpacing(4);
  QPointer<BottomSheet> guard(sheet);
  auto fill = std::make_shared<std::function<void()>>();
  *fill = [guard, list, students, query, chosen] {
    if (!guard) return;
    clearLayout(list);
    if (!*students) {
      list->addWidget(plainLine(u"Loading students…"_s, nullptr, Kv::muted, 13, 500));
      return;
    }
    const std::vector<StudentRecord> shown = matchingStudents(**students, *query);
    if (shown.empty()) {
      QLabel *none = plainLine(u"No student matches that."_s, nullptr, Kv::muted, 13, 500);
      none->setObjectName(u"noStudentMatch"_s);
      list->addWidget(none);
      return;
    }
    for (const StudentRecord &s : shown) {
      auto *row = new PlatformRow({.icon = KvIcon::person, .title = s.name(), .subtitle = s.admissionNo, .onTap = [guard, chosen, s] {
                                     if (!guard) return;
                                     *chosen = s;
                                     guard->accept();
                                   }});
      row->setObjectName(u"studentChoice"_s);
      list->addWidget(row);
    }
    list->addStretch(1);
  };
  auto *search = new PlatformSearch(u"Name or admission no"_s, [query, fill](const QString &t) {
    *query = t;
    // The function is emptied once the sheet has closed, so a late search signal must find that
    // out before calling it.
    if (*fill) (*fill)();
  });
  search->setObjectName(u"studentSearch"_s);
  search->setAccessibleName(u"Name or admission no"_s);
  col->addWidget(search);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget;
  inner->setLayout(list);
  scroll->setWidget(inner);
  col->addWidget(scroll, 1);
  (*fill)();
  // opens now; the students are read while it shows, each time it opens (a failed read lists none)
  QCoro::Task<int> closed = openAndWait(sheet);
  // QCoro tasks start running when called, so the sheet is already open here although its end is
  // awaited only further down.
  search->setFocus();
  std::vector<StudentRecord> read;
  if (client) {
    try {
      read = co_await ErpApi(*client).allStudents();
    } catch (...) {
      read.clear();
    }
  }
  // The sheet may have been closed during the read, and its list layout is then gone.
  if (guard) {
    *students = std::move(read);
    (*fill)();
  }
  co_await std::move(closed);
  *fill = nullptr;
  // Only a row tap sets this, so a dismissed sheet returns none.
  co_return *chosen;
}

} // namespace kavrel::transport
