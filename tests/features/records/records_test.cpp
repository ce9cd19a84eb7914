// The record console, its form sheet and picture rules, and the stock screens, on a scripted
// service: what the user sees and what is sent.
#include "core/net/swr.h"
#include "core/records/options.h"
#include "features/common/choice_dialog.h"
#include "features/common/common_fixture.h"
#include "features/common/kpi.h"
#include "features/common/snack.h"
#include "features/records/record_form_sheet.h"
#include "features/records/record_row_delegate.h"
#include "features/records/record_rows.h"
#include "features/records/record_values.h"
#include "features/records/records_body.h"
#include "features/records/stock_screens.h"
#include "features/records/store_order_sheet.h"
#include "support/clock_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::records {
namespace {

using test::run;
using test::ScopedWindow;
using test::settle;

// Checks the record console from its value rules up to whole screens. The plain tests hand JSON
// straight to the conversion, validation, row and stock functions. The fixture tests script
// replies by path, put a body or sheet in the window, act on it, and then check the widgets, the
// last snack and how many requests of a method went to a path. A body loads when it is shown, so
// its pages have to be scripted first. The fixture clears the shared snack, Swr cache and options
// before each test, because all three outlive a screen.
RecordField field(const char *key, const char *label, const char *type = "text") {
  RecordField f;
  f.key = QString::fromLatin1(key);
  f.label = QString::fromLatin1(label);
  f.type = QString::fromLatin1(type);
  return f;
}

// The stored shape of a record: its fields sit under "data", apart from the id. pages() numbers
// from 0, so its first row is "r0".
Json row(int i, Json data) { return Json{{"id", "r" + std::to_string(i)}, {"data", std::move(data)}}; }

TEST(RecordValues, PicksLabelsAndShownValues) {
  // Text is split at commas, each piece is trimmed and empty pieces are dropped, so the double
  // comma yields no blank pick.
  EXPECT_EQ(recordPicks(Json("Asha, Ravi,, Meera ")), QStringList({u"Asha"_s, u"Ravi"_s, u"Meera"_s}));
  EXPECT_EQ(recordPicks(Json::array({1, "b"})), QStringList({u"1"_s, u"b"_s}));
  // A bare number is neither text nor a list, so it gives no picks.
  EXPECT_TRUE(recordPicks(Json(5)).isEmpty());
  // One-digit day, hour and minute, so that the expected texts show the zero padding.
  const QDateTime at(QDate(2025, 3, 5), QTime(9, 7));
  EXPECT_EQ(todayLabel(at), u"05 Mar, 2025"_s);
  EXPECT_EQ(recordNow(at), u"05 Mar, 2025 09:07"_s);
  EXPECT_EQ(recordTimeText(QTime(15, 4)), u"15:04"_s); // never the locale's "3:04 PM"
  EXPECT_EQ(showRecordValue(Json()), QString());
  EXPECT_EQ(showRecordValue(Json(true)), u"Yes"_s);
  EXPECT_EQ(showRecordValue(Json::array({"a", 2})), u"a, 2"_s);
  // A stored decimal keeps its decimal part, while the integer 2 in the list above shows as plain
  // "2".
  EXPECT_EQ(showRecordValue(Json(12.0)), u"12.0"_s);
  // every other value in its text form: stored days and months as stored
  EXPECT_EQ(showRecordValue(Json("2026-12-30")), u"2026-12-30"_s);
  EXPECT_EQ(showRecordValue(Json("2026-12")), u"2026-12"_s);
  EXPECT_EQ(showRecordValue(Json("2026-27")), u"2026-27"_s);
  EXPECT_EQ(showRecordValue(Json("Room 2026-12")), u"Room 2026-12"_s);
}

// Amount columns read as rupees in the rows; counts and text stay as stored.
TEST(RecordRows, AmountsReadAsRupees) {
  RecordModuleConfig config;
  // "amount" and "qty" share the type number, so the type alone cannot decide which column reads
  // as rupees.
  config.fields = {{.key = u"head"_s, .label = u"Head"_s},
                   {.key = u"amount"_s, .label = u"Amount"_s, .type = u"number"_s},
                   {.key = u"qty"_s, .label = u"Quantity"_s, .type = u"number"_s}};
  config.columns = {{u"head"_s, u"Head"_s}, {u"amount"_s, u"Amount"_s}, {u"qty"_s, u"Quantity"_s}};
  const auto rows = recordRowViews(
      config,
      {Json{{"id", 1}, {"data", {{"head", "Electricity"}, {"amount", 14200}, {"qty", 1200}}}},
       Json{{"id", 2}, {"data", {{"head", "Water"}, {"amount", "1250.5"}, {"qty", "n/a"}}}},
       Json{{"id", 3}, {"data", {{"head", "Diesel"}, {"amount", "unknown"}}}}},
      Json::object(), Json::object());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].subtitle, u"Amount: ₹14,200  ·  Quantity: 1200"_s);
  // An amount stored as text is still read as a number and grouped. "n/a" stays as it is.
  EXPECT_EQ(rows[1].subtitle, u"Amount: ₹1,250.5  ·  Quantity: n/a"_s);
  // The row has no "qty" at all, so its label is left out too and no empty "Quantity:" is shown.
  EXPECT_EQ(rows[2].subtitle, u"Amount: unknown"_s); // not a number: as stored, nothing lost
}

