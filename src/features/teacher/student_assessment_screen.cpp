/*
 * Lists one class's students with what they have been rated so far, and opens an editor that sets
 * a student's stars and remarks for a term. On the list, fetch() gathers sections and rows into
 * fetched_, and present() moves them into the members that redrawHeading() and redraw() draw from.
 * In the editor, loadCard() fills card_, seedDraft() turns it into stars and remarks for the
 * chosen term, and save() sends them. redraw() rebuilds the editor's widgets, while redrawStars()
 * updates the ones already there. A successful save emits saved(), on which the list reloads.
 */
#include "features/teacher/student_assessment_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

using academic::member;
using academic::textAt;

namespace {
// The editor compares these texts with the "term" of stored ratings and sends them back on save,
// so rewording one would cut it off from ratings saved under the old text.
const QStringList kTerms{u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s};

// Gives nullopt when the value's text does not parse as a number, so callers can tell a missing
// score from a 0.
std::optional<double> numberIn(const Json &v) {
  const auto n = academic::typedNumber(academic::textOr(v));
  if (!n) return std::nullopt;
  return n->get<double>();
}
} // namespace

QString ratingCategoryLabel(const QString &key) {
  for (const auto &c : kRatingCategories)
    if (key == QLatin1StringView(c.key)) return QString::fromUtf16(c.label);
  return key;
}

// Takes a score out of 10, unlike overallChip(), which takes one out of 5. The checks run from the
// top and each lower edge belongs to its band: 6 is Good, 5.9 falls through to Needs support. A
// missing score is Not rated, not At risk.
RatingBand ratingBand(const Json &yearScore) {
  const auto n = numberIn(yearScore);
  if (!n) return {u"Not rated"_s, opaque(0x6B7690)};
  if (*n >= 8) return {u"Excellent"_s, opaque(0x047857)};
  if (*n >= 6) return {u"Good"_s, opaque(0x0A55EB)};
  if (*n >= 4) return {u"Needs support"_s, opaque(0xB45309)};
  return {u"At risk"_s, opaque(0xE11D48)};
}

QString ratedLine(const Json &row) {
  QStringList labels;
  for (const Json &e : academic::listOr(member(row, "by_category"))) {
    const QString l = ratingCategoryLabel(textAt(e, "category"));
    labels << (labels.isEmpty() ? l : l.toLower());
  }
  return labels.isEmpty() ? u"Not rated yet"_s : labels.join(u" · "_s);
}

// The score is rounded before the tone is chosen, so text and colour agree: 3.5 becomes 4 and gets
// ok, 2.5 becomes 3 and gets warn, 2.4 becomes 2 and gets danger. No number, or one that
// wholeNumber() turns down, gives a neutral dash.
OverallChip overallChip(const Json &row) {
  const auto n = numberIn(member(row, "overall"));
  const auto rounded = n ? wholeNumber(roundHalfAway(*n)) : std::nullopt;
  if (!rounded) return {u"—"_s, KvTone::neutral};
  const qint64 r = *rounded;
  return {QString::number(r) + u" / 5"_s, r >= 4 ? KvTone::ok : r == 3 ? KvTone::warn : KvTone::danger};
}

// A rating counts as the user's own when it is flagged is_mine or when rated_by equals the given
// id. Without an id the flag alone decides.
std::vector<Json> ratingsBy(const std::vector<Json> &ratings, const std::optional<QString> &userId) {
  std::vector<Json> out;
  for (const Json &r : ratings)
    if (academic::isTrueAt(r, "is_mine") || (userId && textAt(r, "rated_by") == *userId)) out.push_back(r);
  return out;
}

// ---- the class overview ----------------------------------------------------------------------

StudentAssessmentScreen::StudentAssessmentScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"studentAssessmentScreen"_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Student ratings"_s, .actions = {refreshButton()}}, this));
  // deskScroll() is what gives column_ its value, so this has to come before redraw() can run.
  setContent(deskScroll(column_, 880));
  redrawHeading();
}

// the step that failed is named; the service's own words are not shown here
QString StudentAssessmentScreen::failureText(const QString &) const {
  return classesFailed_ ? u"Could not load your classes."_s : u"Couldn't load this class's ratings."_s;
}

