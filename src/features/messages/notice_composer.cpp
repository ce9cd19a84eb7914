/*
 * Lets the user write a notice, or start from a saved or published one, then save it as a record
 * and print it under a letterhead. The constructor fills the form, and fetch and present add the
 * published notices to the picker afterwards. submit and print both read the form through
 * letterhead() and the fields; print runs submit first when the template box is ticked.
 * noticeLetterheadPage turns those values into PDF elements, three of which are defined here, and
 * noticeTemplateData writes the record keys that the constructor reads back.
 */
#include "features/messages/notice_composer.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/print/pdf_print.h"
#include "features/print/pdf_writer.h"
#include "features/records/record_values.h"
#include "features/teacher/desk_kit.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;

namespace {

const QColor kCutGrey(0x9E, 0x9E, 0x9E);
const QColor kOfficeGrey(0x61, 0x61, 0x61);
constexpr Argb greenNoticeComposer = opaque(0x16A34A);

// Text of one style wrapped to the width: letter spacing and underline, which the shared
// paragraph does not offer, are the letterhead's own.
class StyledText final : public PdfElement {
public:
  struct Style {
    double size = 10;
    bool bold = false;
    bool underline = false;
    double letterSpacing = 0;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
  };
  StyledText(QString text, Style style) : text_(std::move(text)), style_(style) {}

  // Each wrapped line becomes an atom of its own with its own height and painter, so the text is
  // handed on line by line and not as one block.
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    // Shared, because the paint functions run after layout has returned and each of them needs the
    // finished layout. Fonts are measured against ctx.device so that the line breaks suit the
    // device printed on.
    auto text = std::make_shared<QTextLayout>(text_, font(ctx), ctx.device);
    QTextOption option(style_.align);
    option.setWrapMode(QTextOption::WordWrap);
    text->setTextOption(option);
    text->beginLayout();
    double y = 0;
    for (QTextLine line = text->createLine(); line.isValid(); line = text->createLine()) {
      // The width must be set before the height is read: it is what places words in the line, and
      // until then the line has no content to measure.
      line.setLineWidth(width);
      line.setPosition({0, y});
      y += line.height();
    }
    text->endLayout();
    std::vector<PdfAtom> atoms;
    // Copied to a local so that the painter captures the colour and not this element.
    const QColor color = style_.color;
    for (int i = 0; i < text->lineCount(); ++i) {
      PdfAtom a;
      a.height = text->lineAt(i).height();
      a.paint = [text, i, color](QPainter &p, QPointF at) {
        p.save();
        p.setPen(color);
        const QTextLine line = text->lineAt(i);
        // A line draws at its own y inside the layout, and the atom already has its place on the
        // page, so that y is taken off first. For a line at y 24 and an atom at 100 the origin is
        // 76, and 76 + 24 lands on 100.
        pdfDrawLine(p, *text, line, at - QPointF(0, line.y()));
        p.restore();
      };
      atoms.push_back(std::move(a));
    }
    return atoms;
  }

  // Gives the widest single word first, below which a word no longer fits on a line, and then the
  // whole text set on one line.
  PdfWidths widths(const PdfContext &ctx) const override {
    const QFontMetricsF m(font(ctx), ctx.device);
    double widest = 0;
    for (const QString &word : text_.split(u' ', Qt::SkipEmptyParts)) widest = std::max(widest, m.horizontalAdvance(word));
    return {widest, m.horizontalAdvance(text_)};
  }

private:
  QFont font(const PdfContext &ctx) const {
    QFont f = ctx.font(style_.size, style_.bold);
    f.setUnderline(style_.underline);
    // Zero leaves the font's normal spacing alone; a positive value is added between letters as a
    // fixed amount and not as a percentage.
    if (style_.letterSpacing > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, style_.letterSpacing);
    return f;
  }
  QString text_;
  Style style_;
};