TEST(RecordValues, PictureTypesDataUrlsAndAddresses) {
  // Case is ignored, and the next check shows that a bare extension works as well as a file name.
  EXPECT_EQ(imageContentType(u"PHOTO.JPG"_s), u"image/jpeg"_s);
  EXPECT_EQ(imageContentType(u"png"_s), u"image/png"_s);
  EXPECT_EQ(imageContentType(u"logo.svg"_s), u"image/svg+xml"_s);
  EXPECT_EQ(imageContentType(u"notes.pdf"_s), QString());
  EXPECT_FALSE(imageDataUrl(u"notes.pdf"_s, "x"));
  // The first byte is above 127 and is not valid UTF-8 by itself, so the round trip below holds
  // only if the content is treated as raw bytes.
  const QString url = *imageDataUrl(u"a.png"_s, "\x89PNG");
  EXPECT_EQ(dataUrlBytes(Json(ss(url))), QByteArray("\x89PNG"));
  // Valid base64, but refused because the declared type is not a picture.
  EXPECT_FALSE(dataUrlBytes(Json("data:text/plain;base64,aGk=")));
  // Qt's default base64 decoding skips characters outside the alphabet and would give empty bytes
  // here. The result must be no value instead.
  EXPECT_FALSE(dataUrlBytes(Json("data:image/png;base64,@@@")));
  EXPECT_FALSE(dataUrlBytes(Json()));
  // A path on the service gets an address put in front of it; the next line makes sure that it did
  // not come back unchanged.
  EXPECT_TRUE(imageUrlFor(u"/media/a.png"_s).endsWith(u"/media/a.png"_s));
  EXPECT_NE(imageUrlFor(u"/media/a.png"_s), u"/media/a.png"_s);
  EXPECT_EQ(imageUrlFor(u"https://x.in/a.png"_s), u"https://x.in/a.png"_s);
  // A picture held in a data URL needs no address and passes through as it is.
  EXPECT_EQ(imageUrlFor(url), url);
  for (const QString &elsewhere : {u"http://x.in/a.png"_s, u"file:///etc/passwd"_s, u"http://169.254.169.254/latest"_s})
    EXPECT_EQ(imageUrlFor(elsewhere), QString()) << elsewhere.toStdString();
}

