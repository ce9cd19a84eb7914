/*
 * Builds the shared widgets and student reads of the hostel screens: page frame, modal sheet,
 * pickers and form pieces. On a page, fetch() awaits the screen's load() and turns whatever it
 * throws into an ApiError with one sentence; the loaded and failed signals then settle whether the
 * add button shows. In a form, htReadClass carries a class's students, or the failure, to
 * htOffered, which filters and sorts them for a picker. Widgets hold no screen data: they report
 * through the callbacks they were given, and a screen redraws in answer.
 */
#include "features/transport/ht_common.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/sheet_page.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

ApiClient &htApi(const QWidget *context) {
  ApiClient *c = sessionClientOf(context);
  // Throwing instead of returning null lets a missing session travel the same path as a failed
  // read: fetch() and htReadClass both catch it.
  if (!c) throw ApiError(0, u"Not signed in."_s);
  return *c;
}

QCoro::Task<std::vector<StudentRecord>> htClassStudents(ApiClient &client, QString classId) {
  ErpApi erp(client);
  const std::vector<Json> sections = co_await erp.sectionsOfClass(classId);
  std::vector<QCoro::Task<std::vector<StudentRecord>>> reads;
  // A QCoro task starts when it is called, so every section's read is under way before the first
  // one is awaited. Awaiting inside this loop would send them one after another.
  for (const Json &s : sections) reads.push_back(erp.allStudents(htTxt(htAt(s, "id"))));
  std::vector<StudentRecord> found;
  // Awaited in section order, so the students come out grouped by section whichever reply lands
  // first. A read that fails throws here and no partial list is returned.
  for (auto &read : reads)
    for (StudentRecord &st : co_await std::move(read)) found.push_back(std::move(st));
  co_return found;
}

QCoro::Task<HtClassRead> htReadClass(const QWidget *context, QString classId) {
  HtClassRead out;
  try {
    out.students = co_await htClassStudents(htApi(context), classId);
  } catch (...) {
    // The pointer keeps the exception alive past this handler with its type intact, so htErr can
    // still word it later. `students` is empty in that case.
    out.failure = std::current_exception();
  }
  co_return out;
}

QLabel *htGrey(const QString &text) { return plainLine(text, nullptr, Kv::muted, 12.5); }

void htSay(QWidget *context, const QString &text) { showSnack(context, text); }

QCoro::Task<std::optional<QDate>> htPickDay(QWidget *context, QDate initial) {
  DatePickArgs args = dateArgs(initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
  co_return co_await pickDate(context, std::move(args));
}

// ---- page ------------------------------------------------------------------------------------

HtPage::HtPage(const QString &title, const QString &fallback, QWidget *parent) : LoadingScreen(parent), fallback_(fallback) {
  refreshButton()->show();
  add_ = new QPushButton;
  add_->setObjectName(u"htAdd"_s);
  add_->setProperty("kind", u"filled"_s);
  add_->setIcon(kvIcon(KvIcon::plus, Kv::white));
  // Stays hidden until placeAdd() finds both an action and a filled page.
  add_->hide();
  setHeader(new KvAppBar({.title = title, .actions = {add_, refreshButton()}}, this));
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 12, 16, 96); // the add button never covers the last item
  column_->setSpacing(10);
  auto *bar = new QWidget;
  // Empty until setBottomBar() adds to it.
  bottom_ = new QVBoxLayout(bar);
  bottom_->setContentsMargins(16, 6, 16, 10);
  // a top block a screen sets (setToolbar) scrolls with the content
  setContent(listPageContent(this, nullptr, page, 960, bar));
  // Both outcomes ask again: a load that fills the page may reveal the button, a failed one has to
  // take it away.
  connect(this, &LoadingScreen::loaded, this, [this] { placeAdd(); });
  connect(this, &LoadingScreen::failed, this, [this] { placeAdd(); });
}

// May be called again to change the label or the action, before or after the load, since it ends
// by placing the button itself. The label is also kept in `addLabel_`, because a narrow window
// blanks the button's own text and it could not be read back from there.
void HtPage::setAddAction(const QString &label, std::function<void()> onAdd) {
  addLabel_ = label;
  add_->setText(width() < 600 ? QString() : label);
  add_->setToolTip(plainToolTip(label));
  add_->setAccessibleName(label);
  // Drops the earlier action, so one press never runs two. The null receiver matches every
  // connection to `clicked`, including one made from outside through addButton().
  disconnect(add_, &QPushButton::clicked, nullptr, nullptr);
  connect(add_, &QPushButton::clicked, this, [onAdd] { onAdd(); });
  add_->setProperty("htHasAdd", true);
  placeAdd();
}

void HtPage::resizeEvent(QResizeEvent *e) {
  LoadingScreen::resizeEvent(e);
  // Crossing the limit swaps the text in either direction: at 599 wide only the icon is left, at
  // 600 the label returns. The tooltip and accessible name keep the label throughout.
  if (!addLabel_.isEmpty()) add_->setText(width() < 600 ? QString() : addLabel_);
}

