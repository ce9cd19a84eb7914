/*
 * Edits one JSON document of payroll rules, held in rules_ and sent back whole. fetch reads the
 * stored document, present lays it over the defaults, and draw builds the cards from the result.
 * Typing goes straight into rules_ without a redraw, so the field keeps its cursor, while changes
 * that add, remove or refill fields call draw. A figure that can't be read stays out of rules_:
 * its message goes into problems_ and its text into typed_, under an id such as "pf.ceiling" or
 * "slab.0.to". save refuses while problems_ has an entry, and it needs a successful read first.
 */
#include "features/payroll/payroll_rules_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/field_parts.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/payroll/payroll_hr_common.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {

// Sections that mergedRules merges key by key; other keys of the document are taken over whole. A
// new section with defaults of its own belongs in this list, or a stored part of it would replace
// all its defaults.
const char *const kSections[] = {"lop", "pf", "esi", "pt", "tds"};

// A state's professional tax: slabs as {from, to, amount} and an optional amount for February.
// Only the middle value of a slab may be missing, meaning no upper end, because slab() reads the
// other two without checking.
struct Preset {
  const char *state;
  std::optional<int> february;
  std::vector<std::array<std::optional<int>, 3>> slabs;
};

// The list order is the order of the State choice. The names are also what is stored and compared,
// so renaming one turns documents saved under the old name into "Custom" on screen.
const std::vector<Preset> &presets() {
  static const std::vector<Preset> p{
      {"Karnataka", std::nullopt, {{25000, std::nullopt, 200}}},
      {"Maharashtra", 300, {{7501, 10000, 175}, {10001, std::nullopt, 200}}},
      {"Telangana / Andhra Pradesh", std::nullopt, {{15001, 20000, 150}, {20001, std::nullopt, 200}}},
      {"Gujarat", std::nullopt, {{12000, std::nullopt, 200}}},
      {"West Bengal", std::nullopt,
       {{10001, 15000, 110}, {15001, 25000, 130}, {25001, 40000, 150}, {40001, std::nullopt, 200}}},
      {"Madhya Pradesh", 212, {{18751, 25000, 125}, {25001, 33333, 167}, {33334, std::nullopt, 208}}},
  };
  return p;
}

// A missing upper end becomes null, which the "to" field shows as blank with its "No limit" hint.
Json slab(const std::array<std::optional<int>, 3> &s) {
  return Json{{"from", *s[0]}, {"to", s[1] ? Json(*s[1]) : Json()}, {"amount", *s[2]}};
}

// How a number field reads what is typed: percentages to two decimals, rupees with paise.
NumberRule ruleOf(const QString &key) {
  // The key's ending decides: "employee_rate" is read as a percentage, while "ceiling",
  // "gross_limit" and "february_amount" are read as amounts. A new percentage key needs the same
  // ending.
  return key.endsWith(u"_rate"_s) ? markRule(100) : amountRule();
}

// This const lookup adds nothing for a missing key, so both names must exist. mergedRules sees to
// that by starting from the defaults.
QString sectionText(const Json &rules, const char *section, const char *key) {
  const Json &v = rules[section][key];
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

} // namespace

// Start from which nothing is deducted, as each section is off. It is also the base under a stored
// document, so the keys the cards look up exist even if the server never had them. The
// professional tax values repeat the Karnataka preset, and the two should change together.
Json payrollRuleDefaults() {
  return Json{{"days_basis", "calendar"},
              {"lop", {{"enabled", false}}},
              {"pf",
               {{"enabled", false},
                {"employee_rate", 12},
                {"employer_rate", 12},
                {"eps_rate", 8.33},
                {"ceiling", 15000},
                {"cap_at_ceiling", true}}},
              {"esi", {{"enabled", false}, {"employee_rate", 0.75}, {"employer_rate", 3.25}, {"gross_limit", 21000}}},
              {"pt",
               {{"enabled", false},
                {"state", "Karnataka"},
                {"slabs", Json::array({Json{{"from", 25000}, {"to", nullptr}, {"amount", 200}}})},
                {"february_amount", nullptr}}},
              {"tds", {{"enabled", false}, {"default_regime", "new"}}}};
}