// "Ref: …" at the left and "Date: …" at the right of one line; a blank value leaves its side empty.
class RefDateLine final : public PdfElement {
public:
  RefDateLine(QString reference, QString date) : reference_(std::move(reference)), date_(std::move(date)) {}
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    const QFont plain = ctx.font(10), bold = ctx.font(10, true);
    const QFontMetricsF pm(plain, ctx.device), bm(bold, ctx.device);
    PdfAtom a;
    a.height = std::max(pm.height(), bm.height());
    // Local copies make the [=] below capture the strings themselves; naming the members there
    // would capture this and tie the painter to the element's lifetime.
    const QString reference = reference_, date = date_;
    a.paint = [=](QPainter &p, QPointF at) {
      p.save();
      p.setPen(Qt::black);
      // One baseline serves both fonts, taken from the taller ascent, so the plain label and the
      // bold reference sit level.
      const double base = at.y() + std::max(pm.ascent(), bm.ascent());
      if (!reference.isEmpty()) {
        p.setFont(plain);
        p.drawText(QPointF(at.x(), base), u"Ref: "_s);
        p.setFont(bold);
        // The bold value starts where the plain label ends, which is why the label is measured
        // with the plain font's metrics.
        p.drawText(QPointF(at.x() + pm.horizontalAdvance(u"Ref: "_s), base), reference);
      }
      if (!date.isEmpty()) {
        const QString text = u"Date: "_s + date;
        p.setFont(plain);
        // Right-aligned by hand: in a width of 500, a date text 120 wide starts at 380.
        p.drawText(QPointF(at.x() + width - pm.horizontalAdvance(text), base), text);
      }
      p.restore();
    };
    return {a};
  }
  // Both figures are the same because this line does not wrap. The whole text is measured in bold,
  // with two spaces to keep the sides apart, although the labels and the date are painted plain.
  PdfWidths widths(const PdfContext &ctx) const override {
    const QFontMetricsF m(ctx.font(10, true), ctx.device);
    const double w = m.horizontalAdvance(u"Ref: "_s + reference_ + u"  Date: "_s + date_);
    return {w, w};
  }

private:
  QString reference_, date_;
};

// The signatory at the right under a signature line, 3 points between them.
class Signature final : public PdfElement {
public:
  explicit Signature(QString name) : name_(std::move(name)) {}
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    const QFont f = ctx.font(10, true);
    const QFontMetricsF m(f, ctx.device);
    const double textWidth = m.horizontalAdvance(name_);
    // The line is at least 140 long and grows with the name, but never beyond the column: a name
    // 90 wide gets 140, one 180 wide gets 180, and in a column of 120 both get 120.
    const double lineWidth = std::min(width, std::max(textWidth, 140.0));
    PdfAtom a;
    a.height = 0.8 + 3 + m.height();
    const QString name = name_;
    a.paint = [=](QPainter &p, QPointF at) {
      p.save();
      p.setPen(QPen(Qt::black, 0.8));
      const double right = at.x() + width;
      // A pen is centred on its path, so 0.4 down puts the 0.8 stroke exactly between the top of
      // the atom and 0.8, the height reserved for it.
      p.drawLine(QPointF(right - lineWidth, at.y() + 0.4), QPointF(right, at.y() + 0.4));
      p.setFont(f);
      p.drawText(QPointF(right - textWidth, at.y() + 0.8 + 3 + m.ascent()), name);
      p.restore();
    };
    // The signature ends a copy, so it need not stay together with what comes next, such as the
    // cut line.
    a.keepWithNext = false;
    return {a};
  }
  PdfWidths widths(const PdfContext &ctx) const override {
    const double w = QFontMetricsF(ctx.font(10, true), ctx.device).horizontalAdvance(name_);
    return {w, std::max(w, 140.0)};
  }

private:
  QString name_;
};

// Empty when there is no scope, session or membership around the widget;
// NoticeLetterhead::defaults then puts "School" in its place.
QString membershipSchool(const QWidget *w) {
  const AppScope *app = AppScope::of(w);
  if (!app || !app->session || !app->session->membership()) return {};
  return app->session->membership()->schoolName;
}

