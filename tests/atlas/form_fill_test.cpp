// What the walk types into a form, and how it judges what the form's presses sent: a value the
// field's validator takes, of the kind its caption asks; a form that says it failed once a write
// had landed; a second press that made a second row.
#include "error_states.h"
#include "form_fill.h"
#include "trials.h"

#include "core/values/clock.h"
#include "features/common/date_control.h"
#include "features/common/kv_controls.h"

#include <QIntValidator>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace kavrel::atlas {
namespace {

using namespace Qt::StringLiterals;

TEST(FormFill, EachFieldGetsAValueOfItsKindThatItsValidatorTakes) {
  const struct {
    const char16_t *caption;
    std::function<void(QLineEdit &)> setUp;
    FieldKind kind;
    const char16_t *value; // nullptr: any the field accepts
  } cases[] = {
      {u"Email", nullptr, FieldKind::email, nullptr},
      {u"Mobile number", nullptr, FieldKind::phone, u"9876543210"},
      {u"PIN code", nullptr, FieldKind::pinCode, u"560001"},
      // a parent's contact is a phone, not the parent's name
      {u"Father's Contact", nullptr, FieldKind::phone, u"9876543210"},
      {u"Contact person", nullptr, FieldKind::personName, u"Asha Verma"},
      {u"Aadhaar", nullptr, FieldKind::aadhaar, nullptr},
      {u"Father's name", nullptr, FieldKind::personName, u"Asha Verma"},
      {u"Class name", nullptr, FieldKind::text, nullptr},
      {u"Secret", [](QLineEdit &l) { l.setEchoMode(QLineEdit::Password); }, FieldKind::password, nullptr},
      // a number held inside the validator's range, whatever the caption wants
      {u"Marks", [](QLineEdit &l) { l.setValidator(new QIntValidator(1, 5, &l)); }, FieldKind::number, u"5"},
      {u"Amount", [](QLineEdit &l) { l.setValidator(new QDoubleValidator(0, 500, 2, &l)); }, FieldKind::money, u"500"},
      {u"Roll", [](QLineEdit &l) { l.setValidator(new QIntValidator(20, 90, &l)); }, FieldKind::number, u"20"},
      // a validator that asks for another kind than the caption's: the first value it takes
      {u"Notes", [](QLineEdit &l) { l.setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{6}"_s), &l)); },
       FieldKind::text, u"560001"},
      {u"Starts", [](QLineEdit &l) { l.setPlaceholderText(u"HH:MM"_s); }, FieldKind::time, u"09:30"},
      {u"Title", [](QLineEdit &l) { l.setMaxLength(4); }, FieldKind::text, u"Walk"},
  };
  for (const auto &c : cases) {
    const QString caption = QString::fromUtf16(c.caption);
    SCOPED_TRACE(caption.toStdString());
    QWidget form;
    auto *line = new QLineEdit(&form);
    if (c.setUp) c.setUp(*line);
    const QString hints = caption + u" · "_s + line->placeholderText();
    EXPECT_EQ(fieldKind(line, hints), c.kind);
    const QString value = typedValue(line, fieldKind(line, hints), 1);
    if (c.value) EXPECT_EQ(value, QString::fromUtf16(c.value));
    line->setText(value);
    EXPECT_TRUE(line->hasAcceptableInput()) << value.toStdString();
  }
}

TEST(FormFill, FillsTheEmptyFieldsAUserWritesInAndLeavesTheRest) {
  Clock::setForTest(QDateTime(QDate(2026, 7, 1), QTime(10, 0)));
  QWidget form;
  auto *column = new QVBoxLayout(&form);
  auto *email = new QLineEdit;
  column->addWidget(new FieldLabel(u"Email"_s, email));
  auto *search = new QLineEdit;
  search->setPlaceholderText(u"Search staff"_s);
  auto *given = new QLineEdit(u"Kept"_s);
  auto *fixed = new QLineEdit;
  fixed->setReadOnly(true);
  auto *off = new QLineEdit;
  off->setEnabled(false);
  auto *notes = new QPlainTextEdit;
  auto *count = new QSpinBox;
  count->setRange(0, 4);
  auto *due = new DateControl({.label = u"Due"_s, .first = QDate(2026, 7, 3)});
  for (QWidget *w : std::initializer_list<QWidget *>{search, given, fixed, off, notes, count, due}) column->addWidget(w);
  form.show();
  int edited = 0;
  QObject::connect(email, &QLineEdit::textEdited, [&] { ++edited; });

  EXPECT_EQ(fillFields(&form), 4);
  EXPECT_TRUE(email->text().contains(u'@'));
  EXPECT_EQ(edited, 1); // as typed, so the form hears it
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_EQ(given->text(), u"Kept"_s);
  EXPECT_TRUE(fixed->text().isEmpty());
  EXPECT_TRUE(off->text().isEmpty());
  EXPECT_FALSE(notes->toPlainText().isEmpty());
  EXPECT_EQ(count->value(), 4);
  EXPECT_EQ(due->value(), QDate(2026, 7, 3)); // the first day it offers, not today
  // filled, it has nothing left to fill
  EXPECT_EQ(fillFields(&form), 0);
  Clock::reset();
}

SentWrite write(const char *method, const QString &path, int status, const QByteArray &body = "{}", const QByteArray &reply = "{}") {
  return SentWrite{method, path, body, {}, "token", status, reply};
}

TEST(FormFill, AFormThatSaysItFailedAfterItsWriteLandedIsAFault) {
  const struct {
    const char *name;
    std::vector<SentWrite> writes;
    const char16_t *said;
    bool asShown;
    bool fault;
  } cases[] = {
      {"a later write refused, the refusal shown", {write("POST", u"/api/staff"_s, 201), write("PUT", u"/api/sections/s1"_s, 403)},
       u"You don't have access to that.", true, true},
      {"a failure sentence after the write landed", {write("POST", u"/api/staff"_s, 201)}, u"Could not save: the service failed.", true, true},
      {"it says what was saved", {write("POST", u"/api/staff"_s, 201), write("PUT", u"/api/sections/s1"_s, 403)},
       u"Employee saved — not made class teacher: You don't have access to that.", true, false},
      {"nothing landed", {write("POST", u"/api/staff"_s, 422)}, u"Could not save: Name is required.", true, false},
      {"nothing said", {write("POST", u"/api/staff"_s, 201), write("PUT", u"/api/sections/s1"_s, 403)}, u"", true, false},
      // replayed: the sentence came from answers a trial's undoing made, a refusal still counts
      {"replayed, every write landed", {write("POST", u"/api/exams"_s, 201), write("POST", u"/api/exams/e1/results"_s, 201)},
       u"No such mark sheet.", false, false},
      {"replayed, a later write refused", {write("POST", u"/api/exams"_s, 201), write("POST", u"/api/exams/e1/results"_s, 422)},
       u"No such mark sheet.", false, true},
      {"the session's own sign-in is no write of the form's",
       {write("PATCH", u"/api/leave/l1"_s, 200), write("POST", u"/api/auth/login"_s, 401)}, u"Aarav — on leave", true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QWidget form;
    form.show();
    const std::optional<QString> fault = failedAfterLanding(c.writes, &form, QString::fromUtf16(c.said), c.asShown);
    EXPECT_EQ(fault.has_value(), c.fault) << fault.value_or(QString()).toStdString();
  }
  // the form's own problem line is read before the snack bar, and a closed form failed nothing
  QWidget form;
  auto *problem = new QLabel(u"Could not save: no such section."_s, &form);
  problem->setObjectName(u"formProblem"_s);
  form.show();
  const std::vector<SentWrite> landed{write("POST", u"/api/staff"_s, 201)};
  EXPECT_TRUE(failedAfterLanding(landed, &form, QString()).has_value());
  form.hide();
  EXPECT_FALSE(failedAfterLanding(landed, &form, QString()).has_value());
}

Json step(int status, Json body) { return Json{{"status", status}, {"body", std::move(body)}}; }

TEST(FormFill, ASecondPressThatMakesASecondRowIsACopy) {
  const Json list2 = Json::array({Json::object(), Json::object()});
  const Json list3 = Json::array({Json::object(), Json::object(), Json::object()});
  const Json list4 = Json::array({Json::object(), Json::object(), Json::object(), Json::object()});
  const struct {
    const char *name;
    Json steps;
    bool copy;
  } cases[] = {
      {"a new id", Json::array({step(200, list2), step(201, {{"id", "a"}}), step(201, {{"id", "b"}}), step(200, list4)}), true},
      {"the same row changed", Json::array({step(200, list2), step(201, {{"id", "a"}}), step(201, {{"id", "a"}}), step(200, list3)}), false},
      {"no ids, two rows more", Json::array({step(200, list2), step(200, Json::object()), step(200, Json::object()), step(200, list4)}), true},
      {"no ids, one row more", Json::array({step(200, list2), step(200, Json::object()), step(200, Json::object()), step(200, list3)}), false},
      {"the second refused", Json::array({step(200, list2), step(201, {{"id", "a"}}), step(409, Json::object()), step(200, list3)}), false},
      {"no list to count", Json::array({step(404, Json::object()), step(200, Json::object()), step(200, Json::object()), step(404, Json::object())}), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copyMade(Json{{"steps", c.steps}}).has_value(), c.copy);
  }
  EXPECT_FALSE(copyMade(Json()).has_value());
}

TEST(FormFill, ASecondPressIsPairedWithTheWriteItRepeats) {
  // two pupils' marks, then the same two the other way round: each with its own, by its body
  const std::vector<SentWrite> first{write("POST", u"/r"_s, 201, R"({"s":1})"), write("POST", u"/r"_s, 201, R"({"s":2})"),
                                     write("PUT", u"/x"_s, 200), write("POST", u"/t"_s, 201, R"({"at":1})")};
  const std::vector<SentWrite> second{write("POST", u"/r"_s, 201, R"({"s":2})"), write("POST", u"/r"_s, 201, R"({ "s" : 1 })"),
                                      write("POST", u"/other"_s, 201), write("POST", u"/r"_s, 422, R"({"s":3})"),
                                      write("POST", u"/t"_s, 201, R"({"at":2})")};
  const auto pairs = samePosts(first, second);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].first.body, QByteArray(R"({"s":2})"));
  EXPECT_EQ(pairs[1].first.body, QByteArray(R"({"s":1})"));
  // a body that changed between the presses (a time in it) is paired by its place among the path's
  EXPECT_EQ(pairs[2].first.body, QByteArray(R"({"at":1})"));
  EXPECT_EQ(pairs[2].second.body, QByteArray(R"({"at":2})"));
}

TEST(FormFill, AWriteNeedsTheEarlierWritesThatMadeTheRowsItNames) {
  const QByteArray made = R"({"id":"3e300e16-796e"})";
  const auto needs = [](std::vector<SentWrite> writes) {
    const SentWrite last = writes.back();
    writes.pop_back();
    return rowsNeeded(writes, last);
  };
  using Needs = std::vector<size_t>;
  EXPECT_EQ(needs({write("POST", u"/api/exams"_s, 201, "{}", made), write("POST", u"/api/exams/3e300e16-796e/results"_s, 404)}), Needs{0});
  EXPECT_EQ(needs({write("POST", u"/api/staff"_s, 201, "{}", made),
                   write("PUT", u"/api/sections/s1"_s, 404, R"({"class_teacher_id":"3e300e16-796e"})")}),
            Needs{0});
  EXPECT_EQ(needs({write("POST", u"/api/exams"_s, 422, "{}", made), write("POST", u"/api/exams/3e300e16-796e/results"_s, 404)}), Needs{});
  EXPECT_EQ(needs({write("POST", u"/api/exams"_s, 201, "{}", made), write("POST", u"/api/other"_s, 201)}), Needs{});
  // an order the first made, named in the next one's body; the invoice both name is no row made
  EXPECT_EQ(needs({write("POST", u"/api/invoices/inv-00000001/order"_s, 201, "{}", R"({"order_id":"order-1234","invoice_id":"inv-00000001"})"),
                   write("POST", u"/api/invoices/inv-00000001/verify"_s, 422, R"({"order_id":"order-1234"})")}),
            Needs{0});
  EXPECT_EQ(needs({write("POST", u"/api/invoices/inv-00000001/order"_s, 201, "{}", R"({"invoice_id":"inv-00000001"})"),
                   write("POST", u"/api/invoices/inv-00000001/verify"_s, 422, "{}")}),
            Needs{});
  // an admission: the login, the pupil naming it, the fee naming the pupil; a write between that
  // the fee does not need is left out
  EXPECT_EQ(needs({write("POST", u"/api/logins"_s, 201, "{}", R"({"user_id":"usr-00000042"})"),
                   write("POST", u"/api/students"_s, 201, R"({"user_id":"usr-00000042"})", R"({"id":"stu-00001028"})"),
                   write("POST", u"/api/notes"_s, 201, "{}", R"({"id":"note-0000009"})"),
                   write("POST", u"/api/invoices"_s, 201, R"({"student_id":"stu-00001028"})")}),
            (Needs{0, 1}));
}

TEST(FormFill, AReplayNamesWhatEachEarlierStepMadeByItsAnswer) {
  const std::optional<std::vector<TrialStep>> steps =
      replaySteps({write("POST", u"/api/logins"_s, 201, "{}", R"({"user_id":"usr-00000042"})"),
                   write("POST", u"/api/students"_s, 201, R"({"user_id":"usr-00000042"})", R"({"id":"stu-00001028"})"),
                   write("POST", u"/api/students/stu-00001028/fees"_s, 422, R"({"note":"x"})")});
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 3u);
  EXPECT_EQ((*steps)[1].request["body"]["user_id"], "{{0.user_id}}");
  EXPECT_EQ((*steps)[2].request["path"], "/api/students/{{1.id}}/fees");
  // a body that is no JSON cannot be sent again
  EXPECT_FALSE(replaySteps({write("POST", u"/api/files"_s, 201, "--boundary", R"({"id":"file-0000001"})")}));
}

} // namespace
} // namespace kavrel::atlas
