// Renders the shared controls off screen into PNG files, one per group, so they can be looked
// at without running the app: gallery <folder>
#include "core/values/kv_rules.h"
#include "features/common/ask_ai_button.h"
#include "features/common/cp_kit.h"
#include "features/common/document_fields.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/photo_field.h"
#include "features/common/platform_widgets.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextStream>
#include <QVBoxLayout>

using namespace kavrel;

namespace {

// Takes over the widgets passed in: adding them to the layout reparents them to the page, so
// callers hand over unparented widgets and never delete them. The items stack from top to bottom
// in list order. The returned page has no parent, and render() frees it.
QWidget *sheetOf(const QList<QWidget *> &items, int width) {
  auto *page = new QWidget;
  page->setAutoFillBackground(true);
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 16, 16, 16);
  box->setSpacing(10);
  for (QWidget *w : items)
    box->addWidget(w);
  // The trailing stretch soaks up spare height, so the items stay packed at the top instead of
  // being spread apart.
  box->addStretch(1);
  // Fixing the width leaves height as the only free dimension, which render() then works out. The
  // usable width is 32 less than the argument because of the side margins: 560 leaves 528 for the
  // items.
  page->setFixedWidth(width);
  return page;
}

// Consumes the page: it is deleted whether or not the save succeeds, so the caller must not touch
// it or its widgets afterwards. Returns false when the image could not be written.
bool render(QWidget *page, const QString &path) {
  // Must be set before show(). The page then goes through the normal show, polish and layout steps
  // without a window appearing, even if a real display platform was selected.
  page->setAttribute(Qt::WA_DontShowOnScreen);
  page->show();
  // Nested layouts settle over several passes once the style has polished the widgets.
  for (int pass = 0; pass < 3; ++pass) {
    // Delivers the queued layout requests first, so that adjustSize() works from current size
    // hints rather than those from before the last pass.
    QApplication::processEvents();
    page->adjustSize();
    // adjustSize measures wrapped rows at the preferred width, not the fixed one
    if (page->hasHeightForWidth()) page->resize(page->width(), page->heightForWidth(page->width()));
  }
  // The last pass may have resized the page, so its pending events are handled before the pixels
  // are taken.
  QApplication::processEvents();
  // save() picks the image format from the path's suffix, which out() always sets to .png.
  const bool ok = page->grab().save(path);
  delete page;
  return ok;
}

// The kind is stored as a dynamic property, which a style sheet can select on. It is set before
// the button is first polished; changing it later would need a repolish for such a selector to
// take effect.
QPushButton *button(const QString &text, const char *kind) {
  auto *b = new QPushButton(text);
  b->setProperty("kind", QString::fromLatin1(kind));
  return b;
}

} // namespace