void HtPage::setBottomBar(QWidget *bar) { bottom_->addWidget(bar); }

void HtPage::placeAdd() {
  // The property is unset until setAddAction() runs and reads as false, so a screen without an add
  // action never shows an empty button.
  add_->setVisible(add_->property("htHasAdd").toBool() && state() == State::filled);
}

ApiClient &HtPage::client() {
  ApiClient &c = htApi(this);
  return freshRead() ? c.fresh() : c;
}

QCoro::Task<Json> HtPage::fetch() {
  // the page may be gone when the load ends: nothing of it is read after the wait
  const QString fallback = fallback_;
  std::exception_ptr failure;
  try {
    co_return co_await load();
  } catch (...) {
    failure = std::current_exception();
  }
  // Any exception type leaves here as an ApiError whose message is already the sentence to show,
  // which is why failureText() returns it unchanged.
  throw ApiError(0, htErr(failure, fallback));
}

// Takes `read` by value so that the kept records can be moved out of it. `error` is written only
// on failure; after a good read it still holds whatever the caller had in it.
std::vector<StudentRecord> htOffered(HtClassRead read, std::optional<QString> &error,
                                     const std::function<bool(const StudentRecord &)> &keep) {
  if (read.failure) {
    error = htErr(read.failure, u"Could not load the students."_s);
    return {};
  }
  std::vector<StudentRecord> offered;
  for (StudentRecord &st : read.students)
    if (keep(st)) offered.push_back(std::move(st));
  // Stable, so two students with the same name keep the order in which they were read.
  std::stable_sort(offered.begin(), offered.end(), [](const StudentRecord &a, const StudentRecord &b) { return a.name() < b.name(); });
  return offered;
}

KvPicker *htBlockPicker(QObject *owner, const QString &filter, const std::vector<Json> &blocks,
                        const std::function<QString(const Json &, const QString &)> &label,
                        std::function<void(QString)> chosen) {
  // The empty key stands for no filter, so `chosen` receives an empty string when "All blocks" is
  // picked.
  std::vector<Choice> choices{{QString(), u"All blocks"_s}};
  for (const Json &b : blocks) {
    const QString name = htAt(b, "block").is_null() ? QString() : textOf(htAt(b, "block"));
    choices.push_back({name, label(b, name)});
  }
  QPointer<QObject> self(owner);
  return new KvPicker({.label = u"Block"_s,
                       .value = filter,
                       .choices = choices,
                       .onChanged =
                           [self, chosen](QString id) {
                             // The owner is checked twice, when the choice is made and again when
                             // the queued call runs, because it can be destroyed between the two.
                             if (self) htLater(self, [self, chosen, id] { if (self) chosen(id); });
                           },
                       .hint = u"Select…"_s});
}

KvPicker *htSessionPicker(const std::vector<Json> &sessions, const std::optional<Json> &year, std::function<void(QString)> chosen) {
  std::vector<Choice> choices;
  for (const Json &s : sessions) {
    // The type is tested first because get<bool>() throws on anything but a boolean. A null flag
    // therefore counts as not current.
    const bool current = htAt(s, "is_current").is_boolean() && htAt(s, "is_current").get<bool>();
    choices.push_back({htTxt(htAt(s, "id")), htTxt(htAt(s, "name")) + (current ? u" (current)"_s : QString())});
  }
  // Without a `year` no choice is set and the hint shows, even if one of the sessions is marked
  // current.
  return new KvPicker({.label = u"Session"_s,
                       .value = year ? std::optional(htTxt(htAt(*year, "id"))) : std::nullopt,
                       .choices = choices,
                       .onChanged = std::move(chosen),
                       .hint = u"Choose a session"_s,
                       .labelAbove = true});
}

KvPicker *htClassPicker(const std::vector<Json> &classes, const QString &classId, std::function<void(QString)> chosen) {
  std::vector<Choice> choices;
  for (const Json &c : classes) choices.push_back({htTxt(htAt(c, "id")), htTxt(htAt(c, "name"))});
  // An empty id becomes no value at all, so the picker shows its hint instead of looking for a
  // class with an empty key.
  return new KvPicker({.label = u"Class"_s,
                       .value = classId.isEmpty() ? std::nullopt : std::optional(classId),
                       .choices = choices,
                       .onChanged = std::move(chosen),
                       .hint = u"Choose a class"_s,
                       .emptyHint = u"No classes yet"_s,
                       .labelAbove = true});
}

// ---- sheet -----------------------------------------------------------------------------------