QLineEdit *lineField(const QString &name, const QString &text) {
  auto *e = new QLineEdit(text);
  e->setObjectName(name);
  return e;
}

} // namespace

// The year in the reference and the date stamp are both taken from the clock at the time of the
// call, so in 2030 the reference would read NOTICE/2030.
NoticeLetterhead NoticeLetterhead::defaults(const QString &schoolName) {
  return {schoolName.isEmpty() ? u"School"_s : schoolName, u"Office of the Principal · Notice"_s,
          u"NOTICE/"_s + QString::number(Clock::today().year()), noticeStamp(), u"Principal"_s};
}

// Only a null value takes the fallback. A field saved as an empty string is kept, so an office
// line that was cleared on purpose does not come back.
NoticeLetterhead NoticeLetterhead::fromJson(const Json &map, const NoticeLetterhead &fallback) {
  const auto field = [&](const char *key, const QString &otherwise) {
    const Json &v = academic::member(map, key);
    return v.is_null() ? otherwise : textOf(v);
  };
  return {field("school", fallback.school), field("office", fallback.office), field("reference", fallback.reference),
          field("date", fallback.date), field("signatory", fallback.signatory)};
}

// These five keys must match the ones fromJson reads; if one is renamed on one side only, saved
// notices quietly show the default for that field.
Json NoticeLetterhead::toJson() const {
  Json out = Json::object();
  out["school"] = school.toStdString();
  out["office"] = office.toStdString();
  out["reference"] = reference.toStdString();
  out["date"] = date.toStdString();
  out["signatory"] = signatory.toStdString();
  return out;
}

QString noticeStamp() {
  // Read once, so that the day and the time belong to the same moment even when the call falls at
  // midnight.
  const QDateTime now = Clock::now();
  return dayMonth(now.date(), true) + u", "_s + QString::number(now.date().year()) + u' ' + clockText(now.time());
}

// Builds the record that submit posts. The constructor reads name, body, perPage and letterhead
// back from a saved row, so those keys and their shapes have to stay in step with it. perPage is
// stored as text, and the body exactly as typed, without trimming.
Json noticeTemplateData(const QString &body, const NoticeLetterhead &letterhead, const QString &perPage, const QString &title) {
  Json out = Json::object();
  const QString name = title.trimmed();
  // A title of nothing but spaces counts as empty and is saved as "Untitled".
  out["name"] = (name.isEmpty() ? u"Untitled"_s : name).toStdString();
  out["date"] = records::recordNow().toStdString();
  out["enabled"] = true;
  out["body"] = body.toStdString();
  out["perPage"] = perPage.toStdString();
  out["letterhead"] = letterhead.toJson();
  return out;
}

