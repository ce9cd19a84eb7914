/*
 * Lets a user choose a kind of printed document, pick or create a template for it, edit its layout
 * and see a rendered sample. Control runs from fetch() to present(), then loadType() reads the
 * templates and variables, and loadVersions() fills the editors. Members such as type_, selected_,
 * loaded_ and preview_ hold the state, and redraw() turns them into widgets. Edits restart a timer
 * whose timeout runs renderPreview(). loaded_ must be false while the editors may not match
 * selected_, because saving and previewing depend on it. The coroutines test a QPointer after a
 * wait before touching members.
 */
#include "features/admissions/document_templates_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/html_preview.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_call.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "features/common/tap_frame.h"
#include "features/common/wrap_check.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::admissions_records {

namespace {

// Index i names the same side here, in TemplateDraft::margins and in margins_, so loops over the
// three can share one counter. The strings are also the JSON keys.
const char *const kSides[] = {"top", "right", "bottom", "left"};
// Serves both as the choices on the Paper tab and as the list TemplateDraft::of() checks a stored
// size against.
const QStringList kSizes{u"A4"_s, u"A5"_s, u"Letter"_s, u"Legal"_s};

// A missing key, a value that is not an array and an empty array give the same empty list, so
// callers can read "empty" as "nothing to report".
QStringList textsAt(const Json &m, const char *key) {
  QStringList out;
  if (m.is_object() && m.contains(key) && m[key].is_array())
    for (const Json &v : m[key]) out << textOf(v);
  return out;
}

// With n = 4, five names become "a, b, c, d…", while exactly four are joined without the ellipsis.
QString firstOf(const QStringList &all, int n) {
  return all.mid(0, n).join(u", "_s) + (all.size() > n ? u"…"_s : QString());
}

QFont monoFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSizeF(12);
  return f;
}

// Strict on purpose of type: a JSON true counts, but 1, "true", null or a missing key gives false.
bool isTrueDocumentTemplates(const Json &m, const char *key) { return m.is_object() && m.contains(key) && m[key].is_boolean() && m[key].get<bool>(); }
double numDocumentTemplates(const Json &m, const char *key) { return m.is_object() && m.contains(key) ? asNum(m[key]) : 0; }

// Names a new template and whether it starts from the built-in layout.
class NewTemplateDialog : public QDialog {
public:
  // The dialog sends nothing itself. create() reads name and builtIn after it closes, which is why
  // the fields are public.
  NewTemplateDialog(const QString &typeLabel, QWidget *parent) : QDialog(parent) {
    setObjectName(u"newTemplateDialog"_s);
    setWindowTitle(u"New "_s + typeLabel.toLower() + u" template"_s);
    auto *box = new QVBoxLayout(this);
    box->addWidget(plainLine(windowTitle(), this, Kv::ink, 16, 700));
    name = new QLineEdit(typeLabel + u" — our layout"_s, this);
    name->setObjectName(u"templateName"_s);
    limitLength(name, 120);
    box->addWidget(new FieldLabel(u"Name"_s, name, this));
    error = plainLine(QString(), this, Argb(0xFFE11D48), 12);
    error->hide();
    box->addWidget(error);
    // Typing takes the complaint away, so it does not stay beside a name that is being corrected.
    connect(name, &QLineEdit::textChanged, this, [this] { error->hide(); });
    builtIn = new WrapCheck(u"Start from the built-in layout"_s, this);
    builtIn->setChecked(true);
    box->addWidget(builtIn);
    box->addWidget(plainLine(u"Recommended — it is a working "_s + typeLabel.toLower() + u" you can reword, rather than an empty page."_s,
                             this, Kv::muted, 12));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *ok = new QPushButton(u"Create"_s, this);
    ok->setObjectName(u"templateCreate"_s);
    ok->setProperty("kind", u"filled"_s);
    ok->setDefault(true);
    // A name of blanks is refused here and the dialog stays open with what was typed. create()
    // trims the name again, because the text is left untrimmed.
    connect(ok, &QPushButton::clicked, this, [this] {
      if (name->text().trimmed().isEmpty()) {
        error->setText(u"Give the template a name."_s);
        error->show();
        return;
      }
      accept();
    });
    row->addWidget(cancel);
    row->addWidget(ok);
    box->addLayout(row);
    name->setFocus();
  }
  QLineEdit *name;
  QLabel *error;
  QCheckBox *builtIn;
};

} // namespace

// Takes the preview reply and gives one line per kind of problem, or an empty list when there is
// none. Long lists are cut to four names, or three for unclosed blocks, to keep the line short.
QStringList templateProblems(const Json &p) {
  QStringList out;
  if (const QStringList u = textsAt(p, "unknown"); !u.isEmpty())
    out << u"Not a variable this document has: "_s + firstOf(u, 4) + u". Pick from the variable list."_s;
  if (const QStringList m = textsAt(p, "missing"); !m.isEmpty()) out << u"Nothing to fill in for: "_s + firstOf(m, 4) + u". Check the spelling."_s;
  if (const QStringList s = textsAt(p, "stray"); !s.isEmpty())
    out << u"Unclosed block: "_s + firstOf(s, 3) + u". Every {{#if}} needs a {{/if}} and every {{#each}} a {{/each}}."_s;
  return out;
}

// Warns before a save that documents already exist on this version. With issued_count 3 and
// version 2 it says that 3 documents were issued from version 2 and that saving makes version 3.
// With nothing issued it returns an empty string, which redraw() takes as "hide the notice".
QString issuedNotice(const Json &v) {
  const double issued = numDocumentTemplates(v, "issued_count");
  // Written as a negated comparison so that NaN ends here too, not just zero and negatives.
  if (!(issued > 0)) return {};
  // The cap comes before the cast because converting a double beyond the range of qint64 is
  // undefined behaviour.
  const qint64 version = qint64(std::min(numDocumentTemplates(v, "version"), 1e12));
  return QString::number(qint64(std::min(issued, 1e12))) + u" document(s) were issued from version "_s + fieldText(v, "version") +
         u". Saving makes version "_s + QString::number(version + 1) + u" — those documents keep the layout they were issued with."_s;
}