TEST(RecordFormRules, ConvertsEveryTypeOnSubmit) {
  // The "today" and "now" fields read the clock during conversion, so it is held at a fixed moment
  // for the whole test.
  test::FrozenClock clock(QDateTime(QDate(2025, 3, 5), QTime(9, 7)));
  RecordModuleConfig c;
  RecordField live = field("account", "Account", "select");
  live.source = u"live:finAccountBalances"_s;
  RecordField image = field("image", "Picture", "imageFile");
  // Names a second key for the picture's content, next to the file name stored under "image".
  image.imageKey = u"imageData"_s;
  c.fields = {field("n", "N", "number"), field("m", "M", "number"), field("e", "E", "number"), field("ok", "OK", "checkbox"),
              field("tags", "Tags", "multiselect"), field("day", "Day", "today"), field("at", "At", "now"), live, image,
              field("note", "Note")};
  // "day" and "at" are missing from the input on purpose: the conversion fills them in from the
  // clock.
  const Json out = RecordFormSheet::converted(
      c, Json{{"n", " 12 "}, {"m", "12.5"}, {"e", ""}, {"ok", "yes"}, {"tags", "a,,b"}, {"account", "Main · ₹1,200"},
              {"image", "a.png"}, {"imageData", "data:image/png;base64,AA=="}, {"note", "  hi  "}});
  EXPECT_EQ(out["n"], 12);
  // Needed besides the check above, because the JSON library treats 12 and 12.0 as equal. A whole
  // number must be stored as an integer.
  EXPECT_TRUE(out["n"].is_number_integer());
  EXPECT_EQ(out["m"], 12.5);
  // An emptied number field is stored as 0, not as null or empty text.
  EXPECT_EQ(out["e"], 0);
  // Only a real boolean true counts as ticked; the text "yes" does not.
  EXPECT_EQ(out["ok"], false);
  EXPECT_EQ(out["tags"], Json::array({"a", "b"}));
  EXPECT_EQ(out["day"], "05 Mar, 2025");
  EXPECT_EQ(out["at"], "05 Mar, 2025 09:07");
  // The choice is shown with its balance. Only the part before " · " is stored, since the balance
  // changes over time.
  EXPECT_EQ(out["account"], "Main");
  // "imageData" is not a field of the form, yet it has to survive the conversion because the
  // picture field names it.
  EXPECT_EQ(out["imageData"], "data:image/png;base64,AA==");
  EXPECT_EQ(out["note"], "hi");
}

TEST(RecordFormRules, ChecksRequiredValuesOfEveryKindAndNumberBounds) {
  RecordField n = field("seats", "Seats", "number");
  n.min = 1;
  n.max = 50;
  EXPECT_EQ(RecordFormSheet::fieldProblem(n, Json("0")), u"Seats must be between 1 and 50."_s);
  EXPECT_EQ(RecordFormSheet::fieldProblem(n, Json("abc")), u"Seats must be a number."_s);
  // Blank is fine when the field is not required, although a blank number converts to 0, which is
  // below the minimum of 1.
  EXPECT_FALSE(RecordFormSheet::fieldProblem(n, Json("")));
  // With one bound left the wording changes, since "between" needs both.
  n.max.reset();
  EXPECT_EQ(RecordFormSheet::fieldProblem(n, Json("0")), u"Seats cannot be less than 1."_s);
  // with no upper bound of its own a figure still keeps to the bound of money
  EXPECT_EQ(RecordFormSheet::fieldProblem(n, Json("1e20")), u"Seats is too large."_s);
  EXPECT_EQ(RecordFormSheet::fieldProblem(n, Json("99999999999999999999")), u"Seats is too large."_s);
  // Thirteen nines still pass, so the general bound is not below that figure.
  EXPECT_FALSE(RecordFormSheet::fieldProblem(n, Json("9999999999999")));
  struct Case {
    const char *type;
    Json empty, given;
  };
  // What counts as empty depends on the type: an empty list, an unticked box, empty text or null.
  // A required checkbox must therefore be ticked.
  for (const Case &c : {Case{"multiselect", Json::array(), Json::array({"A"})}, Case{"checkbox", false, true},
                        Case{"image", "", "/m/1.png"}, Case{"imageFile", "", "a.png"}, Case{"select", nullptr, "X"},
                        Case{"time", "", "09:30"}}) {
    RecordField f = field("f", "Thing", c.type);
    f.required = true;
    EXPECT_EQ(RecordFormSheet::fieldProblem(f, c.empty), u"Thing is required."_s) << c.type;
    EXPECT_FALSE(RecordFormSheet::fieldProblem(f, c.given)) << c.type;
    f.required = false;
    // The same empty value passes once the field is optional, so the refusal came from the
    // required rule alone.
    EXPECT_FALSE(RecordFormSheet::fieldProblem(f, c.empty)) << c.type;
  }
}