// Stacks the copies one after another in a single section. The count is held to 1 to 4, so a 0
// from unreadable text still gives one copy. From two copies on the compact sizes apply: the
// school name drops from 19 to 14, the body from 11.5 to 10 and the gap above the signature from
// 40 to 18.
PdfSection noticeLetterheadPage(const NoticeLetterhead &letterhead, const QString &title, const QString &body, int copies) {
  const int n = std::clamp(copies, 1, 4);
  const bool compact = n >= 2;
  const QString heading = title.trimmed().isEmpty() ? u"Notice"_s : title.trimmed();
  PdfSection out;
  for (int i = 0; i < n; ++i) {
    // The cut line goes between copies and not after the last, so four copies have three of them.
    if (i > 0) {
      out.push_back(pdfSpace(10));
      out.push_back(pdfRule(0.8, kCutGrey, true));
      out.push_back(pdfSpace(10));
    }
    out.push_back(std::make_shared<StyledText>(
        letterhead.school.toUpper(),
        StyledText::Style{.size = compact ? 14.0 : 19.0, .bold = true, .letterSpacing = 1.5, .align = Qt::AlignHCenter}));
    // A blank office line is left out altogether, so that it takes no height between the school
    // name and the rule.
    if (!letterhead.office.trimmed().isEmpty())
      out.push_back(std::make_shared<StyledText>(
          letterhead.office.toUpper(),
          StyledText::Style{.size = 8.5, .letterSpacing = 2, .color = kOfficeGrey, .align = Qt::AlignHCenter}));
    out.push_back(pdfSpace(6));
    out.push_back(pdfRule(2.5, Qt::black));
    out.push_back(pdfSpace(compact ? 6 : 10));
    out.push_back(std::make_shared<RefDateLine>(letterhead.reference, letterhead.date));
    out.push_back(pdfSpace(compact ? 8 : 16));
    out.push_back(std::make_shared<StyledText>(
        heading, StyledText::Style{.size = compact ? 12.0 : 14.0, .bold = true, .underline = true, .align = Qt::AlignHCenter}));
    out.push_back(pdfSpace(compact ? 6 : 12));
    // Trimmed so that empty lines at the end of the typed text do not push the signature down the
    // page.
    out.push_back(pdfParagraph({PdfSpan{.text = body.trimmed(), .size = compact ? 10.0 : 11.5}}, {.lineSpacing = 4}));
    out.push_back(pdfSpace(compact ? 18 : 40));
    out.push_back(std::make_shared<Signature>(letterhead.signatory));
  }
  return out;
}