QString savedVersionMessage(const Json &reply) {
  const QString head = u"Saved as version "_s + fieldText(reply, "version");
  return numDocumentTemplates(reply, "issued_count") > 0 ? head + u". Documents already issued keep the layout they were issued with."_s : head + u"."_s;
}

// Turns a stored version into editor text and replaces values the editor cannot show. The size
// match is exact, so "letter" falls back to A4, and an orientation other than "landscape" becomes
// portrait.
TemplateDraft TemplateDraft::of(const Json &v) {
  TemplateDraft d;
  const QString size = fieldText(v, "page_size");
  d.pageSize = kSizes.contains(size) ? size : u"A4"_s;
  d.orientation = fieldText(v, "orientation") == u"landscape"_s ? u"landscape"_s : u"portrait"_s;
  d.header = fieldText(v, "header");
  d.body = fieldText(v, "body");
  d.footer = fieldText(v, "footer");
  d.watermark = fieldText(v, "watermark");
  d.styles = fieldText(v, "styles");
  const Json margins = v.is_object() && v.contains("margins") && v["margins"].is_object() ? v["margins"] : Json::object();
  // The 20 stands in for a side that is missing or null. Margins of {"top": 10, "right": null}
  // give 10, 20, 20, 20. A side stored as 0 stays 0.
  for (int i = 0; i < 4; ++i) d.margins[i] = margins.contains(kSides[i]) && !margins[kSides[i]].is_null() ? textOf(margins[kSides[i]]) : u"20"_s;
  return d;
}

// The reverse of of(): builds the JSON that a save sends and that the preview is made from.
// Margins are still raw text at this point and are parsed here.
Json TemplateDraft::layout() const {
  Json margins = Json::object();
  for (int i = 0; i < 4; ++i) {
    const QString t = this->margins[i].trimmed();
    bool ok = false;
    // Whole numbers are tried first so that "15" goes out as the integer 15 and not as a floating
    // value. "12.5" fails this parse and is read as a double below.
    const qint64 whole = t.toLongLong(&ok);
    if (ok) {
      margins[kSides[i]] = whole;
      continue;
    }
    const double d = t.toDouble(&ok);
    margins[kSides[i]] = ok && std::isfinite(d) ? Json(d) : Json(0);
  }
  Json out = Json::object();
  out["page_size"] = pageSize.toStdString();
  out["orientation"] = orientation.toStdString();
  out["margins"] = margins;
  out["header"] = header.toStdString();
  out["body"] = body.toStdString();
  out["footer"] = footer.toStdString();
  out["watermark"] = watermark.toStdString();
  out["styles"] = styles.toStdString();
  // Sent as null with a saved version. renderPreview() leaves this key out of its request.
  out["notes"] = nullptr;
  return out;
}

// ---- the screen --------------------------------------------------------------------------------

