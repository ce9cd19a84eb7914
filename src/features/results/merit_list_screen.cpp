/*
 * Shows an exam's merit list as ranked cards and hands the same rows to the CSV export, the
 * printer and the awards sheet. The screen holds the last reply in state_ along with the section
 * and top-places filters; view() bundles them into a MeritView, which does the filtering and
 * formatting. Choosing an exam clears the reply and loads a new one, while changing a filter only
 * redraws from the reply already held. redraw() replaces the whole body and decides which actions
 * are visible.
 */
#include "features/results/merit_list_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/report_card_texts.h"
#include "core/api/shapes.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/bottom_sheet.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "features/results/merit_awards_sheet.h"
#include "features/results/results_kit.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;
using attendance::fmtNum;
using attendance::plainLabel;

namespace {

QStringList textsOf(const Json &list) {
  QStringList out;
  for (const Json &v : academic::listOr(list)) out << textOf(v);
  return out;
}

// A class rank as a whole number; 9999 without one, so it drops out of every top choice.
qint64 rankOf(const Json &row) {
  // The type is tested first because get<double>() throws on text. A rank sent as a string
  // therefore counts as no rank.
  const Json &v = member(row, "class_rank");
  const auto whole = v.is_number() ? wholeNumber(std::floor(v.get<double>())) : std::nullopt;
  return whole.value_or(9999);
}

QLabel *chip(const QString &text, bool red, QWidget *parent) {
  QLabel *l = plainLabel(text, 12, red ? 700 : 500, red ? Kv::danger : Kv::secondary, parent);
  l->setObjectName(red ? u"absentChip"_s : u"subjectChip"_s);
  l->setWordWrap(false);
  l->setMargin(6);
  l->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; }"_s.arg(kvCss(red ? Kv::dangerFill : Kv::neutralFill)));
  return l;
}

} // namespace

QString MeritView::title() const { return textAt(list, "exam_name") + u" · "_s + textAt(list, "class_name"); }
QStringList MeritView::sections() const { return textsOf(member(list, "sections")); }
QStringList MeritView::subjects() const { return textsOf(member(list, "subjects")); }

// Keeps the reply's order and applies both filters. The limit is on the rank, not on the number of
// rows: with "3" and two students sharing rank 3, four rows remain.
std::vector<Json> MeritView::rows() const {
  bool ok = false;
  // An empty choice ("Everyone") fails to parse, which leaves ok false and switches the limit off,
  // so unranked rows are kept as well.
  const qint64 top = show.toLongLong(&ok);
  std::vector<Json> out;
  for (const Json &r : academic::listOr(member(list, "rows"))) {
    if (!r.is_object()) continue;
    if (!section.isEmpty() && textAt(r, "section") != section) continue;
    if (ok && rankOf(r) > top) continue;
    out.push_back(r);
  }
  return out;
}

// The order here must match the order in which table() fills a line: five columns, one per
// subject, then five more. With three subjects both have 13.
QStringList MeritView::headers() const {
  QStringList h{u"Class rank"_s, u"Section rank"_s, u"Student"_s, u"Adm no"_s, u"Section"_s};
  h << subjects();
  h << u"Total"_s << u"Out of"_s << u"%"_s << u"Grade"_s << u"Result"_s;
  return h;
}

// Tells three cases apart: a subject missing from the row gives a dash, one present with null
// gives "AB", and anything else is formatted as a number. rowCard() and table() compare against
// these exact texts, so they must change together.
QString MeritView::cell(const Json &row, const QString &subject) const {
  const Json &map = member(row, "subjects");
  if (!map.is_object()) return u"—"_s;
  auto it = map.find(ss(subject));
  if (it == map.end()) return u"—"_s;
  if (it->is_null()) return u"AB"_s;
  return fmtNum(*it);
}

// Built from rows(), so an export or a printout holds just what the filters leave on screen.
QList<QStringList> MeritView::table() const {
  QList<QStringList> out;
  const QStringList subs = subjects();
  for (const Json &r : rows()) {
    QStringList line{fmtNum(optAt(r, "class_rank"), QString()), fmtNum(optAt(r, "section_rank"), QString()), textAt(r, "name"),
                     textAt(r, "admission_no"), textAt(r, "section")};
    for (const QString &s : subs) {
      const QString c = cell(r, s);
      // The dash is for the screen; in a file the cell stays blank. "AB" is kept, so an absence
      // can still be told from a missing mark.
      line << (c == u"—" ? QString() : c);
    }
    line << fmtNum(optAt(r, "total"), QString()) << fmtNum(optAt(r, "max"), QString()) << fmtNum(optAt(r, "percentage"), QString())
         << textAt(r, "grade") << (academic::isTrueAt(r, "passed") ? u"Pass"_s : u"Fail"_s);
    out << line;
  }
  return out;
}