// The teacher's sections are read once; until they are, every load (a pull-down too) reads them
// first. Then the picked section's ratings.
QCoro::Task<Json> StudentAssessmentScreen::fetch() {
  Session *session = sessionOf(this);
  // Also clears the flag left by an earlier attempt; otherwise a later ratings failure would still
  // be reported as a classes failure.
  classesFailed_ = !session;
  if (!session) throw std::runtime_error("not signed in");
  QPointer self(this);
  // read before the first await: the screen may be gone once it returns
  const bool fresh = freshRead();
  // Works on copies of the members. If a read throws, the copies are dropped and the members stay
  // as they were.
  Loaded got{sections_, sectionId_, {}};
  if (!got.sections) {
    try {
      auto read = loadTeacherSections(session->api.erp);
      got.sections = co_await std::move(read);
    } catch (const std::exception &) {
      if (self) self->classesFailed_ = true;
      throw;
    }
    const auto pickable = got.sections->pickable();
    // The first pickable section is the one opened at the start. With none, sectionId stays empty,
    // the ratings read below is skipped and the rows come out empty.
    got.sectionId = pickable.empty() ? std::nullopt : std::optional(textAt(pickable.front(), "id"));
  }
  if (got.sectionId) {
    ErpApi erp(fresh ? session->client.fresh() : session->client);
    auto read = erp.sectionRatings(*got.sectionId);
    got.rows = co_await std::move(read);
  }
  // The result travels through fetched_; the empty object returned below is a placeholder that
  // present() ignores.
  if (self) self->fetched_ = std::move(got);
  co_return Json::object();
}

void StudentAssessmentScreen::present(const Json &) {
  if (fetched_) {
    sections_ = std::move(fetched_->sections);
    sectionId_ = std::move(fetched_->sectionId);
    rows_ = std::move(fetched_->rows);
    fetched_.reset();
  }
  redrawHeading();
  redraw();
}

// The old rows go at once, so that the former class's students are not kept under the new heading
// while the reload runs.
void StudentAssessmentScreen::pickSection(const QString &id) {
  sectionId_ = id;
  rows_.clear();
  redrawHeading();
  reload();
}

// The class heading stays above every state, so another class can be picked after a failure.
void StudentAssessmentScreen::redrawHeading() {
  QPointer self(this);
  const std::vector<Json> pickable = sections_ ? sections_->pickable() : std::vector<Json>{};
  std::function<void()> change;
  if (pickable.size() > 1)
    change = [self, pickable] {
      if (!self) return;
      QList<PlatformAction> actions;
      for (const Json &s : pickable) {
        const QString id = textAt(s, "id");
        actions.push_back({false, self->sectionId_ == id ? KvIcon::checkCircle : KvIcon::chevron,
                           u"Class "_s + self->sections_->of(id), [self, id] {
                             if (self) self->pickSection(id);
                           }});
      }
      showPlatformActions(self, actions, u"Pick a class"_s);
    };
  auto *band = new QWidget;
  auto *line = new QVBoxLayout(band);
  line->setContentsMargins(16, 12, 16, 0);
  line->addWidget(new PlatformSection(sectionId_ && sections_ ? u"Class "_s + sections_->of(*sectionId_) : u"No class"_s,
                                      change ? u"Change"_s : QString(), change, band));
  setToolbar(readableBand(band, 880));
}

void StudentAssessmentScreen::redraw() {
  clearColumn(column_);
  QPointer self(this);
  if (rows_.empty()) {
    showEmpty({.text = {}, .title = u"Nobody in this class"_s, .icon = KvIcon::users});
    return;
  }
  showContent();
  for (const Json &r : rows_) {
    const OverallChip chip = overallChip(r);
    const QString name = member(r, "student_name").is_null() ? u"Student"_s : textAt(r, "student_name");
    const QString id = textAt(r, "student_id");
    auto *row = new PlatformRow({.icon = KvIcon::person, .title = name, .subtitle = ratedLine(r),
                                 .trailing = new KvChip(chip.text, chip.tone),
                                 .onTap = [self, id, name] {
                                   if (!self) return;
                                   auto *editor = new StudentRatingEditor(id, name);
                                   connect(editor, &StudentRatingEditor::saved, self, [self] {
                                     if (self) self->reload();
                                   });
                                   pushPageOrDrop(self, editor);
                                 }});
    row->setObjectName(u"ratingRow"_s);
    column_->addWidget(row);
  }
  column_->addStretch(1);
}

// ---- one student's editor --------------------------------------------------------------------