HtSheet::HtSheet(QWidget *context, const QString &title, const QString &subtitle)
    : BottomSheet(context ? context->window() : nullptr, 0.9) {
  // The sheet deletes itself once closed, so a caller must not use its pointer after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setAccessibleName(title);
  auto *box = scrollingSheetPage(body(), sheetMargins(14, 16), 10);
  auto *head = new QHBoxLayout;
  QLabel *t = plainLine(title, nullptr, Kv::ink, 18, 700);
  t->setObjectName(u"htSheetTitle"_s);
  head->addWidget(t, 1);
  QToolButton *close = iconButton(KvIcon::close, Kv::muted, u"Close"_s, nullptr);
  close->setObjectName(u"htSheetClose"_s);
  // Closing this way counts as a dismissal: `done` in htSheet() hears nothing, even if a value had
  // been set.
  connect(close, &QToolButton::clicked, this, [this] { reject(); });
  head->addWidget(close, 0, Qt::AlignTop);
  box->addLayout(head);
  if (!subtitle.isEmpty()) {
    QLabel *sub = plainLine(subtitle, nullptr, Kv::secondary, 13);
    sub->setObjectName(u"htSheetSubtitle"_s);
    box->addWidget(sub);
  }
  box->addSpacing(4);
  form_ = new QVBoxLayout;
  form_->setSpacing(10);
  box->addLayout(form_);
  // Takes up the spare height, so a short form stays at the top of the sheet.
  box->addStretch(1);
}

HtSheet *htSheet(QWidget *context, const QString &title, const QString &subtitle,
                 std::function<void(std::optional<QVariant>)> done) {
  // Only builds and wires the sheet: the caller fills form() and opens it. The value is read while
  // `finished` is being delivered, when the sheet still exists.
  auto *sheet = new HtSheet(context, title, subtitle);
  QObject::connect(sheet, &QDialog::finished, sheet, [sheet, done](int) {
    if (done) done(sheet->result() == QDialog::Accepted ? sheet->value() : std::nullopt);
  });
  return sheet;
}

// ---- form pieces -----------------------------------------------------------------------------

HtFormError::HtFormError(QWidget *parent) : QWidget(parent) {
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  label_ = plainLine(QString(), this, Kv::danger, 13, 700);
  label_->setObjectName(u"htFormError"_s);
  box->addWidget(label_);
  hide();
}

void HtFormError::setText(const QString &text) {
  label_->setText(text);
  label_->setAccessibleName(text);
  // Setting an empty text hides the whole widget, so a form without a problem leaves no gap in its
  // layout.
  setVisible(!text.isEmpty());
}

QString HtFormError::text() const { return label_->text(); }

HtFormButtons::HtFormButtons(const QString &saveLabel, const QString &cancelLabel, QWidget *parent)
    : QWidget(parent), saveLabel_(saveLabel) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 0);
  row->addStretch(1);
  cancel_ = new QPushButton(cancelLabel);
  cancel_->setObjectName(u"htCancel"_s);
  cancel_->setProperty("kind", u"text"_s);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Looked up at the press, so setOnCancel() works at any time after construction and then takes
    // over completely: the sheet stays open unless the callback closes it.
    if (onCancel_) {
      onCancel_();
      return;
    }
    // The enclosing sheet is also searched for only now, as the buttons may be built before they
    // are placed in one. Outside a sheet the press does nothing.
    if (BottomSheet *sheet = BottomSheet::of(this)) sheet->reject();
  });
  row->addWidget(cancel_);
  save_ = new QPushButton(saveLabel);
  save_->setObjectName(u"htSave"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [this] { Q_EMIT saveClicked(); });
  row->addWidget(save_);
}

void HtFormButtons::setState(bool canSave, bool saving) {
  save_->setText(saving ? u"Saving…"_s : saveLabel_);
  save_->setAccessibleName(save_->text());
  // `saving` wins over `canSave`, so a second press cannot send the form twice while the first
  // save runs.
  save_->setEnabled(canSave && !saving);
}

DateControl *htDateField(const QString &label, QDate value, std::function<void(QDate)> onPicked, QWidget *parent) {
  auto *field = new DateControl(
      {.label = label, .value = value, .emptyText = htDay(std::nullopt), .caption = DateCaption::line, .iconAtEnd = true,
       .onChanged = std::move(onPicked),
       .faceName = u"htDateField"_s},
      parent);
  return field;
}

HtViews::HtViews(const std::vector<std::pair<QString, QString>> &views, const QString &current,
                 std::function<void(QString)> onChanged, QWidget *parent)
    : QWidget(parent) {
  auto *flow = new FlowLayout(this, 6);
  for (const auto &[key, label] : views) {
    auto *chip = new QPushButton(label);
    chip->setObjectName(u"htView_"_s + key);
    chip->setCheckable(true);
    chip->setChecked(key == current);
    // The look is fixed here from `current`. A press only reports its key, so showing another view
    // as chosen takes a new HtViews.
    chip->setProperty("kind", key == current ? u"tonal"_s : u"outlined"_s);
    // A copy of its own, since `key` refers into the caller's vector, which may be gone when the
    // chip is pressed.
    const QString k = key;
    connect(chip, &QPushButton::clicked, this, [onChanged, k] {
      if (onChanged) onChanged(k);
    });
    flow->addWidget(chip);
  }
}

} // namespace kavrel::hostel