// A saved notice wins if both sources are given, and with neither the form starts blank apart from
// the letterhead. Everything is built here, before any announcements are read, so the form can be
// used without them.
NoticeComposerScreen::NoticeComposerScreen(std::optional<Json> savedNotice, std::optional<Announcement> published, QWidget *parent)
    : LoadingScreen(parent) {
  setObjectName(u"noticeComposerScreen"_s);
  setRefreshable(false);
  auto *printAction = iconButton(KvIcon::document, Kv::brand, u"Print Notice"_s, this);
  printAction->setObjectName(u"noticePrintAction"_s);
  // QCoro tasks start when they are called, so the returned task can be dropped and the printing
  // still runs.
  connect(printAction, &QToolButton::clicked, this, [this] { (void)print(); });
  setHeader(new KvAppBar({.title = u"Print Notice"_s, .actions = {printAction}}, this));

  NoticeLetterhead head = NoticeLetterhead::defaults(membershipSchool(this));
  QString title, body;
  if (savedNotice) {
    const Json &lh = academic::member(*savedNotice, "letterhead");
    // The defaults already in head serve as the fallback, so a saved letterhead that lacks a field
    // is completed and a row without a letterhead object keeps all the defaults.
    if (lh.is_object()) head = NoticeLetterhead::fromJson(lh, head);
    title = academic::textAt(*savedNotice, "name");
    body = academic::textAt(*savedNotice, "body");
    const QString per = textOf(academic::member(*savedNotice, "perPage"));
    // Any other value would match none of the choices offered below, so it is ignored and perPage_
    // stays as it was.
    if (per == u"1" || per == u"2" || per == u"4") perPage_ = per;
  } else if (published) {
    title = published->title;
    body = published->body;
    // Remembered before the list has loaded, so that the picker can mark this notice as the chosen
    // one once its entry arrives.
    pickedId_ = published->id;
  }

  QVBoxLayout *column = nullptr;
  QScrollArea *scroll = teacher::deskScroll(column, 960);
  QWidget *host = column->parentWidget();

  // Print details
  auto *details = new QWidget;
  auto *dl = new QVBoxLayout(details);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->setSpacing(10);
  auto *per = new KvChoice({.label = u"No of notice per page"_s,
                            .value = perPage_,
                            .options = {u"1"_s, u"2"_s, u"4"_s},
                            .onChanged = [this](QString v) { choosePerPage(v); },
                            .labelAbove = true});
  per->combo()->setObjectName(u"noticePerPage"_s);
  dl->addWidget(per);
  title_ = lineField(u"noticeTitle"_s, title);
  title_->setPlaceholderText(u"Enter Template Name"_s);
  title_->setAccessibleName(u"Notice Title"_s);
  dl->addWidget(new FieldLabel(u"Notice Title"_s, title_));
  keep_ = new QCheckBox(u"Save As Template"_s);
  keep_->setObjectName(u"noticeKeep"_s);
  dl->addWidget(keep_);
  dl->addWidget(plainLine(u"Keep it in the saved list when you print."_s, details, Kv::muted, 12));
  auto *divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  dl->addWidget(divider);
  // The picker has a container to itself because drawPicker empties this layout and builds the
  // picker anew; other fields in the same layout would be lost with it.
  pickerHost_ = new QWidget;
  auto *ph = new QVBoxLayout(pickerHost_);
  ph->setContentsMargins(0, 0, 0, 0);
  dl->addWidget(pickerHost_);
  column->addWidget(new KvCard(details, u"Print Details"_s, {16, 14, 16, 16}, host));

  // the body
  auto *bodyBox = new QWidget;
  auto *bl = new QVBoxLayout(bodyBox);
  bl->setContentsMargins(0, 0, 0, 0);
  body_ = new QPlainTextEdit;
  body_->setObjectName(u"noticeBody"_s);
  body_->setPlaceholderText(u"Type something"_s);
  body_->setAccessibleName(u"Notice Body"_s);
  // Tab moves on to the next field instead of typing a tab, which keeps the form usable from the
  // keyboard.
  body_->setTabChangesFocus(true);
  body_->setPlainText(body);
  const int line = body_->fontMetrics().lineSpacing();
  // The box grows between ten and thirty lines of its own font: at a line spacing of 16 that is
  // 178 to 498 pixels.
  body_->setMinimumHeight(line * 10 + 18);
  body_->setMaximumHeight(line * 30 + 18);
  bl->addWidget(body_);
  column->addWidget(new KvCard(bodyBox, u"Notice Body *"_s, {16, 14, 16, 16}, host));

  // the letterhead
  auto *lhBox = new QWidget;
  auto *ll = new QVBoxLayout(lhBox);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(10);
  ll->addWidget(plainLine(u"What the printed page carries above and below the notice."_s, lhBox, Kv::secondary, 12.5));
  school_ = lineField(u"noticeSchool"_s, head.school);
  office_ = lineField(u"noticeOffice"_s, head.office);
  reference_ = lineField(u"noticeReference"_s, head.reference);
  date_ = lineField(u"noticeDate"_s, head.date);
  signatory_ = lineField(u"noticeSignatory"_s, head.signatory);
  ll->addWidget(new FieldLabel(u"School name"_s, school_));
  ll->addWidget(new FieldLabel(u"Office line"_s, office_));
  auto *pair = new QHBoxLayout;
  pair->addWidget(new FieldLabel(u"Reference"_s, reference_), 1);
  pair->addWidget(new FieldLabel(u"Date"_s, date_), 1);
  ll->addLayout(pair);
  ll->addWidget(new FieldLabel(u"Signed by"_s, signatory_));
  // Separate from the fields above, which are drawn into the page in any case; print passes this
  // box on as the letterhead option of printPages.
  schoolHeader_ = new QCheckBox(u"Also use the school's print header & footer"_s);
  schoolHeader_->setObjectName(u"noticeSchoolHeader"_s);
  ll->addWidget(schoolHeader_);
  ll->addWidget(plainLine(u"The one saved under Setup › Print Header/Footer."_s, lhBox, Kv::muted, 12));
  column->addWidget(new KvCard(lhBox, u"Letterhead"_s, {16, 14, 16, 16}, host));

  auto *buttons = new QHBoxLayout;
  printButton_ = outlinedButton(KvIcon::document, u"Print Notice"_s, host);
  printButton_->setObjectName(u"noticePrint"_s);
  connect(printButton_, &QPushButton::clicked, this, [this] { (void)print(); });
  submitButton_ = new QPushButton(kvIcon(KvIcon::checkCircle, Kv::white), u"Submit"_s, host);
  submitButton_->setObjectName(u"noticeSubmit"_s);
  submitButton_->setProperty("kind", u"filled"_s);
  submitButton_->setStyleSheet(u"QPushButton { background: %1; }"_s.arg(kvCss(greenNoticeComposer)));
  connect(submitButton_, &QPushButton::clicked, this, [this] { (void)submit(); });
  buttons->addWidget(printButton_, 1);
  buttons->addWidget(submitButton_, 1);
  column->addLayout(buttons);
  column->addStretch(1);
  setContent(scroll);
  // Drawn once before anything is read; notices_ is still unset, so the picker says that notices
  // are loading.
  drawPicker();
}