struct RecordScreens : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    Swr::clear();
    // Options is a single shared instance; choices loaded by one test would otherwise reach the
    // next without a request.
    Options::instance().clear();
    sw.signIn(1);
  }
  // Puts a widget into the test window, which then owns it. The order matters: setParent hides a
  // widget, so show() has to come after it.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(sw.window.size());
    sw.window.show();
    w->show();
    settle();
    return w;
  }
  // Matches by the start of the path, so a count for ".../fin-head" includes single records such
  // as ".../fin-head/r0" and requests with a query.
  int count(const QByteArray &method, const QString &prefix) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r).startsWith(prefix)) ++n;
    return n;
  }
  // A dialog is a window of its own, so it is looked up among the top-level widgets. Closed
  // dialogs can still be in that list, hence the check that it is visible.
  QDialog *openDialog(const char *name) const {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == QString::fromLatin1(name)) return d;
    return nullptr;
  }
  // Pages of `total` rows of a kind, 100 a page, with meta.
  void pages(const QString &kind, int total) {
    // max(total, 1) scripts one empty page for a total of 0, so that the first request still gets
    // an answer. A total of 250 gives offsets 0, 100 and 200, the last page with 50 rows.
    for (int offset = 0; offset < std::max(total, 1); offset += 100) {
      Json items = Json::array();
      for (int i = offset; i < std::min(total, offset + 100); ++i) items.push_back(row(i, {{"name", "Head " + std::to_string(i)}}));
      // For 250 rows "pages" is (250 + 99) / 100 = 3, and "has_next" turns false at offset 200
      // because 300 is not below 250.
      const Json meta{{"total", total}, {"offset", offset}, {"limit", 100}, {"has_next", offset + 100 < total},
                      {"pages", (total + 99) / 100}};
      // The query is part of the scripted path, so the limit, the offset and their order have to
      // be the ones the body asks with.
      sw.fake->reply("GET", u"/api/erp/records/"_s + kind + u"?limit=100&offset="_s + QString::number(offset), 200,
                     Json{{"items", items}, {"meta", meta}});
    }
  }
  RecordModuleConfig heads() const {
    RecordModuleConfig c;
    c.kind = u"fin-head"_s;
    c.title = u"Heads"_s;
    c.addLabel = u"Add Head"_s;
    c.fields = {field("name", "Head Name")};
    return c;
  }
};

TEST_F(RecordScreens, ListsEveryPageAndHandsEveryRowToTheHooks) {
  pages(u"fin-head"_s, 250);
  RecordModuleConfig c = heads();
  // Shared between the test and the hook, because the hook is stored in the config and runs later,
  // when the form is submitted.
  auto seen = std::make_shared<size_t>(0);
  c.kpis = {{u"Heads"_s, [](const std::vector<Json> &rows) { return QString::number(rows.size()); }}};
  c.validate = [seen](KavrelApi &, Json, RecordRows rows, std::optional<Json>) -> QCoro::Task<std::optional<QString>> {
    *seen = rows.size();
    // A returned text refuses the save and is shown to the user; std::nullopt would let it
    // through.
    co_return u"Stop here."_s;
  };
  auto *body = show(new RecordsBody(c));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !body->busy(); }, 5000));
  EXPECT_EQ(body->model()->rowCount(), 250);
  EXPECT_EQ(body->findChild<kavrel::KpiTile *>()->valueLabel()->text(), u"250"_s);
  body->searchField()->setText(u"head 24"_s);
  EXPECT_EQ(body->model()->rowCount(), 11); // 24 and 240…249
  // The add starts with the search still in place, so the list shows 11 rows while the hook runs.
  body->add();
  settle();
  auto *sheet = body->window()->findChild<RecordFormSheet *>();
  ASSERT_TRUE(sheet);
  sheet->findChild<QLineEdit *>(u"name"_s)->setText(u"X"_s);
  // setText alone does not send textEdited, so one real key follows it. The field then holds "Xy".
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u"y"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle();
  // The hook gets all 250 rows from the three pages, not the 11 that match the search. A check for
  // duplicates would otherwise miss the hidden rows.
  EXPECT_EQ(*seen, 250u);
  EXPECT_EQ(lastSnack(), u"Stop here."_s);
  EXPECT_TRUE(sheet->isVisible()); // a refused add keeps what was typed
  EXPECT_EQ(sheet->current()["name"], "Xy");
  sheet->reject();
}

