/*
 * Shows a one-page form about the school and turns the answers into a build request. field() makes
 * the text inputs and files each under a key, one-line inputs in `lines_` and taller ones in
 * `blocks_`; text(), setText() and submit() reach them through those keys. The page chips and the
 * look choices keep their state in `pages_` and `style_` instead. submit() tests the old address,
 * gathers the answers, emits built() and then closes the page.
 */
#include "features/website/site_brief_screen.h"

#include "core/site/site_logic.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/common/flow_layout.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::website {

namespace {

const QString exampleAddress = u"www.stmarys-school.in"_s;

// The title is more than a caption: it is stored as `style_`, sent with the request and matched by
// chooseStyle().
struct Look {
  const char16_t *title, *description;
};
const Look looks[] = {
    {u"Warm and traditional", u"Deep colours, serif headings, a settled old-school feel"},
    {u"Clean and modern", u"Lots of white space, crisp type, big photographs"},
    {u"Bright and friendly", u"Colourful and welcoming — suits primary schools"},
    {u"Formal and academic", u"Restrained and serious — suits senior schools and colleges"},
};

} // namespace

// The order here is also the order of the pages in the request, since submit() walks this list and
// not the unordered set. Choosing Transport before Faculty still sends Faculty first.
const QStringList &SiteBriefScreen::pageChoices() {
  static const QStringList names{u"Home"_s,         u"About Us"_s,       u"Admissions"_s,   u"Contact Us"_s,
                                 u"Academics"_s,    u"Faculty"_s,        u"Facilities"_s,   u"Photo Gallery"_s,
                                 u"Fee Structure"_s, u"News & Notices"_s, u"Achievements"_s, u"Transport"_s,
                                 u"Alumni"_s,       u"Careers"_s,        u"Mandatory Disclosure"_s};
  return names;
}

SiteBriefScreen::SiteBriefScreen(const QString &schoolName, QWidget *parent) : QWidget(parent) {
  setObjectName(u"siteBriefScreen"_s);
  // Must be set before the chips are made, because each chip takes its first checked state from
  // this set. A name that is not in pageChoices() would be dropped by submit().
  pages_ = {u"Home"_s, u"About Us"_s, u"Admissions"_s, u"Contact Us"_s};
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = u"Build your website"_s, .showAi = false}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  col->addWidget(plainLine(u"Tell the assistant about your school and it writes the whole site — page by page, in your "
                           "own words. Already have a website? Give its address and it rebuilds that instead. Nothing "
                           "goes live until you publish."_s,
                           nullptr, Kv::muted, 13));
  auto card = [&](const QString &title, QList<QWidget *> parts) {
    auto *box = new QWidget;
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(10);
    for (QWidget *p : parts) bl->addWidget(p);
    col->addWidget(new KvCard(box, title));
  };
  card(u"Your school"_s, {field(u"school_name"_s, u"School name"_s), field(u"tagline"_s, u"Tagline"_s, u"Learning for life"_s),
                          field(u"board"_s, u"Board"_s, u"CBSE"_s), field(u"grades"_s, u"Classes"_s, u"Nursery to XII"_s),
                          field(u"established"_s, u"Established"_s, u"1998"_s),
                          field(u"about"_s, u"About the school"_s, {}, 3),
                          field(u"strengths"_s, u"What you are proud of"_s, {}, 3)});
  card(u"How parents reach you"_s,
       {field(u"address"_s, u"Address"_s, {}, 2), field(u"phone"_s, u"Phone"_s, {}, 1, Qt::ImhDialableCharactersOnly),
        field(u"email"_s, u"Email"_s, {}, 1, Qt::ImhEmailCharactersOnly),
        field(u"timings"_s, u"School timings"_s, u"8:00 am – 2:30 pm"_s), field(u"admissions"_s, u"Admissions"_s, {}, 2)});
  card(u"Your current website"_s,
       {field(u"existing_url"_s, u"Address (optional)"_s, exampleAddress, 1, Qt::ImhUrlCharactersOnly)});

  auto *chips = new QWidget;
  auto *flow = new FlowLayout(chips, 8);
  for (const QString &name : pageChoices()) {
    auto *chip = new QPushButton(name);
    chip->setObjectName(u"pageChip"_s);
    chip->setProperty("kind", u"chip"_s);
    chip->setCheckable(true);
    chip->setChecked(pages_.contains(name));
    // Listens to clicked, which setChecked() does not emit. With toggled, a call of togglePage()
    // from code would come back through the chip and undo itself.
    connect(chip, &QPushButton::clicked, this, [this, name] { togglePage(name); });
    flow->addWidget(chip);
  }
  card(u"Pages"_s, {chips, field(u"extra_pages"_s, u"Any other pages"_s, u"Hostel, Sports academy"_s)});

  auto *lookBox = new QWidget;
  auto *ll = new QVBoxLayout(lookBox);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(6);
  // Allows one look at a time. None is checked at first, so `style_` stays empty until the user or
  // chooseStyle() picks one.
  auto *group = new QButtonGroup(lookBox);
  for (const Look &look : looks) {
    const QString title = QString::fromUtf16(look.title);
    auto *radio = new QRadioButton(title);
    radio->setObjectName(u"lookChoice"_s);
    radio->setAccessibleDescription(QString::fromUtf16(look.description));
    group->addButton(radio);
    // A change of look emits this twice, for the radio that goes off and for the one that comes
    // on; only the latter may set the style. It also fires for the setChecked() in chooseStyle().
    connect(radio, &QRadioButton::toggled, this, [this, title](bool on) {
      if (on) style_ = title;
    });
    ll->addWidget(radio);
    QLabel *d = plainLine(QString::fromUtf16(look.description), nullptr, Kv::muted, 12);
    d->setContentsMargins(26, 0, 0, 4);
    ll->addWidget(d);
  }
  card(u"Look and feel"_s, {lookBox, field(u"colours"_s, u"Colours"_s, u"Navy and gold"_s), field(u"notes"_s, u"Anything else"_s, {}, 2)});

  auto *build = new QPushButton(u"Build my website"_s);
  build->setObjectName(u"buildWebsite"_s);
  build->setProperty("kind", u"filled"_s);
  build->setIcon(kvKeyIcon(u"sparkles"_s, kvColor(Kv::white)));
  connect(build, &QPushButton::clicked, this, [this] { submit(); });
  col->addWidget(build);
  col->addStretch(1);
  outer->addWidget(readableScroll(page, 880), 1);
  // Works only after the cards are built, because setText() finds the input in the maps and does
  // nothing for a key not yet there.
  setText(u"school_name"_s, schoolName);
}