// Nothing is thrown when there is no client or the read fails: the result is an empty list,
// because the list only feeds the picker and typing, saving and printing do not depend on it.
QCoro::Task<Json> NoticeComposerScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  Json out = Json::array();
  if (!client) co_return out;
  // a failed read is the same as none published
  try {
    const Json reply = co_await client->get(u"/api/comm/announcements?limit=100"_s);
    for (const Json &row : ApiClient::items(reply)) out.push_back(row);
  } catch (...) {
  }
  co_return out;
}

void NoticeComposerScreen::present(const Json &data) {
  std::vector<Announcement> list;
  for (const Json &row : academic::listOr(data))
    if (row.is_object()) list.push_back(Announcement::fromJson(row));
  // Setting notices_, even to an empty list, is what changes the picker's hint from loading to
  // none published yet.
  notices_ = std::move(list);
  drawPicker();
}

// Rebuilds the picker from notices_ and pickedId_. picker_ has to be set again each time, since
// the widget it pointed to has just been cleared away.
void NoticeComposerScreen::drawPicker() {
  clearLayout(pickerHost_->layout());
  std::vector<Choice> choices;
  if (notices_)
    for (const Announcement &a : *notices_) choices.push_back({a.id, a.title});
  // The change is passed on in the next turn of the event loop because pickNotice calls
  // drawPicker, which removes the very picker that is reporting it. The lambda holds the id by
  // value for that delay.
  picker_ = new KvPicker({.label = u"Print a published notice"_s,
                          .value = pickedId_,
                          .choices = choices,
                          .onChanged = [this](QString id) { QTimer::singleShot(0, this, [this, id] { pickNotice(id); }); },
                          .hint = u"Select a notice…"_s,
                          .emptyHint = notices_ ? u"No notice has been published yet"_s : u"Loading notices…"_s,
                          .labelAbove = true},
                         pickerHost_);
  picker_->combo()->setObjectName(u"noticePublished"_s);
  pickerHost_->layout()->addWidget(picker_);
}

// Keeps perPage_ to the three values on offer, so that the toInt in print always has a number to
// read.
void NoticeComposerScreen::choosePerPage(const QString &value) {
  if (value == u"1" || value == u"2" || value == u"4") perPage_ = value;
}

// Choosing a notice replaces whatever was typed in the title and the body but leaves the
// letterhead alone. An id that is not in the list changes only the selection.
void NoticeComposerScreen::pickNotice(const QString &id) {
  pickedId_ = id;
  if (notices_)
    for (const Announcement &a : *notices_)
      if (a.id == id) {
        title_->setText(a.title);
        body_->setPlainText(a.body);
      }
  drawPicker();
}

// Reads the letterhead as it stands in the form. A blank signatory becomes "Principal", while the
// other fields may stay blank: the page then leaves out the office line, the reference or the
// date.
NoticeLetterhead NoticeComposerScreen::letterhead() const {
  const QString signatory = signatory_->text().trimmed();
  return {school_->text().trimmed(), office_->text().trimmed(), reference_->text().trimmed(), date_->text().trimmed(),
          signatory.isEmpty() ? u"Principal"_s : signatory};
}