TEST_F(RecordScreens, AThrowingValidateKeepsTheSheetOpenWithTheValues) {
  pages(u"fin-head"_s, 1);
  RecordModuleConfig c = heads();
  c.validate = [](KavrelApi &, Json, RecordRows, std::optional<Json>) -> QCoro::Task<std::optional<QString>> {
    throw ApiError(503, u"The books could not be read."_s);
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself and not the task that is awaited.
    co_return std::nullopt;
  };
  auto *body = show(new RecordsBody(c));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !body->busy(); }, 5000));
  body->add();
  settle();
  auto *sheet = body->window()->findChild<RecordFormSheet *>();
  ASSERT_TRUE(sheet);
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u"Rent"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(lastSnack(), u"Could not save: The books could not be read."_s);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"name"_s)->text(), u"Rent"_s);
  // A check that could not be made counts as a refusal: nothing is posted.
  EXPECT_EQ(count("POST", u"/api/erp/records/"_s), 0);
  sheet->reject();
}

TEST_F(RecordScreens, AnAddRefusedByTheServerSaysNotSavedAndAnAcceptedOneReloads) {
  pages(u"fin-head"_s, 1);
  auto *body = show(new RecordsBody(heads()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !body->busy(); }, 5000));
  sw.fake->reply("POST", u"/api/erp/records/fin-head"_s, 422, Json{{"detail", "Name taken."}});
  body->add();
  settle();
  auto *sheet = body->window()->findChild<RecordFormSheet *>();
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u"Rent"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle();
  // Only the start is fixed here; the rest of the text depends on how the 422 is worded.
  EXPECT_TRUE(lastSnack().startsWith(u"Not saved: "_s)) << lastSnack().toStdString();
  EXPECT_TRUE(sheet->isVisible());
  // Replaces the 422, so the same sheet can be submitted again without retyping.
  sw.fake->reply("POST", u"/api/erp/records/fin-head"_s, 201, row(9, {{"name", "Rent"}}));
  // Taken before the second click, so that a higher count can only mean a reload after the save.
  const int gets = count("GET", u"/api/erp/records/fin-head"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("GET", u"/api/erp/records/fin-head"_s) > gets; }, 5000));
  EXPECT_EQ(lastSnack(), u"Saved"_s);
}

TEST_F(RecordScreens, ADeleteGuardThatCannotReadRefusesTheDelete) {
  pages(u"fin-head"_s, 1);
  RecordModuleConfig c = heads();
  c.deleteGuard = [](KavrelApi &, Json) -> QCoro::Task<std::optional<QString>> {
    throw ApiError(0, u"No answer from the server."_s);
    // Not reached; it is here to make the lambda a coroutine, so that the error arises inside the
    // awaited task.
    co_return std::nullopt;
  };
  auto *body = show(new RecordsBody(c));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !body->busy(); }, 5000));
  body->remove(u"r0"_s);
  settle();
  QDialog *dialog = openDialog("choiceDialog");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLabel *>(u"choiceTitle"_s)->text(), u"Cannot delete"_s);
  // Only the end is compared: the guard's error has to be in the text, whatever comes before it.
  EXPECT_TRUE(dialog->findChild<QLabel *>(u"choiceText"_s)->text().endsWith(u"No answer from the server."_s));
  EXPECT_FALSE(dialog->findChild<QPushButton *>(u"alternative"_s)); // no disable values
  QTest::mouseClick(dialog->findChild<QPushButton *>(u"dismiss"_s), Qt::LeftButton);
  settle();
  // A guard that fails is treated like one that refuses, so no DELETE is sent.
  EXPECT_EQ(count("DELETE", u"/api/erp/records/"_s), 0);
}

TEST_F(RecordScreens, EmptyStatesSayWhatIsMissing) {
  pages(u"fin-head"_s, 0);
  auto *body = show(new RecordsBody(heads()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !body->busy(); }, 5000));
  settle();
  EXPECT_EQ(body->findChild<QLabel *>(u"emptyTitle"_s)->text(), u"Nothing here yet"_s);
  // Two spaces still count as a search: the empty state changes from "Nothing here yet" to "No
  // match" and quotes them untrimmed.
  body->searchField()->setText(u"  "_s);
  EXPECT_EQ(body->findChild<QLabel *>(u"emptyTitle"_s)->text(), u"No match"_s);
  EXPECT_EQ(body->findChild<QLabel *>(u"emptyText"_s)->text(), u"Nothing matches \"  \"."_s);
}