// Makes one labelled input and files it under `key`, which must be unique over both maps, as
// submit() merges them. More than one line gives a text block, for which `keyboard` is not used.
QWidget *SiteBriefScreen::field(const QString &key, const QString &label, const QString &hint, int lines,
                                Qt::InputMethodHints keyboard) {
  QWidget *edit = nullptr;
  if (lines > 1) {
    auto *block = new QPlainTextEdit;
    // Tab moves on to the next input instead of being typed into the text.
    block->setTabChangesFocus(true);
    const int line = block->fontMetrics().lineSpacing();
    // The block can grow by two lines beyond what was asked. With a line spacing of 16 and `lines`
    // 3, it is between 66 and 98 high.
    block->setMinimumHeight(line * lines + 18);
    block->setMaximumHeight(line * (lines + 2) + 18);
    block->setPlaceholderText(hint);
    blocks_.insert(key, block);
    edit = block;
  } else {
    auto *one = new QLineEdit;
    one->setPlaceholderText(hint);
    one->setInputMethodHints(keyboard);
    // Enter in a one-line input submits the whole form; in a text block it starts a new line.
    connect(one, &QLineEdit::returnPressed, this, [this] { submit(); });
    lines_.insert(key, one);
    edit = one;
  }
  edit->setObjectName(u"brief-"_s + key);
  return new FieldLabel(label, edit);
}

// An unknown key gives null from both maps and so an empty string.
QString SiteBriefScreen::text(const QString &key) const {
  if (QLineEdit *l = lines_.value(key)) return l->text();
  if (QPlainTextEdit *b = blocks_.value(key)) return b->toPlainText();
  return {};
}

void SiteBriefScreen::setText(const QString &key, const QString &text) {
  if (QLineEdit *l = lines_.value(key)) l->setText(text);
  if (QPlainTextEdit *b = blocks_.value(key)) b->setPlainText(text);
}

// The set is changed first and the chip then follows it. After a click the chip already agrees;
// the loop matters when the call comes from code.
void SiteBriefScreen::togglePage(const QString &name) {
  if (pages_.contains(name)) pages_.remove(name);
  else pages_.insert(name);
  for (QPushButton *chip : findChildren<QPushButton *>(u"pageChip"_s))
    if (chip->text() == name) chip->setChecked(pages_.contains(name));
}

// A title that matches no radio leaves the choice as it was.
void SiteBriefScreen::chooseStyle(const QString &title) {
  for (QRadioButton *r : findChildren<QRadioButton *>(u"lookChoice"_s))
    if (r->text() == title) r->setChecked(true);
}

void SiteBriefScreen::submit() {
  const QString old = text(u"existing_url"_s).trimmed();
  // An empty address is accepted, as the field is optional. The tidied form serves only for this
  // test; the values gathered below hold the text as typed.
  if (!old.isEmpty() && !site::looksLikeASite().match(site::tidySiteUrl(old)).hasMatch()) {
    showSnackFor(this, u"That does not look like a website address — e.g. "_s + exampleAddress, 4000);
    return;
  }
  QMap<QString, QString> values;
  for (auto it = lines_.cbegin(); it != lines_.cend(); ++it) values.insert(it.key(), it.value()->text());
  for (auto it = blocks_.cbegin(); it != blocks_.cend(); ++it) values.insert(it.key(), it.value()->toPlainText());
  // No input has the key "style", so this cannot overwrite an answer.
  values.insert(u"style"_s, style_);
  QStringList pages;
  for (const QString &name : pageChoices())
    if (pages_.contains(name)) pages << name;
  // The request goes out before the page closes: build() in the editor reads it as soon as its
  // wait for this page ends, and takes a close without it as going back.
  Q_EMIT built(site::briefBody(values, pages));
  popPageOf(this);
}

} // namespace kavrel::website