StudentRatingEditor::StudentRatingEditor(QString studentId, QString name, QWidget *parent)
    : QWidget(parent), id_(std::move(studentId)), name_(std::move(name)) {
  setObjectName(u"studentRatingEditor"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = name_}, this));
  col->addWidget(deskScroll(column_, 820), 1);
  // The remark fields are made once and belong to the editor, not to the card that shows them.
  // They must exist before redraw(), which goes through all four, and stay hidden until it places
  // them in a layout.
  for (int i = 0; i < 4; ++i) {
    remarks_[i] = new QLineEdit(this);
    remarks_[i]->setObjectName(u"ratingRemark"_s);
    remarks_[i]->setPlaceholderText(u"Why? (the family sees this)"_s);
    remarks_[i]->setAccessibleName(QString::fromUtf16(kRatingCategories[i].label) + u" remark"_s);
    remarks_[i]->hide();
  }
  redraw();
}

void StudentRatingEditor::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget can be shown more than once. Loading again would run seedDraft() and replace stars
  // and remarks not yet saved.
  if (started_) return;
  started_ = true;
  loadCard();
}

// Shows the spinner through busy_, reads the card, then draws either it or the error. self is
// checked after the await and again after the catch, because the editor can be closed while the
// read is under way.
QCoro::Task<void> StudentRatingEditor::loadCard() {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  busy_ = true;
  error_.reset();
  redraw();
  try {
    auto read = session->api.erp.studentRatingCard(id_);
    Json card = co_await std::move(read);
    if (!self) co_return;
    card_ = std::move(card);
    seedDraft();
  } catch (const std::exception &) {
    if (self) error_ = u"Couldn't load this child's assessment."_s;
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
}

void StudentRatingEditor::seedDraft() {
  for (int i = 0; i < 4; ++i) {
    drafts_[i] = 0;
    remarks_[i]->clear();
  }
  if (!card_) return;
  for (const Json &r : academic::listOr(member(*card_, "ratings"))) {
    // Skips ratings flagged as someone else's; one without an is_mine flag is still taken. If
    // several fit a category, the last in the list wins.
    if (textAt(r, "term") != term_ || academic::isFalseAt(r, "is_mine")) continue;
    for (int i = 0; i < 4; ++i)
      if (textAt(r, "category") == QLatin1StringView(kRatingCategories[i].key)) {
        // A fraction is cut off, so 3.7 becomes 3 stars; a missing number becomes 0, which means
        // not rated.
        drafts_[i] = int(numberIn(member(r, "rating")).value_or(0));
        remarks_[i]->setText(textAt(r, "remark"));
      }
  }
}

// Needs no new read, as seedDraft() picks the term's ratings out of card_. Stars and remarks not
// yet saved are replaced by those stored for the new term.
void StudentRatingEditor::setTerm(const QString &term) {
  term_ = term;
  seedDraft();
  redraw();
}

// Tapping the current star again takes the rating back: with 3 set, tapping 3 gives 0 and tapping
// 5 gives 5. A full redraw() is avoided because it would hide and move the remark field someone
// may be typing in.
void StudentRatingEditor::tapStar(int category, int star) {
  drafts_[category] = drafts_[category] == star ? 0 : star;
  redrawStars();
}

// Brings stars, scores and the save button in line with drafts_. A draft of 3 fills stars 1 to 3
// and reads 3/5 = 6/10. Rows are null while the spinner or an error is shown.
void StudentRatingEditor::redrawStars() {
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    any |= drafts_[i] > 0;
    QWidget *row = starRows_[i];
    if (!row) continue;
    const auto buttons = row->findChildren<QToolButton *>();
    for (QToolButton *b : buttons) {
      const int n = b->property("star").toInt();
      b->setText(n <= drafts_[i] ? u"★"_s : u"☆"_s);
      b->setStyleSheet(n <= drafts_[i] ? u"color: #F0A500; font-size: 20pt; border: none;"_s
                                       : u"color: #C9D3E6; font-size: 20pt; border: none;"_s);
    }
    if (auto *score = row->findChild<QLabel *>(u"ratingScore"_s))
      score->setText(drafts_[i] > 0 ? QString::number(drafts_[i]) + u"/5 = "_s + QString::number(2 * drafts_[i]) + u"/10"_s : u"—"_s);
  }
  if (save_) {
    save_->setText(saving_ ? u"Saving…"_s : u"Save assessment"_s);
    save_->setEnabled(any && !saving_);
  }
}