TEST_F(RecordScreens, EachOptionSourceFailsOnItsOwn) {
  RecordModuleConfig c;
  c.title = u"Plan"_s;
  RecordField section = field("section", "Section", "select");
  // This list depends on the value of the "class" field, which is why the sheet below is opened
  // with a class filled in.
  section.source = u"sectionsIn:class"_s;
  RecordField head = field("head", "Head", "select");
  // Takes its choices from the "name" of each stored "fin-head" record.
  head.source = u"record:fin-head:name"_s;
  c.fields = {field("class", "Class"), section, head};
  sw.fake->reply("GET", u"/api/erp/records/fin-head?limit=100&offset=0"_s, 200, Json{{"items", Json::array({row(1, {{"name", "Rent"}})})}});
  sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 500, Json{{"detail", "Down."}});
  // No record as the second argument makes this an add; the third gives starting values. The edit
  // test below does the reverse.
  auto *sheet = new RecordFormSheet(c, std::nullopt, Json{{"class", "Class 5"}}, &sw.window);
  sheet->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->loading(); }, 5000));
  // The heads arrived although the classes failed, so one broken source does not empty the others.
  EXPECT_EQ(sheet->findChild<QComboBox *>(u"head"_s)->count(), 1);
  auto *note = sheet->findChild<QLabel *>(u"sourceNote:section"_s);
  EXPECT_FALSE(note->isHidden());
  EXPECT_TRUE(note->text().startsWith(u"Could not load the choices of Section"_s));
  sheet->reject();
  // reject() closes the sheet, but its parent window still owns it, so it is deleted here.
  delete sheet;
}

// An edit of a record whose stored choice is not in the field's list shows it as the current
// choice, and the sheet keeps it.
TEST_F(RecordScreens, AStoredChoiceTheListLacksIsShownAndKept) {
  RecordModuleConfig c;
  c.title = u"Book"_s;
  RecordField shelf = field("shelf", "Shelf", "select");
  shelf.options = {u"Fiction"_s, u"Science"_s};
  c.fields = {field("name", "Name"), shelf};
  // "Reference" is in neither option, as when a list was changed after the record was saved.
  auto *sheet = new RecordFormSheet(c, Json{{"name", "Atlas"}, {"shelf", "Reference"}}, std::nullopt, &sw.window);
  sheet->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->loading(); }, 5000));
  auto *combo = sheet->findChild<QComboBox *>(u"shelf"_s);
  EXPECT_EQ(combo->currentText(), u"Reference"_s);
  // The two options plus the stored choice.
  EXPECT_EQ(combo->count(), 3);
  // Without the extra entry the combo could not hold the stored choice, and saving the edit might
  // change a shelf the user never touched.
  EXPECT_EQ(sheet->current()["shelf"], "Reference");
  sheet->reject();
  delete sheet;
}

TEST(StoreStock, StatesValueAndSearch) {
  const auto product = [](const char *name, const char *code, double opening, double reorder, double cost) {
    return row(0, {{"name", name}, {"code", code}, {"category", "Books"}, {"opening", opening}, {"reorder", reorder}, {"cost", cost}});
  };
  // The last list takes stock out: Box opens with 5 and loses 7, which leaves −2.
  const StoreBook book = StoreBook::from({product("Diary", "DIA", 3, 3, 10), product("Tie", "TIE", 4, 3, 0),
                                          product("Sweater", "SW", 0, 0, 100), product("Box", "BX", 5, 0, 100)},
                                         {}, {row(1, {{"product", "Box"}, {"qty", 7}})});
  const StoreStockRows all = storeStockRows(book, {});
  ASSERT_EQ(all.lines.size(), 4u);
  // 3 on hand with a reorder level of 3: reaching the level already counts as low.
  EXPECT_EQ(all.lines[0].state, u"Low"_s);
  // 4 on hand is one above the level of 3.
  EXPECT_EQ(all.lines[1].state, u"In stock"_s);
  EXPECT_EQ(all.lines[2].state, u"Out of stock"_s);
  EXPECT_EQ(all.lines[3].state, u"Out of stock"_s); // −2 on hand adds nothing to the value
  // Low counts as not in stock here: Diary, Sweater and Box.
  EXPECT_EQ(all.notInStock, 3);
  // Diary 3 × 10 = 30, Tie 4 × 0 = 0, Sweater 0 × 100 = 0, and Box counts as 0 instead of −200.
  EXPECT_EQ(all.stockValue, 30);
  const StoreStockRows found = storeStockRows(book, u" tie "_s);
  ASSERT_EQ(found.lines.size(), 1u);
  // The figures cover only the lines found, and Tie is in stock.
  EXPECT_EQ(found.notInStock, 0);
  EXPECT_EQ(storeStockRows(book, u"sw"_s).lines.size(), 1u); // by code
}