// Stored values win and gaps come from the defaults. A stored {"pf": {"enabled": true, "ceiling":
// 18000}} gives a section that is on with a ceiling of 18000 and still has the default rates 12,
// 12 and 8.33.
Json mergedRules(const Json &stored) {
  Json out = payrollRuleDefaults();
  if (!stored.is_object()) return out;
  // keys of the document this screen does not know travel along and are saved back
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    const std::string &key = it.key();
    const bool section = std::find(std::begin(kSections), std::end(kSections), key) != std::end(kSections);
    if (section) {
      // A section stored as null or as anything but an object keeps its defaults, since the cards
      // look up keys inside it.
      if (!it->is_object()) continue;
      // A null inside a section does replace the default, because null has a meaning there: no
      // February amount.
      for (auto kv = it->begin(); kv != it->end(); ++kv) out[key][kv.key()] = *kv;
    } else if (key != "days_basis" || !it->is_null()) {
      out[key] = *it;
    }
  }
  // Whatever was stored, the slabs end as an array, possibly empty, so the code that counts,
  // appends and erases rows can rely on it.
  Json slabs = Json::array();
  if (out["pt"]["slabs"].is_array())
    for (const Json &s : out["pt"]["slabs"]) slabs.push_back(s);
  out["pt"]["slabs"] = slabs;
  return out;
}

QStringList ptStates() {
  QStringList out;
  for (const Preset &p : presets()) out << QString::fromLatin1(p.state);
  // "Custom" has to stay last, because editSlab selects it by position.
  out << u"Custom"_s;
  return out;
}

// A name without a preset, such as "Custom", changes the state alone and leaves the slabs and the
// February amount as they are. "Maharashtra" writes two slabs and a February amount of 300; a
// state without a special February sets that amount to null, clearing an earlier state's figure.
void applyPreset(Json &rules, const QString &state) {
  rules["pt"]["state"] = state.toStdString();
  for (const Preset &p : presets()) {
    if (state != QLatin1String(p.state)) continue;
    Json slabs = Json::array();
    for (const auto &s : p.slabs) slabs.push_back(slab(s));
    rules["pt"]["slabs"] = slabs;
    rules["pt"]["february_amount"] = p.february ? Json(*p.february) : Json();
  }
}

// The defaults held at first are only a placeholder: loaded_ is still false, and that keeps them
// from being saved.
PayrollRulesScreen::PayrollRulesScreen(QWidget *parent) : LoadingScreen(parent), rules_(payrollRuleDefaults()) {
  setObjectName(u"payrollRulesScreen"_s);
  refreshButton()->show();
  barSave_ = textButton(u"Save rules"_s, this);
  barSave_->setObjectName(u"saveRulesBar"_s);
  setHeader(new KvAppBar({.title = u"Payroll Rules"_s, .actions = {barSave_, refreshButton()}}, this));
  setRetry(u"Try again"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 8, 16, 24);
  col->setSpacing(0);
  auto *intro = plainLine(u"What each month's salary run applies on top of the salary structure."_s, page, Kv::muted, 12.5);
  intro->setContentsMargins(0, 0, 0, 10);
  col->addWidget(intro);
  col->addWidget(new Callout(
      plainLine(u"With everything off, salaries are calculated as before. Each employee's UAN, ESIC number, PAN, tax "
                u"regime and bank account go in HR > Employee Payroll Details, where any of these can also be switched "
                u"off for one person."_s,
                nullptr, kRemarkText, 13),
      kRemarkText, kRemarkFill));
  // draw empties and refills this inner layout alone, so the introduction above it and the Save
  // button below it survive a redraw.
  cards_ = new QVBoxLayout;
  cards_->setSpacing(0);
  col->addLayout(cards_);
  save_ = new QPushButton(u"Save rules"_s, page);
  save_->setObjectName(u"saveRules"_s);
  save_->setProperty("kind", u"filled"_s);
  col->addWidget(save_);
  col->addStretch(1);
  QPointer<PayrollRulesScreen> self(this);
  for (QPushButton *b : {barSave_, save_})
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->save();
    });
  setContent(readableScroll(page, 720));
  // Turns both Save buttons off until present has run.
  syncSave();
}

QString PayrollRulesScreen::failureText(const QString &message) const {
  return u"Could not read the payroll rules, so nothing can be saved over them: "_s + message;
}