DocumentTemplatesScreen::DocumentTemplatesScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  // The editors are created once here and keep their text and cursor through a redraw. redraw()
  // empties and refills just templatesBox_, paperChoices_ and problems_, so a field that holds
  // typed text must not be placed in one of those.
  setObjectName(u"documentTemplatesScreen"_s);
  setRetry(u"Try again"_s);
  // A reload goes through present() and loadType() and ends in fill(), which replaces whatever has
  // been typed in the editors.
  setRefreshable(false);
  // an icon, so the title keeps its room at 390 wide
  newTemplate_ = kvBarButton(KvIcon::plus, u"newTemplate"_s, u"New template"_s, this);
  // Stays hidden until present() has run, since a new template is created for type_, which
  // present() checks against the loaded list.
  newTemplate_->hide();
  connect(newTemplate_, &QToolButton::clicked, this, [this] { create(); });
  setHeader(new KvAppBar({.title = u"Document Templates"_s, .actions = {newTemplate_}}, this));
  auto *top = new QWidget;
  banners_ = new QVBoxLayout(top);
  banners_->setContentsMargins(16, 12, 16, 0);
  banners_->setSpacing(8);
  timer_ = new QTimer(this);
  // Single shot, so a pause in typing gives one preview and not a repeating one.
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { renderPreview(); });

  auto *page = new QWidget;
  page->setObjectName(u"templatesPage"_s);
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 8, 16, 24);
  box->setSpacing(0);
  auto *templatesBody = new QWidget;
  templatesBox_ = new QVBoxLayout(templatesBody);
  templatesBox_->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new KvCard(templatesBody));
  // redraw() writes this card's text through findChild<QLabel *>(), so the message has to remain
  // the label that search finds.
  pickCard_ = new KvCard(plainLine(QString(), nullptr));
  box->addWidget(pickCard_);

  // the editor: its texts live as long as the screen
  auto *editorBody = new QWidget;
  auto *ed = new QVBoxLayout(editorBody);
  ed->setContentsMargins(0, 0, 0, 0);
  // The segment index is cast straight to Tab, and setTab() casts back, so these labels must stand
  // in the order of Tab's values.
  tabs_ = new PlatformSegments({u"Body"_s, u"Header"_s, u"Footer"_s, u"Paper"_s}, 0, [this](int i) { setTab(Tab(i)); }, editorBody);
  tabs_->setObjectName(u"templateTabs"_s);
  ed->addWidget(tabs_);
  notice_ = plainLine(QString(), editorBody, Argb(0xFFB45309), 12);
  notice_->setObjectName(u"issuedNotice"_s);
  notice_->setStyleSheet(u"background:#FFFBEB; padding:8px; border-radius:8px;"_s);
  ed->addWidget(notice_);
  stack_ = new QStackedWidget(editorBody);
  // Page 0 of the stack, shown while loaded_ is false. The pages are picked by number in redraw():
  // 1 body, 2 header, 3 footer, 4 paper. Adding or moving a page here means changing that line as
  // well.
  auto *waiting = plainLine(u"Loading the layout…"_s, stack_, Kv::muted);
  waiting->setAlignment(Qt::AlignCenter);
  stack_->addWidget(waiting);
  // Builds one template editor, ties its changes to the delayed preview and appends it to stack_.
  // The order of the three calls below therefore fixes the page numbers.
  const auto textEditor = [&](const QString &name, const QString &tabName, int minLines, int maxLines) {
    auto *e = new QPlainTextEdit(stack_);
    e->setObjectName(name);
    e->setFont(monoFont());
    // Lets the Tab key move on to the next control, so keyboard users are not held inside the
    // editor.
    e->setTabChangesFocus(true);
    e->setPlaceholderText(u"The "_s + tabName + u". Use {{student.name}} for a value, {{#if x}}…{{/if}} to show something only when "
                                                 "it is there, {{#each invoice.items}}…{{/each}} for a table."_s);
    // Heights follow the font. With a line spacing of 16, the body editor's 12 to 22 lines give
    // 204 to 364 pixels, where the extra 12 leaves room around the text.
    const int line = e->fontMetrics().lineSpacing();
    e->setMinimumHeight(line * minLines + 12);
    e->setMaximumHeight(line * maxLines + 12);
    e->setAccessibleName(tabName);
    connect(e, &QPlainTextEdit::textChanged, this, [this] { schedulePreview(); });
    stack_->addWidget(e);
    return e;
  };
  body_ = textEditor(u"templateBody"_s, u"body"_s, 12, 22);
  header_ = textEditor(u"templateHeader"_s, u"header"_s, 5, 10);
  footer_ = textEditor(u"templateFooter"_s, u"footer"_s, 5, 10);
  auto *paper = new QWidget(stack_);
  auto *pb = new QVBoxLayout(paper);
  pb->setContentsMargins(0, 0, 0, 0);
  auto *choicesHost = new QWidget(paper);
  paperChoices_ = new QVBoxLayout(choicesHost);
  paperChoices_->setContentsMargins(0, 0, 0, 0);
  pb->addWidget(choicesHost);
  watermark_ = new QLineEdit(paper);
  watermark_->setObjectName(u"templateWatermark"_s);
  watermark_->setPlaceholderText(u"e.g. DUPLICATE"_s);
  limitLength(watermark_, 64);
  connect(watermark_, &QLineEdit::textChanged, this, [this] { schedulePreview(); });
  pb->addWidget(new FieldLabel(u"Watermark"_s, watermark_, paper));
  auto *marginsHost = new QWidget(paper);
  auto *flow = new FlowLayout(marginsHost, 8);
  for (int i = 0; i < 4; ++i) {
    margins_[i] = new QLineEdit(marginsHost);
    margins_[i]->setObjectName(u"margin_"_s + QString::fromLatin1(kSides[i]));
    // A hint for on-screen keyboards and not a check: other text can still get in, and
    // TemplateDraft::layout() deals with it.
    margins_[i]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    limitLength(margins_[i], 8);
    connect(margins_[i], &QLineEdit::textChanged, this, [this] { schedulePreview(); });
    QString side = QString::fromLatin1(kSides[i]);
    side[0] = side[0].toUpper();
    auto *label = new FieldLabel(side + u" margin (mm)"_s, margins_[i], marginsHost);
    label->setFixedWidth(150);
    flow->addWidget(label);
  }
  pb->addWidget(marginsHost);
  styles_ = new QPlainTextEdit(paper);
  styles_->setObjectName(u"templateStyles"_s);
  styles_->setFont(monoFont());
  styles_->setTabChangesFocus(true);
  styles_->setMinimumHeight(styles_->fontMetrics().lineSpacing() * 3 + 12);
  styles_->setMaximumHeight(styles_->fontMetrics().lineSpacing() * 8 + 12);
  connect(styles_, &QPlainTextEdit::textChanged, this, [this] { schedulePreview(); });
  pb->addWidget(new FieldLabel(u"Extra styles (CSS)"_s, styles_, paper));
  stack_->addWidget(paper);
  ed->addWidget(stack_);
  auto *problemsHost = new QWidget(editorBody);
  problems_ = new QVBoxLayout(problemsHost);
  problems_->setContentsMargins(0, 0, 0, 0);
  ed->addWidget(problemsHost);
  auto *buttons = new QHBoxLayout;
  variable_ = new QPushButton(u"Variable"_s, editorBody);
  variable_->setObjectName(u"templateVariable"_s);
  variable_->setProperty("kind", u"outlined"_s);
  connect(variable_, &QPushButton::clicked, this, [this] { pickVariable(); });
  save_ = new QPushButton(u"Save"_s, editorBody);
  save_->setObjectName(u"templateSave"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setIcon(kvKeyIcon(u"save"_s, QColor(Qt::white)));
  connect(save_, &QPushButton::clicked, this, [this] { saveVersion(); });
  buttons->addWidget(variable_, 1);
  buttons->addWidget(save_, 1);
  ed->addLayout(buttons);
  editorCard_ = new KvCard(editorBody);
  box->addWidget(editorCard_);

  auto *previewBody = new QWidget;
  auto *pv = new QVBoxLayout(previewBody);
  pv->setContentsMargins(0, 0, 0, 0);
  auto *head = new QHBoxLayout;
  auto *icon = new QLabel(previewBody);
  icon->setPixmap(kvPixmap(KvIcon::document, Kv::brand, 18));
  head->addWidget(icon);
  head->addWidget(plainLine(u"Preview"_s, previewBody, Kv::ink, 15, 700));
  QLabel *note = plainLine(u"— sample details, not a real student"_s, previewBody, Kv::muted, 12);
  head->addWidget(note, 1);
  previewSpin_ = plainLine(u"…"_s, previewBody, Kv::muted, 12);
  head->addWidget(previewSpin_);
  pv->addLayout(head);
  previewState_ = plainLine(QString(), previewBody, Kv::muted, 13);
  previewState_->setObjectName(u"previewState"_s);
  pv->addWidget(previewState_);
  auto *frame = new QFrame(previewBody);
  frame->setObjectName(u"previewFrame"_s);
  frame->setStyleSheet(u"#previewFrame{border:1px solid #CFE0FF; border-radius:12px;}"_s);
  auto *fb = new QVBoxLayout(frame);
  fb->setContentsMargins(1, 1, 1, 1);
  html_ = new HtmlPreview(QString(), frame);
  html_->setFixedHeight(520);
  fb->addWidget(html_);
  pv->addWidget(frame);
  previewCard_ = new KvCard(previewBody);
  box->addWidget(previewCard_);
  box->addStretch(1);
  setContent(listPageContent(this, top, page, 960));
  // Puts the introduction up at once. There is no message yet, so it returns before the part that
  // uses save_.
  redrawBanners();
}