TEST(ProductStock, FiltersByCategoryAndSearch) {
  finance::InventoryBook book;
  book.products = {row(1, {{"name", "Marker"}, {"category", "Classroom"}, {"opening", 5}}),
                   row(2, {{"name", ""}, {"category", "Classroom"}}),
                   row(3, {{"name", "Toner"}, {"category", "Office"}, {"opening", 2}})};
  book.stockIn = {row(4, {{"product", "Marker"}, {"qty", 3}})};
  book.stockOut = {row(5, {{"product", "Marker"}, {"qty", 1.5}})};
  const QList<QStringList> rows = productStockRows(book, {}, {});
  // Three products give two rows, because the one with an empty name is left out.
  ASSERT_EQ(rows.size(), 2);
  // Row number, name, category, opening, in, out and balance: 5 + 3 − 1.5 = 6.5. Whole quantities
  // show no decimals.
  EXPECT_EQ(rows[0], QStringList({u"1"_s, u"Marker"_s, u"Classroom"_s, u"5"_s, u"3"_s, u"1.5"_s, u"6.5"_s}));
  EXPECT_EQ(productStockRows(book, u"Office"_s, {}).size(), 1);
  // Both filters have to match, and Marker is in Classroom.
  EXPECT_EQ(productStockRows(book, u"Office"_s, u"marker"_s).size(), 0);
  // The search also looks at the category, so "office" finds Toner.
  EXPECT_EQ(productStockRows(book, {}, u"office"_s).size(), 1);
}

TEST_F(RecordScreens, TheOrderSheetPicksTheOneExactAdmissionNumber) {
  // The service's search also returns A-120. The sheet has to take the student whose number equals
  // "a-12" once case and outer spaces are ignored.
  sw.fake->reply("GET", u"/api/erp/students?limit=20&q=a-12"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "s1"}, {"first_name", "Asha"}, {"last_name", "Rao"},
                                                  {"admission_no", "A-12 "}, {"class_label", "Class 5 - A"},
                                                  {"profile", {{"phone", "+91 98765 43210"}}}},
                                             Json{{"id", "s2"}, {"first_name", "Ravi"}, {"admission_no", "A-120"}}})}});
  // A failed guardian lookup must not stop the buyer from being found.
  sw.fake->reply("GET", u"/api/erp/students/s1/guardians"_s, 500, Json{{"detail", "Down."}});
  auto *sheet = new StoreOrderSheet(std::nullopt, &sw.window);
  sheet->show();
  settle();
  sheet->findChild<QLineEdit *>(u"admissionNo"_s)->setText(u"a-12"_s);
  run(sheet->find());
  ASSERT_TRUE(sheet->hasBuyer());
  EXPECT_EQ((*sheet->buyer())["student"], "Asha Rao");
  // Cut down to the ten digits of the number, without the country code and spaces.
  EXPECT_EQ((*sheet->buyer())["phone"], "9876543210");
  EXPECT_EQ((*sheet->buyer())["class_name"], "Class 5 - A");
  run(sheet->submit());
  EXPECT_FALSE(sheet->problemText().isEmpty()); // no product picked
  EXPECT_EQ(count("POST", u"/api/erp/records/orders"_s), 0);
  sheet->reject();
  delete sheet;
}