QCoro::Task<Json> PayrollRulesScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, ApiError::noAnswer);
  const QString path = u"/api/erp/settings/payroll_rules"_s;
  // read directly: a failed read must stay a failure, or a save would write the defaults
  // over the school's rules
  try {
    Json reply = co_await client->get(path);
    // An answer without a "value" counts as nothing stored, and mergedRules then supplies the
    // defaults.
    co_return reply.is_object() && reply.contains("value") ? reply["value"] : Json::object();
  } catch (const ApiError &e) {
    // Status 404 alone means that no rules exist yet. Other errors go on to the caller, so loaded_
    // is not set by a failed read.
    if (e.status != 404) throw;
  }
  co_return Json::object(); // nothing stored yet
}

// Replaces whatever was being edited. typed_ may keep old entries, which does no harm, as draw
// reads it just for ids that are in problems_.
void PayrollRulesScreen::present(const Json &data) {
  rules_ = mergedRules(data);
  problems_.clear();
  loaded_ = true;
  draw();
  syncSave();
}

bool PayrollRulesScreen::canSave() const { return loaded_ && !saving_ && state() == State::filled; }

// Needs a call after each change of loaded_ or saving_, since the buttons do not follow those
// flags by themselves.
void PayrollRulesScreen::syncSave() {
  const bool on = loaded_ && !saving_;
  for (QPushButton *b : {barSave_, save_}) {
    b->setEnabled(on);
    b->setText(saving_ ? u"Saving…"_s : u"Save rules"_s);
  }
}

// Handles one keystroke in a section's field. It must not call draw, which would replace the field
// being typed in; the field's own handler updates the message from problems_ afterwards.
void PayrollRulesScreen::typeNumber(const QString &section, const QString &key, const QString &text) {
  const QString id = section + u'.' + key;
  const bool blankAllowed = key == u"february_amount";
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    problems_.erase(id);
    // Blank means "none" for the February amount and zero for other figures: clearing "pf.ceiling"
    // stores 0, clearing "pt.february_amount" stores null.
    rules_[section.toStdString()][key.toStdString()] = blankAllowed ? Json() : Json(0);
    return;
  }
  const BoundedNumber n = readBounded(t, u"This figure"_s, ruleOf(key));
  if (!n.ok()) {
    problems_[id] = *n.problem;
    // Should another change redraw the cards before this is corrected, draw puts this text back in
    // the field instead of the stored number.
    typed_[id] = text;
    return; // what was stored stays; the typed text stays in the field
  }
  problems_.erase(id);
  rules_[section.toStdString()][key.toStdString()] = n.json();
}

// The slab counterpart of typeNumber, with the row's position in the id: the upper end of the
// second slab is "slab.1.to".
void PayrollRulesScreen::editSlab(int index, const QString &key, const QString &text) {
  Json &slabs = rules_["pt"]["slabs"];
  if (index < 0 || index >= int(slabs.size())) return;
  const QString id = u"slab."_s + QString::number(index) + u'.' + key;
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    problems_.erase(id);
    // A blank upper end is stored as null, no limit; a blank start or tax is stored as 0.
    slabs[size_t(index)][key.toStdString()] = key == u"to" ? Json() : Json(0);
  } else {
    const BoundedNumber n = readBounded(t, u"This figure"_s, amountRule());
    if (!n.ok()) {
      problems_[id] = *n.problem;
      typed_[id] = text;
    } else {
      problems_.erase(id);
      slabs[size_t(index)][key.toStdString()] = n.json();
    }
  }
  // Slabs changed by hand no longer stand for a named state, so the document says "Custom" from
  // the first edit on.
  if (sectionText(rules_, "pt", "state") != u"Custom") {
    rules_["pt"]["state"] = "Custom";
    // only the choice follows: the field being typed in stays as it is
    if (auto *choice = findChild<KvChoice *>(u"ptState"_s)) {
      // Keeps the combo's change signal from passing for a pick by the user, which would lead to
      // choosePreset and a redraw in the middle of typing.
      const QSignalBlocker quiet(choice->combo());
      choice->combo()->setCurrentIndex(int(ptStates().size()) - 1);
    }
  }
}

// The new row goes last and moves no other, so the problems noted for existing rows still fit and
// are kept, unlike in removeSlab.
void PayrollRulesScreen::addSlab() {
  rules_["pt"]["slabs"].push_back(Json{{"from", 0}, {"to", nullptr}, {"amount", 0}});
  rules_["pt"]["state"] = "Custom";
  draw();
}