// Drops a preview that is waiting to start. Requests already under way are not touched here; their
// coroutines find the screen gone through their QPointer.
DocumentTemplatesScreen::~DocumentTemplatesScreen() { timer_->stop(); }

// Falls back to the raw key when the type is not in types_ or has a blank label, so sentences
// built from it are not left with a gap.
QString DocumentTemplatesScreen::typeLabel() const {
  for (const Json &t : types_)
    if (fieldText(t, "key") == type_ && !fieldText(t, "label").isEmpty()) return fieldText(t, "label");
  return type_;
}

// Looks the id up afresh in templates_ and returns a copy. The result is empty when nothing is
// chosen, and also when a refreshed list no longer holds the id; redraw() then hides the editor
// and preview cards.
std::optional<Json> DocumentTemplatesScreen::selected() const {
  if (!selected_) return std::nullopt;
  for (const Json &t : templates_)
    if (fieldText(t, "id") == *selected_) return t;
  return std::nullopt;
}

// The Paper tab has no template editor of its own and falls through to the body, which is why
// insertVariable() leaves that tab first.
QPlainTextEdit *DocumentTemplatesScreen::editor(Tab tab) const {
  return tab == Tab::header ? header_ : tab == Tab::footer ? footer_ : body_;
}

// Collects the editors' present text unchecked. Paper size and orientation come from members,
// because their widgets are rebuilt by redraw() and cannot be relied on to hold the value.
TemplateDraft DocumentTemplatesScreen::draft() const {
  TemplateDraft d;
  d.pageSize = pageSize_;
  d.orientation = orientation_;
  for (int i = 0; i < 4; ++i) d.margins[i] = margins_[i]->text();
  d.header = header_->toPlainText();
  d.body = body_->toPlainText();
  d.footer = footer_->toPlainText();
  d.watermark = watermark_->text();
  d.styles = styles_->toPlainText();
  return d;
}

// Sets both messages together, so a new result replaces the old one whichever kind it was. Called
// with no arguments it clears the banner.
void DocumentTemplatesScreen::say(const QString &saved, const QString &failed) {
  saved_ = saved;
  failed_ = failed;
  redrawBanners();
}

void DocumentTemplatesScreen::redrawBanners() {
  clearLayout(banners_);
  QWidget *host = banners_->parentWidget();
  QString school = schoolNameOf(this);
  // "School" is a bare word and not a name, so it is swapped to make the sentence read "for the
  // school".
  if (school == u"School"_s) school = u"the school"_s;
  banners_->addWidget(plainLine(u"Certificates, invoices, receipts, report cards and salary slips for "_s + school +
                                    u" — the wording, the paper and the layout, without a developer."_s,
                                host));
  if (failed_.isEmpty() && saved_.isEmpty()) return;
  // A failure wins over a saved message. That matters because loadType() and loadVersions() set
  // failed_ directly and leave saved_ as it was, for instance when a save worked but the reload
  // after it did not.
  QWidget *banner = failed_.isEmpty() ? statusBanner(saved_, true, host) : statusBanner(failed_, false, host);
  banners_->addWidget(banner);
  // the banner stands above the editor: the Save just pressed stays in sight under it
  keepInSight(banner, save_);
}

// Reads just the list of document types; present() starts the reads for templates and versions.
// With no session it throws, and the text leaves through the task to whoever awaits it.
QCoro::Task<Json> DocumentTemplatesScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("You are signed out.");
  const QString path = u"/api/erp/document-types"_s;
  const QString failed = u"Could not load the document types."_s;
  Json reply = co_await officeRead(*client, path, failed);
  co_return reply;
}

void DocumentTemplatesScreen::present(const Json &data) {
  types_.clear();
  if (data.contains("types") && data["types"].is_array())
    for (const Json &t : data["types"])
      if (t.is_object()) types_.push_back(t);
  bool known = false;
  for (const Json &t : types_) known = known || fieldText(t, "key") == type_;
  // Keeps the current type if the list still has it, otherwise takes the first one. An empty list
  // leaves type_ unchanged.
  if (!types_.empty() && !known) type_ = fieldText(types_.front(), "key");
  newTemplate_->show();
  redraw();
  // The task is not awaited. A QCoro task starts at once and carries on by itself, so loadType()
  // has to catch its own errors and check that the screen still exists.
  loadType();
}