void StudentRatingEditor::redraw() {
  setProperty("loading", busy_);
  // Has to happen before clearColumn(): the fields sit inside the card it removes and would go
  // with it.
  for (QLineEdit *r : remarks_) {
    r->setParent(this); // kept across redraws with what was typed
    r->hide();
  }
  // These point into the column about to be cleared, and redrawStars() must find null, not a
  // removed widget, when the card is not drawn again.
  for (auto &row : starRows_) row = nullptr;
  save_ = nullptr;
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  auto *term = new KvChoice({.label = u"Term"_s, .value = term_, .options = kTerms,
                             .onChanged = [self](QString t) { if (self) self->setTerm(t); }, .labelAbove = true});
  term->setObjectName(u"ratingTerm"_s);
  column_->addWidget(term);
  if (busy_) {
    column_->addWidget(deskSpinner(host));
    column_->addStretch(1);
    return;
  }
  if (error_ || !card_) {
    if (error_) column_->addWidget(new Note(*error_, KvIcon::cloudOff, host));
    column_->addStretch(1);
    return;
  }
  const Json &card = *card_;
  QList<QWidget *> tiles;
  for (const auto &c : kRatingCategories) {
    QString value = u"—"_s;
    for (const Json &e : academic::listOr(member(card, "by_category")))
      if (textAt(e, "category") == QLatin1StringView(c.key) && !member(e, "average_10").is_null()) value = textAt(e, "average_10");
    tiles << new KpiTile(QString::fromUtf16(c.label), value);
  }
  column_->addWidget(new KpiRow(tiles, host));

  auto *box = new QWidget;
  auto *bv = new QVBoxLayout(box);
  bv->setContentsMargins(0, 0, 0, 0);
  bv->setSpacing(8);
  auto *head = new QWidget;
  auto *hh = new QHBoxLayout(head);
  hh->setContentsMargins(0, 0, 0, 0);
  const QString student = member(card, "student_name").is_null() ? u"Student"_s : textAt(card, "student_name");
  QLabel *title = deskText(student + u"  ·  "_s + term_, 15, 700, Kv::ink);
  title->setWordWrap(true);
  hh->addWidget(title, 1);
  const RatingBand band = ratingBand(member(card, "year_score"));
  QString pill = band.label;
  // Rounded to one decimal: 7.25 becomes 72.5, then 73, and shows as 7.3/10. Without a score the
  // pill holds the band label alone.
  if (const auto n = numberIn(member(card, "year_score"))) pill += u" · "_s + QString::number(roundHalfAway(*n * 10) / 10, 'f', 1) + u"/10"_s;
  auto *bandPill = new KvChip(pill, KvToneColors{withAlpha(band.color, 26), band.color});
  bandPill->setType(11.5, 600);
  bandPill->setObjectName(u"ratingBand"_s);
  hh->addWidget(bandPill, 0, Qt::AlignTop);
  bv->addWidget(head);
  bv->addWidget(deskText(u"You rate from 1 to 5 stars; students and parents see the same rating out of 10 (4 stars is 8/10)."_s,
                         11.5, 400, Kv::secondary));
  // The index i ties kRatingCategories, drafts_, remarks_ and starRows_ together, so their lengths
  // and order have to change in step.
  for (int i = 0; i < 4; ++i) {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: #E3EAF8;"_s);
    bv->addWidget(line);
    bv->addWidget(deskText(QString::fromUtf16(kRatingCategories[i].label), 13, 600, Kv::ink));
    auto *stars = new QWidget;
    auto *sh = new QHBoxLayout(stars);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(2);
    for (int n = 1; n <= 5; ++n) {
      auto *b = new QToolButton;
      b->setProperty("star", n);
      b->setObjectName(u"ratingStar"_s);
      b->setToolTip(QString::number(n) + u" out of 5"_s);
      b->setAccessibleName(QString::fromUtf16(kRatingCategories[i].label) + u", "_s + QString::number(n) + u" out of 5"_s);
      b->setAutoRaise(true);
      connect(b, &QToolButton::clicked, this, [this, i, n] { tapStar(i, n); });
      sh->addWidget(b);
    }
    auto *score = deskText({}, 12.5, 600, Kv::secondary);
    score->setObjectName(u"ratingScore"_s);
    sh->addWidget(score);
    sh->addStretch(1);
    starRows_[i] = stars;
    bv->addWidget(stars);
    bv->addWidget(remarks_[i]);
    remarks_[i]->show();
  }
  bv->addWidget(deskText(u"Saving revises your own assessment for this term. Other teachers' ratings are untouched."_s, 11.5, 400,
                         Kv::secondary));
  save_ = new QPushButton(u"Save assessment"_s);
  save_->setObjectName(u"saveAssessment"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  bv->addWidget(save_);
  column_->addWidget(new KvCard(box, {}, {14, 14, 14, 14}, host));
  // Must follow the loop and save_, since it fills in the glyphs, scores and button state of the
  // widgets just made.
  redrawStars();

  const std::vector<Json> all(academic::listOr(member(card, "ratings")).begin(), academic::listOr(member(card, "ratings")).end());
  if (!all.empty()) {
    Session *session = sessionOf(this);
    std::optional<QString> me;
    if (session && session->user()) me = session->user()->id;
    const std::vector<Json> mine = ratingsBy(all, me);
    auto *given = new QWidget;
    auto *gv = new QVBoxLayout(given);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->setSpacing(8);
    auto *seg = new PlatformSegments({mine.empty() ? u"Yours"_s : u"Yours "_s + QString::number(mine.size()), u"Everyone"_s},
                                     mineOnly_ ? 0 : 1, [self](int i) {
                                       if (!self) return;
                                       // Stars live in drafts_ and typed remarks in the kept
                                       // fields, so the full redraw on switching lists loses
                                       // neither.
                                       self->mineOnly_ = i == 0;
                                       self->redraw();
                                     });
    seg->setObjectName(u"ratingsWhose"_s);
    gv->addWidget(seg);
    const std::vector<Json> &shown = mineOnly_ ? mine : all;
    if (shown.empty()) gv->addWidget(deskText(u"You haven't rated this child yet."_s, 12.5, 400, Kv::secondary));
    for (const Json &r : shown) {
      // The score is doubled as it is, while the stars are rounded: 4 gives 8/10 and 4 stars, 3.5
      // gives 7/10 and 4 stars.
      const double v = numberIn(member(r, "rating")).value_or(0);
      auto *frame = new QWidget;
      frame->setObjectName(u"givenRating"_s);
      frame->setStyleSheet(u"#givenRating { border: 1px solid #E3EAF8; border-radius: 10px; }"_s);
      auto *fv = new QVBoxLayout(frame);
      auto *top = new QHBoxLayout;
      top->addWidget(deskText(ratingCategoryLabel(textAt(r, "category")) + u" · "_s + academic::numberText(v * 2) + u"/10 ("_s +
                                  QString::number(qint64(roundHalfAway(v))) + u" of 5 stars)"_s,
                              12.5, 700, Kv::ink),
                     1);
      QString by = member(r, "rated_by_name").is_null() ? u"A teacher"_s : textAt(r, "rated_by_name");
      if (!textAt(r, "term").isEmpty()) by += u" · "_s + textAt(r, "term");
      top->addWidget(deskText(by, 11.5, 400, Kv::secondary));
      fv->addLayout(top);
      if (const QString remark = textAt(r, "remark"); !remark.isEmpty()) fv->addWidget(deskText(remark, 12, 400, Kv::ink));
      gv->addWidget(frame);
    }
    column_->addWidget(new KvCard(given, u"Ratings for this child"_s, {14, 14, 14, 14}, host));
  }
  column_->addStretch(1);
}

// Sends one entry for each category with at least one star. A category at 0 is left out together
// with its remark, and a blank remark goes out as null.
QCoro::Task<void> StudentRatingEditor::save() {
  Json maps = Json::array();
  for (int i = 0; i < 4; ++i) {
    if (drafts_[i] < 1) continue;
    const QString remark = remarks_[i]->text().trimmed();
    maps.push_back(Json{{"student_id", ss(id_)}, {"category", kRatingCategories[i].key}, {"rating", drafts_[i]},
                        {"term", ss(term_)}, {"remark", remark.isEmpty() ? Json() : Json(ss(remark))}});
  }
  // save() is public, so it checks for a running save itself and does not lean on the disabled
  // button.
  if (maps.empty() || saving_) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  saving_ = true;
  redrawStars();
  try {
    ErpApi onceApi(once(this, session->api.client));
    auto write = onceApi.saveStudentRatings(maps);
    co_await std::move(write);
    if (!self) co_return;
    showSnack(this, u"Assessment saved — the child and their parents can see it"_s);
    // Emitted while the editor still exists, so the list can start reloading before the page goes
    // away.
    Q_EMIT saved();
    AppScope *scope = AppScope::of(this);
    saving_ = false;
    // If the page can be closed, nothing more is touched here. Otherwise control falls to the end,
    // where the button is enabled again.
    if (scope && scope->navigator && scope->navigator->canPop(this)) {
      scope->navigator->pop(this);
      co_return;
    }
  } catch (const std::exception &e) {
    if (!self) co_return;
    // An ApiError carries its own message; other exceptions show their what() text. The drafts
    // stay, so the teacher can press save again.
    const auto *api = dynamic_cast<const ApiError *>(&e);
    showSnack(this, u"Couldn't save the assessment: "_s + (api ? api->message : QString::fromUtf8(e.what())));
  }
  if (!self) co_return;
  saving_ = false;
  redrawStars();
}

} // namespace kavrel::teacher