// Rows after the removed one move up: with three slabs, removing slab 0 makes the old slab 1 the
// new slab 0, and "slab.1.to" would then name the old slab 2. After the redraw, fields that held
// refused text show their stored numbers again.
void PayrollRulesScreen::removeSlab(int index) {
  Json &slabs = rules_["pt"]["slabs"];
  if (index < 0 || index >= int(slabs.size())) return;
  slabs.erase(slabs.begin() + index);
  // the slab fields' problems belong to rows that moved
  for (auto it = problems_.begin(); it != problems_.end();)
    it = it->first.startsWith(u"slab."_s) ? problems_.erase(it) : std::next(it);
  rules_["pt"]["state"] = "Custom";
  draw();
}

// Also drops the February problem, as a preset writes that amount too. Problems in other sections
// stay, because their figures are untouched. Picking "Custom" keeps the stored slabs as a starting
// point.
void PayrollRulesScreen::choosePreset(const QString &state) {
  applyPreset(rules_, state);
  for (auto it = problems_.begin(); it != problems_.end();)
    it = it->first.startsWith(u"slab."_s) || it->first == u"pt.february_amount" ? problems_.erase(it) : std::next(it);
  draw();
}

// Redraws because a section's fields are shown just while it is on. Its figures stay in rules_
// when it is switched off, so switching it on again brings them back.
void PayrollRulesScreen::setEnabled(const QString &section, bool on) {
  rules_[section.toStdString()]["enabled"] = on;
  draw();
}