// Loads templates and variables for type_, chooses a template and goes on to its versions.
// `select` asks for a certain template id, as after a create. `fresh` takes the client from
// fresh() and is set by the callers that have just written something.
QCoro::Task<void> DocumentTemplatesScreen::loadType(std::optional<QString> select, bool fresh) {
  ApiClient *base = sessionClientOf(this);
  if (!base) co_return;
  ApiClient &client = fresh ? base->fresh() : *base;
  loadingTemplates_ = true;
  // Cleared before the first wait: selected_ still names the old template until the reply arrives,
  // and saveVersion() refuses to run while this is false.
  loaded_ = false;
  version_.reset();
  preview_.reset();
  redraw();
  // A copy to compare with type_ after the wait, since the user can switch types in the meantime.
  const QString type = type_;
  const QString listPath = u"/api/erp/document-templates?doc_type="_s + encodeComponent(type);
  const QString varsPath = u"/api/erp/document-types/"_s + encodeComponent(type) + u"/variables"_s;
  QPointer self(this);
  Json list, vars;
  QString problem;
  try {
    // Both reads are started before either is awaited, so the second need not wait for the first
    // to finish.
    auto listRead = client.get(listPath);
    auto varsRead = client.get(varsPath);
    list = co_await std::move(listRead);
    vars = co_await std::move(varsRead);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &) {
    problem = u"Could not load the templates."_s;
  }
  if (!self) co_return;
  // Leaves before loadingTemplates_ is cleared, because that flag now belongs to the newer call.
  // If A is chosen and then B, A's late reply must neither end the "Loading…" line nor fill the
  // list.
  if (type != type_) co_return; // another type was chosen meanwhile
  loadingTemplates_ = false;
  if (!problem.isEmpty()) {
    failed_ = problem;
    redrawBanners();
    redraw();
    co_return;
  }
  templates_ = objectRows(list);
  variables_.clear();
  if (vars.is_object() && vars.contains("variables") && vars["variables"].is_array())
    for (const Json &v : vars["variables"])
      if (v.is_object()) variables_.push_back(v);
  // The order of choice is the requested id, then the default, then the first in the list. For ids
  // 7, 8 (default) and 9, asking for 9 gives 9 and asking for none gives 8; without a default it
  // would be 7. An empty list leaves nothing selected.
  std::optional<Json> pick;
  for (const Json &t : templates_)
    if (select && fieldText(t, "id") == *select && !pick) pick = t;
  for (const Json &t : templates_)
    if (!pick && isTrueDocumentTemplates(t, "is_default")) pick = t;
  if (!pick && !templates_.empty()) pick = templates_.front();
  selected_ = pick ? std::optional<QString>(fieldText(*pick, "id")) : std::nullopt;
  // Shows the chips and the chosen one now, while the layout is still on its way.
  redraw();
  if (selected_) co_await loadVersions();
}

// Reads the versions of the chosen template and puts the first one in the editors. It does not
// clear loaded_ itself: after a save the text stays in view during this read, and stays usable if
// the read fails.
QCoro::Task<void> DocumentTemplatesScreen::loadVersions() {
  if (!selected_) co_return;
  ApiClient *base = sessionClientOf(this);
  if (!base) co_return;
  const QString id = *selected_;
  const QString path = u"/api/erp/document-templates/"_s + encodeComponent(id) + u"/versions"_s;
  QPointer self(this);
  Json reply;
  QString problem;
  try {
    reply = co_await base->fresh().get(path);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &) {
    problem = u"Could not load the layout."_s;
  }
  // self has to be tested first, because selected_ is a member of the screen. The comparison also
  // holds when nothing is selected any more, as an empty optional differs from any id.
  if (!self || selected_ != id) co_return; // a reply for a template no longer chosen
  if (!problem.isEmpty()) {
    failed_ = problem;
    redrawBanners();
    co_return;
  }
  const std::vector<Json> versions = ApiClient::items(reply);
  // Takes the first item as the one to edit, so the order in which the server lists versions
  // matters here.
  version_ = versions.empty() ? std::nullopt : std::optional<Json>(versions.front());
  if (version_) fill(*version_);
  // Comes after fill(), since this is what shows the new paper size and orientation and enables
  // Save.
  redraw();
  schedulePreview(true);
}

// Copies a version into the editors. The caller must redraw afterwards, because paper size and
// orientation change only as members here.
void DocumentTemplatesScreen::fill(const Json &version) {
  const TemplateDraft d = TemplateDraft::of(version);
  pageSize_ = d.pageSize;
  orientation_ = d.orientation;
  // Without the blockers, setting these texts would count as typing and start the delayed preview.
  // loadVersions() asks for one immediate preview itself.
  const QSignalBlocker b1(body_), b2(header_), b3(footer_), b4(styles_), b5(watermark_);
  body_->setPlainText(d.body);
  header_->setPlainText(d.header);
  footer_->setPlainText(d.footer);
  styles_->setPlainText(d.styles);
  watermark_->setText(d.watermark);
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker b(margins_[i]);
    margins_[i]->setText(d.margins[i]);
  }
  // Set last, once the editors match the selected template, because it opens the way for saving
  // and previewing.
  loaded_ = true;
}

// Each call restarts the wait. Changes at 0, 300 and 600 ms lead to a single preview at about 1300
// ms. With `now` the delay is 0, so it runs on the next turn of the event loop and not inside this
// call.
void DocumentTemplatesScreen::schedulePreview(bool now) {
  timer_->stop();
  timer_->start(now ? 0 : 700);
}