void NoticeComposerScreen::say(const QString &text) { showSnack(this, text); }

// True only when the record was saved. quiet holds back just the success message, for when print
// saves on the way; a missing body or a failed save is still reported.
QCoro::Task<bool> NoticeComposerScreen::submit(bool quiet) {
  // Stops a second save while one is on its way, also when it comes through the print action in
  // the header, which is not disabled below.
  if (busy_) co_return false;
  if (body_->toPlainText().trimmed().isEmpty()) {
    say(u"Please enter the notice body"_s);
    co_return false;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return false;
  // The page can be closed while the reply is awaited, and the members may be touched afterwards
  // only if this pointer is still set.
  QPointer self(this);
  busy_ = true;
  printButton_->setEnabled(false);
  submitButton_->setEnabled(false);
  Json body = Json::object();
  // The form is read before the wait, so typing during the request does not alter what is being
  // saved.
  body["data"] = noticeTemplateData(body_->toPlainText(), letterhead(), perPage_, title_->text());
  // The handlers only note the message; showing it needs the screen, which has to be checked
  // first.
  std::optional<QString> problem;
  try {
    ApiClient &writer = once(this, *client);
    co_await writer.post(u"/api/erp/records/comm-notice-print"_s, body);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &e) {
    problem = QString::fromUtf8(e.what());
  }
  // With the screen gone no widget can be updated, but the caller still learns whether the save
  // went through.
  if (!self) co_return !problem;
  busy_ = false;
  printButton_->setEnabled(true);
  submitButton_->setEnabled(true);
  if (problem) {
    say(u"Couldn't save: "_s + *problem);
    co_return false;
  }
  if (!quiet) say(u"Notice saved ✓"_s);
  co_return true;
}

// Prints what is in the form at the moment, whether or not it was ever saved. The body is checked
// first, so nothing is saved or printed for an empty notice.
QCoro::Task<void> NoticeComposerScreen::print() {
  if (body_->toPlainText().trimmed().isEmpty()) {
    say(u"There is nothing to print yet — pick a notice or type one"_s);
    co_return;
  }
  QPointer self(this);
  if (keep_->isChecked()) {
    const bool saved = co_await submit(true);
    // A failed save cancels the print, leaving its message on the screen; the same happens when
    // another save is still running, because submit then returns false. The screen is checked
    // first, as it may have closed during the save.
    if (!self || !saved) co_return;
  }
  const QString title = title_->text().trimmed();
  // The number of copies comes from the text of the choice: "2" gives two compact copies with a
  // cut line between them.
  PdfSection page = noticeLetterheadPage(letterhead(), title_->text(), body_->toPlainText(), perPage_.toInt());
  std::vector<PdfSection> pages{std::move(page)};
  const PrintOptions options{.letterhead = schoolHeader_->isChecked()};
  // An untitled notice is named "Notice" here, the same word noticeLetterheadPage uses as its
  // heading.
  const QString job = title.isEmpty() ? u"Notice"_s : title;
  co_await printPages(this, sessionClientOf(this), job, std::move(pages), options);
}

// Opens the form blank. The API object and the row are not used, since the screen finds its own
// client; they are there so the signature matches editAndPrintNotice.
QCoro::Task<void> composeNotice(QWidget *context, KavrelApi &, Json) {
  co_await pushPageAndWait(context, new NoticeComposerScreen(std::nullopt, std::nullopt));
}

// The row is taken by value because a reference could be gone by the time the coroutine resumes.
// The constructor expects name, body, perPage and letterhead on the row itself and not under a
// "data" key, which is how submit wraps them for posting.
QCoro::Task<void> editAndPrintNotice(QWidget *context, KavrelApi &, Json row) {
  co_await pushPageAndWait(context, new NoticeComposerScreen(row, std::nullopt));
}

} // namespace kavrel::messages