// Rebuilds the cards from rules_, problems_ and typed_, so whatever should survive must be in one
// of them before the call.
void PayrollRulesScreen::draw() {
  clearLayout(cards_);
  QPointer<PayrollRulesScreen> self(this);
  const auto numField = [this, self](QWidget *into, const QString &id, const QString &label, const Json &value,
                                     std::function<void(QString)> changed, const QString &hint = {}) {
    auto *box = new QWidget(into);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(plainLine(label, box, Kv::secondary, 12, 600));
    auto *edit = new QLineEdit(box);
    edit->setObjectName(u"num_"_s + id);
    edit->setAccessibleName(label);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setPlaceholderText(hint);
    // A field with an open problem shows the refused text and its message; the others show the
    // stored value.
    const auto known = problems_.find(id);
    edit->setText(known == problems_.end() ? numText(value) : typed_[id]);
    l->addWidget(edit);
    auto *problem = plainLine(known == problems_.end() ? QString() : known->second, box, Kv::danger, 11.5);
    problem->setObjectName(u"numProblem"_s);
    problem->setVisible(known != problems_.end());
    l->addWidget(problem);
    // textEdited fires for the user's typing and not for setText, so filling the fields here
    // writes nothing back into rules_.
    connect(edit, &QLineEdit::textEdited, this, [self, problem, id, changed](const QString &t) {
      if (!self) return;
      // This must run before the lookup below, because it is what sets or clears the problem for
      // this id.
      changed(t);
      const auto it = self->problems_.find(id);
      problem->setText(it == self->problems_.end() ? QString() : it->second);
      problem->setVisible(it != self->problems_.end());
    });
    return box;
  };
  const auto grid = [](const QList<QWidget *> &fields) {
    auto *w = new QWidget;
    auto *layout = new KpiLayout(w);
    for (QWidget *f : fields) layout->addWidget(f);
    return w;
  };
  // Adds a card with its switch and explanation, then hands back the body and its column, to which
  // the caller appends the section's own fields.
  const auto card = [&](const char *section, const QString &title, const QString &explain) {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *toggle = new QCheckBox(title, body);
    toggle->setObjectName(u"enable_"_s + QString::fromLatin1(section));
    // Only a real true counts as on; a stored 1 or "true" shows as off.
    toggle->setChecked(rules_[section]["enabled"] == Json(true));
    QFont f = toggle->font();
    f.setBold(true);
    toggle->setFont(f);
    col->addWidget(toggle);
    col->addWidget(plainLine(explain, body, Kv::muted, 12));
    const QString key = QString::fromLatin1(section);
    // Connected after setChecked on purpose: in the other order, drawing a section that is on
    // would fire setEnabled, which calls draw again.
    connect(toggle, &QCheckBox::toggled, this, [self, key](bool on) {
      if (self) self->setEnabled(key, on);
    });
    cards_->addWidget(new KvCard(body));
    return std::pair{body, col};
  };
  // Ties a field to typeNumber. The id built here has to match the one typeNumber builds, or the
  // field would not find its own problem.
  const auto field = [&](const char *section, const char *key, const QString &label, QWidget *into) {
    const QString s = QString::fromLatin1(section), k = QString::fromLatin1(key);
    return numField(into, s + u'.' + k, label, rules_[section][key], [self, s, k](QString t) {
      if (self) self->typeNumber(s, k, t);
    });
  };

  {
    auto [body, col] = card("lop", u"Loss of pay"_s,
                            u"Pay each earning for the days worked: absences not covered by approved paid leave, and "
                            u"approved unpaid leave, are not paid. From Employee Attendance and the biometric devices "
                            u"that feed it."_s);
    const QStringList options{u"The calendar days in the month"_s, u"Always 30"_s};
    // Any stored value other than "fixed30" shows as calendar days. A pick needs no redraw, since
    // nothing else on the page depends on it.
    auto *days = new KvChoice({.label = u"A month's days are"_s,
                               .value = rules_["days_basis"] == Json("fixed30") ? options[1] : options[0],
                               .options = options,
                               .onChanged =
                                   [self](QString picked) {
                                     if (!self) return;
                                     self->rules_["days_basis"] = picked == u"Always 30" ? "fixed30" : "calendar";
                                   },
                               .labelAbove = true},
                              body);
    days->setObjectName(u"daysBasis"_s);
    col->addWidget(days);
  }
  {
    auto [body, col] = card("pf", u"Provident Fund (EPF)"_s,
                            u"On PF wages (basic + DA). The employer's share is split into pension (EPS) and EPF, as "
                            u"the ECR return needs."_s);
    if (rules_["pf"]["enabled"] == Json(true)) {
      col->addWidget(grid({field("pf", "employee_rate", u"Employee %"_s, body),
                           field("pf", "employer_rate", u"Employer %"_s, body),
                           field("pf", "eps_rate", u"Of which pension (EPS) %"_s, body),
                           field("pf", "ceiling", u"Wage ceiling (₹)"_s, body)}));
      auto *cap = new QCheckBox(u"Contribute on wages up to the ceiling only"_s, body);
      cap->setObjectName(u"capAtCeiling"_s);
      cap->setChecked(rules_["pf"]["cap_at_ceiling"] == Json(true));
      connect(cap, &QCheckBox::toggled, this, [self](bool on) {
        if (self) self->rules_["pf"]["cap_at_ceiling"] = on;
      });
      col->addWidget(cap);
    }
  }
  {
    auto [body, col] = card("esi", u"ESI"_s,
                            u"For employees whose monthly gross is within the limit; each share rounded up to the next "
                            u"rupee."_s);
    if (rules_["esi"]["enabled"] == Json(true))
      col->addWidget(grid({field("esi", "employee_rate", u"Employee %"_s, body),
                           field("esi", "employer_rate", u"Employer %"_s, body),
                           field("esi", "gross_limit", u"Gross limit (₹ a month)"_s, body)}));
  }
  {
    auto [body, col] = card("pt", u"Professional tax"_s, u"The state's monthly slab on gross salary."_s);
    if (rules_["pt"]["enabled"] == Json(true)) {
      const QStringList states = ptStates();
      const QString state = sectionText(rules_, "pt", "state");
      // A stored name that is not in the list shows as "Custom", but rules_ keeps that name until
      // a pick or a slab change replaces it.
      auto *choice = new KvChoice({.label = u"State"_s,
                                   .value = states.contains(state) ? state : u"Custom"_s,
                                   .options = states,
                                   .onChanged =
                                       [self](QString picked) {
                                         // Queued because choosePreset redraws and so removes the
                                         // very control whose handler is running. The inner check
                                         // covers a screen that is gone by the time the call runs.
                                         if (self) QMetaObject::invokeMethod(self, [self, picked] {
                                           if (self) self->choosePreset(picked);
                                         }, Qt::QueuedConnection);
                                       },
                                   .labelAbove = true},
                                  body);
      choice->setObjectName(u"ptState"_s);
      col->addWidget(choice);
      col->addWidget(plainLine(u"Fills in the published slabs; check them against your state's current notification."_s,
                               body, Kv::muted, 12));
      col->addWidget(field("pt", "february_amount", u"February amount (₹)"_s, body));
      col->addWidget(plainLine(u"Where the state charges more in February; blank otherwise."_s, body, Kv::muted, 12));
      const Json slabs = rules_["pt"]["slabs"];
      for (int i = 0; i < int(slabs.size()); ++i) {
        auto *row = new QHBoxLayout;
        // The row number is fixed in the handler when the row is drawn, so whatever adds, removes
        // or reorders slabs has to redraw. A key missing from a slab reads as null and shows
        // blank.
        const auto slabField = [&](const char *key, const QString &label, const QString &hint) {
          const QString k = QString::fromLatin1(key);
          return numField(body, u"slab."_s + QString::number(i) + u'.' + k, label, slabs[size_t(i)].value(key, Json()),
                          [self, i, k](QString t) {
                            if (self) self->editSlab(i, k, t);
                          },
                          hint);
        };
        row->addWidget(slabField("from", u"Gross from (₹)"_s, {}), 1);
        row->addWidget(slabField("to", u"To (₹)"_s, u"No limit"_s), 1);
        row->addWidget(slabField("amount", u"Tax / month"_s, {}), 1);
        auto *remove = iconButton(KvIcon::trash, Kv::danger, u"Remove slab"_s, body);
        remove->setObjectName(u"removeSlab"_s);
        // Queued for the same reason as the state choice: removeSlab redraws, and this button is
        // part of what goes.
        connect(remove, &QToolButton::clicked, this, [self, i] {
          if (self) QMetaObject::invokeMethod(self, [self, i] {
            if (self) self->removeSlab(i);
          }, Qt::QueuedConnection);
        });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        col->addLayout(row);
      }
      auto *add = textButton(u"Add slab"_s, body, KvIcon::plus);
      add->setObjectName(u"addSlab"_s);
      connect(add, &QPushButton::clicked, this, [self] {
        if (self) QMetaObject::invokeMethod(self, [self] {
          if (self) self->addSlab();
        }, Qt::QueuedConnection);
      });
      col->addWidget(add, 0, Qt::AlignLeft);
    }
  }
  {
    auto [body, col] = card("tds", u"Income tax (TDS)"_s,
                            u"Each month: the year's tax projected from that month's full salary, divided by twelve. "
                            u"New regime: ₹75,000 standard deduction, nothing up to ₹12 lakh taxable. Old regime: "
                            u"₹50,000 standard deduction and the employee's declared 80C (with PF) and other "
                            u"deductions."_s);
    if (rules_["tds"]["enabled"] == Json(true)) {
      const QStringList options{u"New regime"_s, u"Old regime"_s};
      // Here too just the stored word "old" selects the old regime; anything else shows as new.
      auto *regime = new KvChoice({.label = u"Regime unless the employee chose"_s,
                                   .value = rules_["tds"]["default_regime"] == Json("old") ? options[1] : options[0],
                                   .options = options,
                                   .onChanged =
                                       [self](QString picked) {
                                         if (self) self->rules_["tds"]["default_regime"] = picked == u"Old regime" ? "old" : "new";
                                       },
                                   .labelAbove = true},
                                  body);
      regime->setObjectName(u"defaultRegime"_s);
      col->addWidget(regime);
    }
  }
}