// Renders what is in the editors, saved or not, with nothing stored by this code. The previous
// preview stays on screen while the new one is fetched.
QCoro::Task<void> DocumentTemplatesScreen::renderPreview() {
  if (!loaded_) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  previewBusy_ = true;
  previewFailed_ = false;
  redraw();
  Json body = Json{{"doc_type", type_.toStdString()}};
  const Json layout = draft().layout();
  // The layout fields go beside doc_type at the top level of the request, not in an object of
  // their own.
  for (auto it = layout.begin(); it != layout.end(); ++it)
    if (it.key() != "notes") body[it.key()] = it.value();
  const QString path = u"/api/erp/documents/preview"_s;
  QPointer self(this);
  Json reply;
  bool ok = true;
  try {
    reply = co_await client->post(path, body);
    // A reply that is not an object has no html or problem lists to read, so it is handled like a
    // failed request.
    ok = reply.is_object();
  } catch (const std::exception &) {
    ok = false;
  }
  if (!self) co_return;
  previewBusy_ = false;
  // A failure leaves preview_ as it was. redraw() hides the frame while previewFailed_ is set, and
  // the next render clears that flag.
  if (ok) preview_ = reply;
  else previewFailed_ = true;
  redraw();
}

void DocumentTemplatesScreen::setTab(Tab tab) {
  tab_ = tab;
  // setTab() is called by the segments and also by insertVariable(), so the control is brought
  // into line only when it shows another tab.
  if (tabs_->selected() != int(tab)) tabs_->setSelected(int(tab));
  redraw();
}

void DocumentTemplatesScreen::chooseType(const QString &key) {
  // Choosing the same type again must do nothing, as a reload would replace unsaved text.
  if (key.isEmpty() || key == type_) return;
  type_ = key;
  // type_ is set before this and before loadType(), which copies it to recognise late replies. The
  // old banner goes because it spoke of another type.
  say();
  loadType();
}

// Everything tied to the previous template is dropped before the request starts. Otherwise its
// text could be saved under the new id, since saveVersion() combines selected_ with whatever the
// editors hold.
void DocumentTemplatesScreen::selectTemplate(const QString &id) {
  selected_ = id;
  loaded_ = false;
  version_.reset();
  preview_.reset();
  say();
  redraw();
  loadVersions();
}

void DocumentTemplatesScreen::insertVariable(const QString &path) {
  if (tab_ == Tab::paper) setTab(Tab::body);
  QPlainTextEdit *e = editor(tab_);
  // Adds the placeholder after the existing text, wherever the cursor is: path "student.name"
  // appends "{{student.name}}".
  e->setPlainText(e->toPlainText() + u"{{"_s + path + u"}}"_s);
  schedulePreview();
}