QString MeritView::fileName() const {
  return u"merit-list-"_s + textAt(list, "exam_name") + u"-"_s + textAt(list, "class_name") + u".csv"_s;
}

// Sections "A" and "B" of an unpublished exam give "Sections A, B ranked together · results not
// yet published to families". With no section and a published exam the text is empty.
QString MeritView::subtitle() const {
  QStringList parts;
  const QStringList s = sections();
  if (s.size() > 1) parts << u"Sections "_s + s.join(u", "_s) + u" ranked together"_s;
  else if (s.size() == 1) parts << u"Section "_s + s.first();
  // A missing flag reads as unpublished, so the notice errs on the side of being shown.
  if (!academic::isTrueAt(list, "published")) parts << u"results not yet published to families"_s;
  return parts.join(u" · "_s);
}

// Passes the address and the failure text to the base class and lays out the fixed parts. The
// filters and the body are put in by the two redraw calls at the end.
MeritListScreen::MeritListScreen(QWidget *parent)
    : ExamObjectScreen(u"/api/erp/exams/merit-list?exam_id="_s, u"Could not load the merit list."_s, parent) {
  setObjectName(u"meritListScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  export_ = attendance::exportAction(u"Excel"_s, this);
  connect(export_, &QToolButton::clicked, this, [this] { exportCsvFile(); });
  print_ = new PrintButton(u"Print / PDF"_s, [this] { print(); }, this);
  print_->setObjectName(u"meritPrint"_s);
  column->addWidget(new KvAppBar({.title = u"Merit List"_s, .actions = {export_, print_, refreshButton()}}, this));
  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 72);
  page->setSpacing(12);
  page->addWidget(plainLabel(u"An exam ranked across the whole class, with section ranks and subject toppers."_s, 13, 400, Kv::muted, content));
  auto *form = new QWidget(content);
  auto *fc = new QVBoxLayout(form);
  fc->setContentsMargins(0, 0, 0, 0);
  fc->setSpacing(10);
  auto *picker = new attendance::ExamPickerField(
      std::nullopt, [this](QString id, std::optional<Json>) { chooseExam(id); }, true, form);
  picker->setObjectName(u"examPicker"_s);
  fc->addWidget(picker);
  pickerSlot_ = new QVBoxLayout;
  fc->addLayout(pickerSlot_);
  page->addWidget(new KvCard(form, {}, {14, 14, 14, 14}, content));
  addPanel(page, content, u"Loading the merit list…"_s);
  column->addWidget(readableScroll(content, 960), 1);
  awards_ = addFloatingButton(this, u"award"_s, u"Give awards"_s, u"giveAwards"_s);
  connect(awards_, &QPushButton::clicked, this, [this] { giveAwards(); });
  // Both calls need what was made above: redrawPickers() adds to pickerSlot_, and redraw() shows
  // or hides the export, print and awards buttons.
  redrawPickers();
  redraw();
}

// Returns a copy of the reply with the current filters, so a view taken before a wait does not
// change under its user. Without a reply it holds an empty object, from which sections() and
// rows() come out empty.
MeritView MeritListScreen::view() const { return MeritView{state_.object.value_or(Json::object()), section_, show_}; }

// An empty id is ignored and leaves the current list in place.
void MeritListScreen::chooseExam(const QString &id) {
  if (id.isEmpty()) return;
  state_.examId = id;
  // The section belongs to the old exam's class and could filter out every row of the new one. The
  // top-places choice means the same for any exam, so it stays.
  section_.clear();
  // Dropped before the pickers are redrawn, as their section choices come from the reply.
  state_.object.reset();
  redrawPickers();
  load();
}

// No request is needed: the reply holds the whole class and view() filters it again.
void MeritListScreen::setSection(const QString &section) {
  section_ = section;
  redraw();
}