QCoro::Task<void> PayrollRulesScreen::save() {
  ApiClient *client = sessionClientOf(this);
  // saving_ is set before the first wait, so a second click during a save ends here instead of
  // sending the document twice.
  if (!client || !loaded_ || saving_) co_return;
  // One problem is named at a time; the next shows at the next try.
  if (!problems_.empty()) {
    showSnack(this, problems_.begin()->second + u" — fix it before saving."_s);
    co_return;
  }
  // The screen can be closed while the request is under way, so from the wait on its members are
  // touched only after a check of self.
  QPointer<PayrollRulesScreen> self(this);
  saving_ = true;
  syncSave();
  QString key = u"payroll_rules"_s;
  // A copy, so typing during the request changes rules_ but not the document being sent, and it
  // lives in the coroutine until the answer comes. It includes the keys this page does not know.
  Json document = rules_;
  try {
    co_await ErpApi(once(this, *client)).putSetting(key, document);
    if (self) showSnack(this, u"Payroll rules saved; they apply to salaries generated from now on"_s);
  } catch (...) {
    if (self) showSnack(this, errorText(std::current_exception(), u"Could not save"_s));
  }
  if (!self) co_return;
  // Reached after success and failure alike, since the handler above catches everything; the
  // buttons come back on and a failed save can be tried again with the edits still in place.
  saving_ = false;
  syncSave();
}

} // namespace kavrel::payroll_hr