// Brings the widgets into line with the members and starts no request, so it can be called after
// any change of state. It does not write to the text editors, which fill() and insertVariable()
// do.
void DocumentTemplatesScreen::redraw() {
  // the templates card
  clearLayout(templatesBox_);
  QWidget *host = templatesBox_->parentWidget();
  std::vector<Choice> types;
  for (const Json &t : types_) types.push_back({fieldText(t, "key"), fieldText(t, "label")});
  auto *picker = new KvPicker({.label = u"Document"_s, .value = type_, .choices = types,
                               .onChanged = [this](QString k) { chooseType(k); }, .labelAbove = true},
                              host);
  picker->setObjectName(u"templateType"_s);
  templatesBox_->addWidget(picker);
  templatesBox_->addWidget(plainLine(u"TEMPLATES"_s, host, Kv::muted, 11, 700));
  const std::optional<Json> sel = selected();
  if (loadingTemplates_) {
    templatesBox_->addWidget(plainLine(u"Loading…"_s, host, Kv::muted, 12));
  } else if (templates_.empty()) {
    templatesBox_->addWidget(plainLine(u"None yet. New template starts from the built-in "_s + typeLabel().toLower() +
                                           u", which is what is issued until you make one."_s,
                                       host));
  } else {
    auto *chips = new QWidget(host);
    auto *flow = new FlowLayout(chips, 6);
    for (const Json &t : templates_) {
      const QString id = fieldText(t, "id");
      auto *chip = new QPushButton((isTrueDocumentTemplates(t, "is_default") ? u"★ "_s : QString()) + fieldText(t, "name"), chips);
      chip->setObjectName(u"templateChip"_s);
      chip->setProperty("kind", u"chip"_s);
      chip->setCheckable(true);
      // Clicking a checkable button flips its own mark, so the mark is set again from selected_
      // whenever the chips are rebuilt.
      chip->setChecked(selected_ == id);
      // The id is captured by value, because templates_ may be replaced before the click.
      connect(chip, &QPushButton::clicked, this, [this, id] { selectTemplate(id); });
      flow->addWidget(chip);
    }
    templatesBox_->addWidget(chips);
  }
  if (sel) {
    auto *rule = new QFrame(host);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color:#E3E8F2;"_s);
    templatesBox_->addWidget(rule);
    templatesBox_->addWidget(plainLine(u"Version "_s + fieldText(*sel, "current_version") + u" · "_s + fieldText(*sel, "versions") + u" saved"_s,
                                       host, Kv::secondary, 12));
    auto *row = new QHBoxLayout;
    if (!isTrueDocumentTemplates(*sel, "is_default")) {
      auto *def = new QPushButton(u"Use this one when issuing"_s, host);
      def->setObjectName(u"templateDefault"_s);
      def->setProperty("kind", u"outlined"_s);
      const Json t = *sel;
      connect(def, &QPushButton::clicked, this, [this, t] { makeDefault(t); });
      row->addWidget(def);
    }
    auto *rm = new QPushButton(u"Remove"_s, host);
    rm->setObjectName(u"templateRemove"_s);
    rm->setIcon(kvIcon(KvIcon::trash, Kv::secondary, 18));
    const Json t = *sel;
    connect(rm, &QPushButton::clicked, this, [this, t] { remove(t); });
    row->addWidget(rm);
    row->addStretch(1);
    templatesBox_->addLayout(row);
  }
  // the card that asks for a pick
  pickCard_->setVisible(!sel && !loadingTemplates_);
  if (auto *l = pickCard_->findChild<QLabel *>())
    l->setText(u"Pick a template above, or create one. Until a school makes its own, "_s + typeLabel().toLower() +
               u" documents are issued from the built-in layout."_s);
  editorCard_->setVisible(sel.has_value());
  previewCard_->setVisible(sel.has_value());
  // the editor
  const QString notice = loaded_ && version_ ? issuedNotice(*version_) : QString();
  notice_->setText(notice);
  notice_->setVisible(!notice.isEmpty());
  // The numbers are the order in which the constructor added pages to stack_; an unloaded layout
  // shows page 0 whichever tab is chosen.
  stack_->setCurrentIndex(!loaded_ ? 0 : tab_ == Tab::paper ? 4 : tab_ == Tab::header ? 2 : tab_ == Tab::footer ? 3 : 1);
  clearLayout(paperChoices_);
  QWidget *paperHost = paperChoices_->parentWidget();
  auto *row = new QHBoxLayout;
  auto *size = new KvChoice({.label = u"Paper"_s, .value = pageSize_, .options = kSizes,
                             .onChanged = [this](QString v) { pageSize_ = v; schedulePreview(); }, .labelAbove = true},
                            paperHost);
  auto *orient = new KvPicker({.label = u"Orientation"_s, .value = orientation_,
                               .choices = {{u"portrait"_s, u"Portrait"_s}, {u"landscape"_s, u"Landscape"_s}},
                               .onChanged = [this](QString v) {
                                 // An empty choice is ignored, so orientation_ keeps a value the
                                 // layout can use.
                                 if (!v.isEmpty()) orientation_ = v;
                                 schedulePreview();
                               },
                               .labelAbove = true},
                              paperHost);
  row->addWidget(size, 1);
  row->addWidget(orient, 1);
  paperChoices_->addLayout(row);
  clearLayout(problems_);
  for (const QString &p : preview_ ? templateProblems(*preview_) : QStringList()) {
    QLabel *l = plainLine(u"⚠ "_s + p, problems_->parentWidget(), Argb(0xFFB45309), 12);
    l->setObjectName(u"templateProblem"_s);
    problems_->addWidget(l);
  }
  // Needs a loaded layout to insert into and at least one variable to offer.
  variable_->setEnabled(loaded_ && !variables_.empty());
  save_->setEnabled(loaded_ && !saving_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
  // the preview
  previewSpin_->setVisible(previewBusy_);
  if (previewFailed_) {
    previewState_->setText(u"Could not render the preview."_s);
    previewState_->setStyleSheet(u"color:#E11D48;"_s);
  } else {
    previewState_->setText(u"Rendering…"_s);
    previewState_->setStyleSheet(QString());
  }
  // "Rendering…" shows until the first preview arrives. Later renders keep the old page in view
  // and show just the "…" beside the heading.
  previewState_->setVisible(previewFailed_ || !preview_);
  // The parent is the bordered frame, so the border disappears together with the page.
  html_->parentWidget()->setVisible(!previewFailed_ && preview_.has_value());
  if (preview_) html_->setHtml(fieldText(*preview_, "html"));
}

// Reloads the list alone and leaves the selection and editor text as they are. A failure is silent
// and the old list stays, as this follows a write whose own result has already been handled.
QCoro::Task<void> DocumentTemplatesScreen::refreshTemplates() {
  ApiClient *base = sessionClientOf(this);
  if (!base) co_return;
  const QString path = u"/api/erp/document-templates?doc_type="_s + encodeComponent(type_);
  QPointer self(this);
  try {
    const Json list = co_await base->fresh().get(path);
    if (!self) co_return;
    templates_ = objectRows(list);
    redraw();
  } catch (const std::exception &) {
  }
}

QCoro::Task<void> DocumentTemplatesScreen::saveVersion() {
  ApiClient *client = sessionClientOf(this);
  // saving_ is tested here and set before the first wait, so a second press during a save does not
  // send another version.
  if (!client || !selected_ || !loaded_ || saving_) co_return;
  saving_ = true;
  redraw();
  const QString path = u"/api/erp/document-templates/"_s + encodeComponent(*selected_) + u"/versions"_s;
  // Taken when Save is pressed; text typed while the request runs is not part of what is sent.
  const Json body = draft().layout();
  QPointer self(this);
  const auto send = [path, body](ApiClient &c) { return c.post(path, body); };
  const WriteResult w = co_await writeThrough(this, *client, send, u"Could not save the layout."_s);
  if (!self) co_return;
  // Reset ahead of the check for failure, so that Save becomes available again on both paths.
  saving_ = false;
  if (!w.ok()) {
    say(QString(), w.problem);
    redraw();
    co_return;
  }
  say(savedVersionMessage(w.reply));
  // The list comes first, for its version number and count; then the versions, so that version_
  // and the issued notice speak of the version just made.
  co_await refreshTemplates();
  if (!self) co_return;
  co_await loadVersions();
}

// Takes the template by value: the copy lives in the coroutine, while templates_ may be replaced
// during the wait.
QCoro::Task<void> DocumentTemplatesScreen::makeDefault(Json t) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  const QString path = u"/api/erp/document-templates/"_s + encodeComponent(fieldText(t, "id"));
  Json body = Json::object();
  // The present type, name and description go along with the flag, and a field the template lacks
  // is sent as null.
  body["doc_type"] = t.value("doc_type", Json(nullptr));
  body["name"] = t.value("name", Json(nullptr));
  body["description"] = t.value("description", Json(nullptr));
  body["is_default"] = true;
  QPointer self(this);
  const auto send = [path, body](ApiClient &c) { return c.patch(path, body); };
  const WriteResult w = co_await writeThrough(this, *client, send, u"Could not change the default."_s, false);
  if (!self) co_return;
  if (!w.ok()) {
    say(QString(), w.problem);
    co_return;
  }
  // Moves the star by reloading the list alone, so unsaved text in the editors is kept.
  co_await refreshTemplates();
}