void MeritListScreen::setShow(const QString &show) {
  show_ = show;
  redraw();
}

void MeritListScreen::presentObject() {
  // The new reply brings its own sections, so the section picker has to be rebuilt along with the
  // body.
  redrawPickers();
  redraw();
}

// Takes the view once, so the file name, headers and rows describe the same state. It does nothing
// under the same condition that hides the button in redraw().
QCoro::Task<void> MeritListScreen::exportCsvFile() {
  const MeritView v = view();
  if (!state_.object || v.rows().empty()) co_return;
  QPointer self(this);
  try {
    co_await exportCsv(this, v.fileName(), v.headers(), v.table());
  } catch (...) {
    // The screen may have gone while the file was being saved; then there is nowhere to show the
    // message.
    if (self) showSnack(self, u"Could not export: "_s + attendance::errorText(std::current_exception(), u"the file was not saved"_s));
  }
}

// Prints the same headers and table as the export, with each text converted to a PdfValue.
QCoro::Task<void> MeritListScreen::print() {
  const MeritView v = view();
  if (!state_.object || v.rows().empty()) co_return;
  Session *session = attendance::sessionOf(this);
  std::vector<PdfValue> headers;
  for (const QString &h : v.headers()) headers.emplace_back(h);
  std::vector<std::vector<PdfValue>> rows;
  for (const QStringList &r : v.table()) rows.emplace_back(r.begin(), r.end());
  // Printing goes ahead without a session too; the client is then passed as null.
  co_await printTable(this, session ? &session->client : nullptr, headers, rows, u"Merit List"_s, v.title(), true);
}