int main(int argc, char **argv) {
  // The platform plugin is chosen while QApplication is constructed, so this has to come first. A
  // value already in the environment wins; unset and empty are treated alike.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The first argument is the program name, so fewer than two means no folder was given. Exit code
  // 2 marks wrong usage, while 1 marks a folder or image that could not be written.
  if (args.size() < 2) {
    QTextStream(stderr) << "usage: gallery <folder>\n";
    return 2;
  }
  const QDir dir(args[1]);
  // mkpath() creates missing parents too and succeeds if the folder already exists, so repeated
  // runs into one folder work.
  if (!QDir().mkpath(dir.absolutePath())) {
    QTextStream(stderr) << "cannot create " << dir.absolutePath() << "\n";
    return 1;
  }
  installKvTheme(app);
  // Supplies a plain label showing the blurb as the assistant page, so the button can be built
  // here without the real page.
  AskAiButton::setPageFactory([](const AssistantPageSpec &spec) { return new QLabel(spec.blurb); });

  // Collects the results with &=, which does not short-circuit: after one failure the later groups
  // are still rendered, and the flag stays false.
  bool ok = true;
  // Builds the target path from a bare name: with the folder "shots", "cards" becomes
  // shots/cards.png.
  auto out = [&](const char *name) { return dir.filePath(QString::fromLatin1(name) + u".png"_s); };

  {
    auto *tabs = new QTabBar;
    tabs->addTab(u"Overview"_s);
    tabs->addTab(u"Marks"_s);
    auto *withTabs = new KvAppBar({.title = u"Exams"_s, .bottom = tabs});
    auto *ai = new AskAiButton([] {});
    // sheetOf() stacks its items vertically, so controls meant to sit side by side are wrapped in
    // one widget with its own horizontal layout.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->addWidget(ai);
    line->addWidget(new KvChip(u"Neutral"_s, KvTone::neutral));
    line->addWidget(new KvChip(u"Paid"_s, KvTone::ok));
    line->addWidget(new KvChip(u"Due soon"_s, KvTone::warn));
    line->addWidget(new KvChip(u"Overdue"_s, KvTone::danger));
    line->addWidget(new KvChip(u"New"_s, KvTone::brand));
    line->addStretch(1);
    ok &= render(sheetOf({new KvAppBar({.title = u"Fee collection"_s}), withTabs, row}, 560), out("app_bar"));
  }
  {
    auto *body = new QLabel(
        u"A card holds related fields and figures; its box has a hairline rim and a soft shadow."_s);
    // Wrapping makes the label's height depend on its width, the case for which render() asks for
    // heightForWidth().
    body->setWordWrap(true);
    auto *tileBody = new QLabel(u"A tile: white, radius 18."_s);
    tileBody->setContentsMargins(12, 12, 12, 12);
    ok &= render(sheetOf({new KvCard(body, u"Card title"_s), new KvTile(tileBody),
                          new Note(u"Could not load: Can't reach the server."_s, KvIcon::cloudOff),
                          new KvCopyText(u"ADM-2024-0042"_s)},
                         480),
                 out("cards"));
  }
  {
    const std::vector<Choice> classes = {{u"1"_s, u"Class 1"_s}, {u"2"_s, u"Class 2"_s}};
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(u"Full name"_s);
    // The pickers cover three states: a value that matches one of the choices, neither value nor
    // choices, and choices without a value. The callbacks do nothing because no input is sent
    // while rendering.
    ok &= render(
        sheetOf(
            {new KvPicker(
                 {.label = u"Class *"_s, .value = u"2"_s, .choices = classes, .onChanged = [](QString) {}}),
             new KvPicker({.label = u"Section"_s, .onChanged = [](QString) {}}),
             new KvPicker({.label = u"Subject *"_s,
                           .choices = classes,
                           .onChanged = [](QString) {},
                           .labelAbove = true}),
             new KvChoice({.label = u"Term"_s, .value = u"Term 1"_s, .options = {u"Term 1"_s, u"Term 2"_s}}),
             new FieldLabel(u"Student name *"_s, edit), button(u"Collect fee"_s, "filled"),
             button(u"Print receipt"_s, "outlined"), button(u"Cancel"_s, "text")},
            420),
        out("fields"));
  }
  {
    QList<QWidget *> tiles = {
        new KpiTile(u"Students"_s, u"1,248"_s, KvIcon::checkCircle),
        new KpiTile(u"Fees collected this month"_s, u"₹12,34,567"_s, KvIcon::plus, Kv::accent),
        new KpiTile(u"Absent today"_s, u"37"_s, KvIcon::warning, Kv::danger),
        new KpiTile(u"Staff"_s, u"86"_s)};
    QList<QWidget *> narrow = {new KpiTile(u"Students"_s, u"1,248"_s), new KpiTile(u"Staff"_s, u"86"_s),
                               new KpiTile(u"Classes"_s, u"24"_s)};
    // The second row has two cells for three columns, so the sheet shows how a short row is drawn.
    // A table with a header and no rows follows below it.
    auto *table = new KvTable({u"Name"_s, u"Class"_s, u"Balance"_s},
                              {{u"Asha Rao"_s, u"5 A"_s, u"₹1,500"_s}, {u"Ravi Kumar"_s, u"6 B"_s}});
    ok &= render(sheetOf({new KpiRow(tiles), new KpiRow(narrow), table, new KvTable({u"Name"_s}, {})}, 640),
                 out("figures"));
  }
  {
    auto *trailing = new KvChip(u"Active"_s, KvTone::ok);
    // Optional parts are shown both present and absent, such as a row without subtitle or trailing
    // widget and grid tiles without a link text. The share bars get 67 and 130, so one value lies
    // above 100.
    ok &= render(
        sheetOf({new PlatformSection(u"Schools"_s, u"See all"_s, [] {}),
                 new PlatformRow({.icon = KvIcon::checkCircle,
                                  .title = u"Green Valley School"_s,
                                  .subtitle = u"greenvalley · Pro plan"_s,
                                  .trailing = trailing,
                                  .onTap = [] {}}),
                 new PlatformRow({.icon = KvIcon::warning, .title = u"Row without a subtitle"_s}),
                 new PlatformStatStrip({{Kv::okText, u"Active"_s, u"42"_s},
                                        {Kv::warnText, u"Trial"_s, u"7"_s},
                                        {Kv::danger, u"Suspended"_s, u"2"_s}}),
                 new PlatformSegments({u"All"_s, u"Active"_s, u"Trial"_s}, 1, [](int) {}),
                 new PlatformSearch(u"Search schools"_s, [](QString) {}),
                 new PlatformTapField(
                     u"5 Mar 2024"_s, [] {}, KvIcon::dropDown),
                 platformSelect<QString>(
                     u"pro"_s, {u"basic"_s, u"pro"_s}, [](const QString &s) { return s; },
                     [](const QString &) {}),
                 new PlatformHint(u"Plans in use are switched off, not deleted."_s, KvIcon::warning),
                 new PlatformShareBar(u"Pro"_s, 67, Kv::brand),
                 new PlatformShareBar(u"Over"_s, 130, Kv::accent),
                 new DashTileGrid({{KvIcon::checkCircle, u"42"_s, u"Schools"_s, u"Open schools"_s, [] {}},
                                   {KvIcon::warning, u"3"_s, u"Servers"_s, std::nullopt, {}},
                                   {KvIcon::plus, u"1,234,567"_s, u"Requests"_s, std::nullopt, {}}})},
                520),
        out("platform"));
  }
  {
    auto *secret = new QLineEdit(u"sk-test"_s);
    ok &= render(
        sheetOf({new CpBanner(true, u"Server is reachable"_s, u"Replied in 120 ms."_s),
                 new CpBanner(false, u"Could not reach the server"_s), cpPill(u"Live"_s, u"ok"_s),
                 cpPill(u"Paused"_s, u"other"_s),
                 new CpFact(u"Region"_s, u"ap-south-1, a long value that wraps onto a second line here"_s),
                 new CpField({.label = u"API key"_s,
                              .controller = secret,
                              .helperText = u"Kept secret."_s,
                              .obscure = true}),
                 new CpSheet(u"Add server"_s, u"A new host for schools"_s, {new QLabel(u"Fields…"_s)},
                             {button(u"Cancel"_s, "text"), button(u"Save"_s, "outlined")})},
                460),
        out("cp_kit"));
  }
  {
    const Json docs = Json::parse(R"([{"name":"Birth certificate","type":"application/pdf","url":"data:application/pdf;base64,AA"}])");
    // The three entries differ in their keys: one has name, one has file_name and one has only a
    // type, which exercises the label for an unnamed attachment.
    const Json attachments = Json::parse(R"([{"name":"Worksheet 4 — fractions.pdf","type":"application/pdf"},
      {"file_name":"diagram.png","type":"image/png"},{"type":"text/plain"}])");
    // The second record has no relation, so one cell of the rows field has no data behind it.
    const Json rows = Json::parse(R"([{"name":"Asha Verma","relation":"Sister"},{"name":"Ravi"}])");
    // The logo address uses the reserved .invalid domain, which never resolves, so the picture
    // does not depend on a remote image. Of the two document labels only the first has an entry in
    // docs.
    ok &= render(sheetOf({new PhotoField(u"Photo"_s, QString(), {}),
                          new LogoField(u"School logo *"_s, u"https://example.invalid/logo.png"_s, u"crest.png"_s, {},
                                        524288, true),
                          new DocumentsField(u"Documents *"_s, {u"Birth certificate"_s, u"Transfer certificate"_s}, docs, {}),
                          new AttachmentChips(attachments),
                          new AttachmentChips(attachments, true),
                          new RowsField(u"Siblings"_s, u"Add row"_s, {{u"name"_s, u"Name"_s}, {u"relation"_s, u"Relation"_s}},
                                        rows, {})},
                         460),
                 out("fields"));
  }
  // One failed image is enough for the failure message and exit code 1, though images saved before
  // or after it remain in the folder.
  QTextStream(stdout) << (ok ? "wrote " : "failed writing into ") << dir.absolutePath() << "\n";
  return ok ? 0 : 1;
}