QCoro::Task<void> DocumentTemplatesScreen::remove(Json t) {
  QPointer self(this);
  ConfirmArgs ask{.title = u"Remove "_s + fieldText(t, "name") + u"?"_s,
                  .text = u"If documents were issued from it, it is switched off instead, so they stay reprintable."_s,
                  .confirm = u"Remove"_s,
                  .danger = true};
  const bool sure = co_await confirmDialog(this, std::move(ask));
  // Dismissing the question ends here, before anything is sent.
  if (!self || !sure) co_return;
  // Fetched after the dialog closes, so it is the client of the session as it stands when the user
  // confirms.
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  const QString path = u"/api/erp/document-templates/"_s + encodeComponent(fieldText(t, "id"));
  const auto send = [path](ApiClient &c) { return c.del(path); };
  const WriteResult w = co_await writeThrough(this, *client, send, u"Could not remove that template."_s);
  if (!self) co_return;
  if (!w.ok()) {
    say(QString(), w.problem);
    co_return;
  }
  // The server's own words are preferred, because a template with issued documents may have been
  // switched off and not removed.
  const QString message = fieldText(w.reply, "message");
  say(message.isEmpty() ? u"Removed."_s : message);
  // The removed id can no longer be asked for, so the usual choice applies: the default, otherwise
  // the first.
  co_await loadType(std::nullopt, true);
}

QCoro::Task<void> DocumentTemplatesScreen::create() {
  QPointer self(this);
  QPointer<NewTemplateDialog> dialog = new NewTemplateDialog(typeLabel(), this);
  const int result = co_await openAndWait(dialog);
  // The dialog is a child of the screen and is destroyed with it, so both pointers are checked
  // before its fields are read.
  if (!self || !dialog) co_return;
  const QString name = dialog->name->text().trimmed();
  const bool builtIn = dialog->builtIn->isChecked();
  // The fields are copied out above first. Deletion is requested before the next check so that a
  // cancelled dialog is cleaned up too.
  dialog->deleteLater();
  if (result != QDialog::Accepted || name.isEmpty()) co_return;
  co_await createNamed(name, builtIn);
}

QCoro::Task<void> DocumentTemplatesScreen::createNamed(QString name, bool fromBuiltIn) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  const QString path = u"/api/erp/document-templates"_s;
  Json body = Json::object();
  body["doc_type"] = type_.toStdString();
  body["name"] = name.toStdString();
  body["start_from_default"] = fromBuiltIn;
  QPointer self(this);
  const auto send = [path, body](ApiClient &c) { return c.post(path, body); };
  const WriteResult w = co_await writeThrough(this, *client, send, u"Could not create that template."_s);
  if (!self) co_return;
  if (!w.ok()) {
    say(QString(), w.problem);
    co_return;
  }
  say();
  // Asks for the new template by the id in the reply, so it opens in the editors even when another
  // one is the default.
  co_await loadType(fieldText(w.reply, "id"), true);
}

// Lists variables_ in a bottom sheet and hands the tapped path to insertVariable(). Closing the
// sheet without a tap gives no value and changes nothing.
QCoro::Task<void> DocumentTemplatesScreen::pickVariable() {
  QPointer self(this);
  QPointer<BottomSheet> sheet = new BottomSheet(this, 0.7, true);
  sheet->setObjectName(u"variableSheet"_s);
  sheet->setAccessibleName(u"Variables"_s);
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->addWidget(plainLine(u"Variables"_s, page, Kv::ink, 16, 700));
  box->addWidget(plainLine(u"Tap to add one where you are editing. Only these are filled in on a real document."_s, page, Kv::muted, 12));
  for (const Json &v : variables_) {
    const QString path = fieldText(v, "path");
    QString sub = fieldText(v, "label");
    // The parts are joined only when present: a repeated variable labelled "Amount" with example
    // 500 reads "Amount — repeat with #each · e.g. 500".
    if (isTrueDocumentTemplates(v, "repeated")) sub += u" — repeat with #each"_s;
    if (!fieldText(v, "example").isEmpty()) sub += u" · e.g. "_s + fieldText(v, "example");
    // a wrapping line, so a long example stays inside a phone's sheet
    const QString shown = u"{{"_s + path + u"}}\n"_s + sub;
    QLabel *text = plainLine(shown, nullptr, Kv::brand, 13, 500);
    text->setContentsMargins(12, 8, 12, 8);
    auto *b = new TapFrame(text, [s = sheet.data(), path] { s->finishWith(path); }, QMargins(0, 0, 0, 6), page);
    b->setObjectName(u"variableEntry"_s);
    // The line break is there for the eye; the spoken name is one line.
    b->setAccessibleName(QString(shown).replace(u'\n', u' '));
    box->addWidget(b);
  }
  box->addStretch(1);
  auto *scroll = new QScrollArea(sheet->body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(page);
  auto *outer = new QVBoxLayout(sheet->body());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  co_await openAndWait(sheet);
  // The sheet may be gone along with the screen by now, so it is tested before its value is read.
  const std::optional<QVariant> picked = sheet ? sheet->value() : std::nullopt;
  if (sheet) sheet->deleteLater();
  if (!self || !picked) co_return;
  insertVariable(picked->toString());
}

} // namespace kavrel::admissions_records