// Opens the awards sheet for the exam shown and waits for it to finish. The awards cover the exam
// as a whole: neither the section nor the top-places filter is passed on.
QCoro::Task<void> MeritListScreen::giveAwards() {
  if (!state_.object || !state_.examId) co_return;
  QPointer self(this);
  auto *sheet = new MeritAwardsSheet(*state_.examId, view().title(), this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<MeritAwardsSheet> watch(sheet);
  std::optional<QVariant> value;
  // The result is copied while the finished signal is handled, because the sheet deletes itself on
  // close and may not be there after the wait.
  QObject::connect(sheet, &QDialog::finished, this, [watch, &value] {
    if (watch) value = watch->value();
  });
  co_await openAndWait(sheet);
  if (!self) co_return;
  // A successful recording leaves a sentence as the sheet's value. Any other outcome, such as no
  // value or an empty one, shows nothing.
  if (value && value->typeId() == QMetaType::QString && !value->toString().isEmpty()) showSnack(self, value->toString());
}

// Rebuilds both pickers with the current filters as their values, so a redraw does not lose what
// the user chose.
void MeritListScreen::redrawPickers() {
  if (pickers_) pickers_->deleteLater();
  pickers_ = new QWidget;
  auto *row = new QHBoxLayout(pickers_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The empty id stands for the whole class, which matches the isEmpty() test in
  // MeritView::rows().
  std::vector<Choice> sections{{QString(), u"Whole class"_s}};
  for (const QString &s : view().sections()) sections.push_back({s, s});
  QPointer self(this);
  auto *section = new KvPicker({.label = u"Section"_s, .value = section_, .choices = sections, .onChanged = [self](QString id) {
                                  if (self) self->setSection(id);
                                }},
                               pickers_);
  section->setObjectName(u"sectionFilter"_s);
  // The ids are the numbers that MeritView::rows() parses, so a new choice needs a numeric id, or
  // the limit is off.
  auto *show = new KvPicker({.label = u"Show"_s,
                             .value = show_,
                             .choices = {{QString(), u"Everyone"_s}, {u"3"_s, u"Top 3"_s}, {u"10"_s, u"Top 10"_s}, {u"25"_s, u"Top 25"_s}},
                             .onChanged = [self](QString id) {
                               if (self) self->setShow(id);
                             }},
                            pickers_);
  show->setObjectName(u"showFilter"_s);
  row->addWidget(section, 1);
  row->addWidget(show, 1);
  pickerSlot_->addWidget(pickers_);
}

// Builds one student's card: rank, name and percentage on top, then the reason for a fail, then a
// chip per subject and the total.
QWidget *MeritListScreen::rowCard(const MeritView &v, const Json &r, QWidget *parent) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *head = new QHBoxLayout;
  head->setSpacing(12);
  auto *rank = new QVBoxLayout;
  rank->setSpacing(0);
  const Json &cr = member(r, "class_rank");
  const auto rankNumber = cr.is_number() ? wholeNumber(std::floor(cr.get<double>())) : std::nullopt;
  QLabel *rankLabel = plainLabel(rankNumber ? QString::number(*rankNumber) : u"—"_s, 20, 800, Kv::ink, inner);
  rankLabel->setObjectName(u"classRank"_s);
  rankLabel->setWordWrap(false);
  rank->addWidget(rankLabel);
  // With a single section the section rank adds nothing to the class rank. Otherwise it reads like
  // "2 in B".
  if (v.sections().size() > 1 && !member(r, "section_rank").is_null()) {
    QLabel *sr = plainLabel(textAt(r, "section_rank") + u" in "_s + textAt(r, "section"), 11, 500, Kv::muted, inner);
    sr->setObjectName(u"sectionRank"_s);
    sr->setWordWrap(false);
    rank->addWidget(sr);
  }
  head->addLayout(rank);
  auto *who = new QVBoxLayout;
  who->setSpacing(2);
  who->addWidget(plainLabel(textAt(r, "name"), 14.5, 700, Kv::ink, inner));
  QStringList line;
  if (const QString a = textAt(r, "admission_no"); !a.isEmpty()) line << a;
  if (const QString s = textAt(r, "section"); !s.isEmpty()) line << u"Section "_s + s;
  who->addWidget(plainLabel(line.join(u" · "_s), 12, 400, Kv::muted, inner));
  head->addLayout(who, 1);
  auto *right = new QVBoxLayout;
  right->setSpacing(0);
  QLabel *pct = plainLabel(attendance::fmtPct(optAt(r, "percentage")), 18, 800, Kv::ink, inner);
  pct->setObjectName(u"meritPct"_s);
  pct->setWordWrap(false);
  pct->setAlignment(Qt::AlignRight);
  right->addWidget(pct);
  // A row without a percentage has no result to judge, so the card does not mark it as failed.
  const bool fail = !academic::isTrueAt(r, "passed") && optAt(r, "percentage").has_value();
  auto *gradeRow = new QHBoxLayout;
  gradeRow->addStretch(1);
  QLabel *grade = plainLabel(member(r, "grade").is_null() ? u"—"_s : textAt(r, "grade"), 12, 600, Kv::secondary, inner);
  grade->setWordWrap(false);
  gradeRow->addWidget(grade);
  if (fail) {
    QLabel *f = plainLabel(u"  Fail"_s, 12, 700, Kv::danger, inner);
    f->setObjectName(u"failMark"_s);
    f->setWordWrap(false);
    gradeRow->addWidget(f);
  }
  right->addLayout(gradeRow);
  head->addLayout(right);
  col->addLayout(head);
  // why the row fails: the subjects below their pass mark, as the reply names them; a row that
  // names none is incomplete only when a mark is missing, else no reason is guessed
  bool incomplete = false;
  // One missing or absent subject is enough. Both texts come from cell().
  for (const QString &s : v.subjects()) incomplete = incomplete || v.cell(r, s) == u"—" || v.cell(r, s) == u"AB";
  const bool named = r.is_object() && r.contains("failed_in");
  // A failed row with all its marks but no "failed_in" keeps the Fail mark and gets no reason
  // line.
  if (fail && (named || incomplete || v.subjects().isEmpty())) {
    QLabel *why = plainLabel(academic::belowPassText(academic::failedInOf(r)), 12, 500, Kv::danger, inner);
    why->setObjectName(u"failReason"_s);
    col->addWidget(why);
  }
  auto *chips = new QWidget(inner);
  auto *flow = new FlowLayout(chips, 6);
  for (const QString &s : v.subjects()) {
    const QString c = v.cell(r, s);
    // The chip turns red for an absence only; a low mark stays in the neutral colour.
    flow->addWidget(chip(s + u": "_s + c, c == u"AB", chips));
  }
  flow->addWidget(chip(u"Total "_s + fmtNum(optAt(r, "total")) + u" / "_s + fmtNum(optAt(r, "max")), false, chips));
  col->addWidget(chips);
  // the top three places sit on an amber card
  const bool top = cr.is_number() && cr.get<double>() <= 3;
  QWidget *card = nullptr;
  if (top) {
    card = new QWidget(parent);
    card->setObjectName(u"meritCardTop"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(u"QWidget#meritCardTop { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(
        kvCss(Kv::warnFill), kvCss(Kv::rim)));
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(14, 12, 14, 12);
    box->addWidget(inner);
  } else {
    card = new KvCard(inner, {}, {14, 12, 14, 12}, parent);
    card->setObjectName(u"meritCard"_s);
  }
  // Takes the rank from the visible label, so a screen reader hears the same number or dash that
  // is shown.
  card->setAccessibleName(textAt(r, "name") + u", rank "_s + rankLabel->text());
  return card;
}

// Can be called at any time after construction, with or without an exam or a reply.
void MeritListScreen::redraw() {
  // Deferred deletion, since a redraw can be set off by a signal whose handling is not finished
  // yet.
  if (body_) body_->deleteLater();
  body_ = new QWidget;
  body_->setObjectName(u"meritBody"_s);
  auto *col = new QVBoxLayout(body_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  // Placed before the early returns, so that with no reply an empty body takes the place of the
  // old cards.
  bodySlot_->addWidget(body_);
  const MeritView v = view();
  const std::vector<Json> rows = v.rows();
  // Export and print depend on the filtered rows, while awards need only a loaded list, as they
  // don't use the filters.
  export_->setVisible(state_.object.has_value() && !rows.empty());
  print_->setVisible(state_.object.has_value() && !rows.empty());
  awards_->setVisible(state_.object.has_value());
  if (!state_.examId) return;
  if (!state_.object) return;
  QLabel *title = plainLabel(v.title(), 17, 800, Kv::ink, body_);
  title->setObjectName(u"meritTitle"_s);
  col->addWidget(title);
  QLabel *sub = plainLabel(v.subtitle(), 12.5, 400, Kv::muted, body_);
  sub->setObjectName(u"meritSubtitle"_s);
  col->addWidget(sub);
  // Read from the reply itself and not from the view, so the toppers stay the same whichever
  // section is picked.
  const Json &toppers = academic::listOr(member(*state_.object, "subject_toppers"));
  if (!toppers.empty()) {
    QList<QWidget *> tiles;
    for (const Json &t : toppers) {
      auto *tile = new QWidget;
      tile->setObjectName(u"topperTile"_s);
      tile->setAttribute(Qt::WA_StyledBackground);
      tile->setStyleSheet(u"QWidget#topperTile { background: %1; border-radius: 14px; }"_s.arg(kvCss(Kv::white)));
      auto *tc = new QVBoxLayout(tile);
      tc->setContentsMargins(12, 10, 12, 10);
      tc->setSpacing(2);
      auto *line = new QHBoxLayout;
      auto *icon = new QLabel(tile);
      icon->setPixmap(kvKeyPixmap(u"crown"_s, kvColor(Kv::warnText), 18, devicePixelRatioF()));
      line->addWidget(icon);
      const QString subject = textAt(t, "subject");
      QLabel *s = plainLabel(subject, 12, 600, Kv::muted, tile);
      s->setWordWrap(false);
      s->setToolTip(plainToolTip(subject));
      // Without wrapping, a long subject name would force the tile wide. The small minimum lets
      // the label shrink, and the tooltip holds the full name.
      s->setMinimumWidth(10);
      line->addWidget(s, 1);
      tc->addLayout(line);
      tc->addWidget(plainLabel(textsOf(member(t, "students")).join(u", "_s), 13.5, 700, Kv::ink, tile));
      tc->addWidget(plainLabel(fmtNum(optAt(t, "marks")) + u" / "_s + fmtNum(optAt(t, "max")), 12, 500, Kv::secondary, tile));
      tiles << tile;
    }
    auto *grid = new attendance::StatTiles(tiles, body_);
    grid->setObjectName(u"toppers"_s);
    col->addWidget(grid);
  }
  // These are the filtered rows, so the note also stands in when the section and top-places
  // choices leave nobody.
  if (rows.empty()) {
    col->addWidget(new KvCard(new Note(u"No results yet."_s, KvIcon::document), {}, {14, 14, 14, 14}, body_));
    return;
  }
  for (const Json &r : rows) col->addWidget(rowCard(v, r, body_));
}

} // namespace kavrel::results