TEST_F(RecordScreens, AnOrderQuantityPastTheStoreBoundIsRefusedAndNotSent) {
  // An order that already has an id is edited, so a save would be a PATCH. The buyer comes from
  // the order itself and no student is looked up.
  const Json order{{"id", "o1"},
                   {"data", {{"student", "Asha Rao"}, {"student_id", "s1"}, {"item", "Diary"}, {"quantity", 1},
                             {"unit_price", 50}, {"status", "Pending"}}}};
  auto *sheet = new StoreOrderSheet(order, &sw.window);
  sheet->show();
  settle();
  ASSERT_TRUE(sheet->hasBuyer());
  // 100001 is the first whole number past the bound of 100000, written 1,00,000 in Indian
  // grouping. 1e20 does not fit a 64-bit integer, so it has to be refused before any conversion to
  // one.
  for (const QString &typed : {u"1e20"_s, u"100001"_s}) {
    sheet->findChild<QLineEdit *>(u"quantity"_s)->setText(typed);
    run(sheet->submit());
    EXPECT_EQ(sheet->problemText(), u"Quantity can be at most 1,00,000."_s) << typed.toStdString();
  }
  EXPECT_EQ(count("PATCH", u"/api/erp/records/orders"_s), 0);
  sheet->reject();
  delete sheet;
}

} // namespace
} // namespace kavrel::records

namespace kavrel::records {
namespace {

// The finance heads console offers the three heads tools (the budget screen is another area's)
// and the expense list draws its voucher from each row.
TEST_F(RecordScreens, FinanceModulesCarryTheirToolsAndRowActions) {
  const std::optional<RecordModuleConfig> heads = recordModuleFor(u"/setup/finance-heads"_s);
  ASSERT_TRUE(heads);
  // The kind is read from the module, so the scripted path follows the config and is not written
  // out twice.
  pages(heads->kind, 0);
  auto *body = show(new RecordsBody(*heads));
  auto *menu = body->findChild<QMenu *>(u"moreMenu"_s);
  ASSERT_TRUE(menu);
  QStringList tools;
  for (QAction *a : menu->actions()) tools << a->text();
  // The order of the menu is checked along with its entries.
  EXPECT_EQ(tools, QStringList({u"Add default heads"_s, u"Import heads (CSV)"_s, u"Export heads CSV"_s}));
  const std::optional<RecordModuleConfig> expense = recordModuleFor(u"/finance/expense"_s);
  ASSERT_TRUE(expense);
  pages(expense->kind, 1);
  auto *vouchers = show(new RecordsBody(*expense));
  // The row buttons are painted by the delegate and are not widgets, so findChild cannot reach
  // them and their tips are read from the delegate.
  auto *delegate = qobject_cast<RecordRowDelegate *>(vouchers->list()->itemDelegate());
  ASSERT_TRUE(delegate);
  QStringList tips;
  for (const RowButton &b : delegate->buttons()) tips << b.tip;
  EXPECT_EQ(tips, QStringList({u"Voucher PDF"_s, u"Edit"_s, u"Delete"_s}));
}

} // namespace
} // namespace kavrel::records

namespace kavrel::records {
namespace {

TEST_F(RecordScreens, ARefusedDeleteOffersDisableInsteadWhichPatchesTheStoredData) {
  pages(u"fin-head"_s, 1);
  RecordModuleConfig c = heads();
  // The values to store when a record is switched off instead of deleted. They are what brings up
  // the "alternative" button, which is missing in the earlier guard test.
  c.disableWith = Json{{"enabled", false}};
  c.deleteGuard = [](KavrelApi &, Json) -> QCoro::Task<std::optional<QString>> { co_return u"Vouchers use this head."_s; };
  auto *body = show(new RecordsBody(c));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !body->busy(); }, 5000));
  sw.fake->reply("PATCH", u"/api/erp/records/fin-head/r0"_s, 200, row(0, {{"name", "Head 0"}, {"enabled", false}}));
  // The guard answers before any request to delete, and its text becomes the text of the dialog.
  body->remove(u"r0"_s);
  settle();
  QDialog *dialog = openDialog("choiceDialog");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLabel *>(u"choiceText"_s)->text(), u"Vouchers use this head."_s);
  QTest::mouseClick(dialog->findChild<QPushButton *>(u"alternative"_s), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("PATCH", u"/api/erp/records/fin-head/r0"_s) == 1; }, 5000));
  // The PATCH carries the stored data with the disable values merged in: "name" has to be there
  // beside "enabled", not the changed value alone.
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PATCH") EXPECT_EQ(test::FakeTransport::bodyOf(r), Json({{"data", {{"name", "Head 0"}, {"enabled", false}}}}));
  EXPECT_EQ(count("DELETE", u"/api/erp/records/"_s), 0);
}

} // namespace
} // namespace kavrel::records
