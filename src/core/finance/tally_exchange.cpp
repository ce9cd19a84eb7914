/*
 * Moves ledgers and vouchers between Tally's XML and the app's own records, in both directions.
 * read() drops forbidden character references, streams the XML through Walk into a Book and
 * empties that Book again on an error. plan() then sorts the Book into vouchers to post, accounts
 * to create and problems to show, without saving anything. writeMasters() and writeVouchers()
 * produce the XML for the way back. Amounts are whole paise, and one sign rule holds both ways: a
 * debit is below zero, a credit above.
 */
#include "core/finance/tally_exchange.h"
#include "core/values/json.h"
#include "core/values/month_names.h"

#include <QDate>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace kavrel::tally {

using namespace Qt::StringLiterals;

namespace {

const QString kTooLarge = u"The file is over 30 MB. Export a shorter period from Tally."_s;
const QString kDeclarations =
    u"The file declares a document type or entities, which are not accepted. Export it from Tally again."_s;
const QString kTooDeep = u"The file nests its elements too deeply to be a Tally export."_s;
const QString kNotTally = u"This is not a Tally XML export: it does not begin with Tally's ENVELOPE."_s;

// Tally writes references such as "&#4;" to characters XML does not allow; a strict reader
// stops at them, so they are dropped before reading.
QString dropForbiddenReferences(const QString &xml) {
  if (!xml.contains(u"&#"_s)) return xml;
  // Matches numeric references only, so named ones such as "&amp;" are left to the XML reader.
  static const QRegularExpression ref(u"&#(x[0-9A-Fa-f]{1,8}|[0-9]{1,10});"_s);
  QString out;
  out.reserve(xml.size());
  qsizetype last = 0;
  auto it = ref.globalMatch(xml);
  while (it.hasNext()) {
    const auto m = it.next();
    const QString digits = m.captured(1);
    bool ok = false;
    const qulonglong code = digits.startsWith(u'x') ? digits.mid(1).toULongLong(&ok, 16) : digits.toULongLong(&ok, 10);
    // The ranges XML 1.0 permits. "A&#4;B&#65;" becomes "AB&#65;": 4 is outside them and 65 is
    // inside.
    const bool allowed = ok && (code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                                (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF));
    if (allowed) continue;
    // Copies everything since the last dropped reference, including references that were allowed
    // and skipped by `continue`.
    out += QStringView(xml).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
  }
  out += QStringView(xml).mid(last);
  return out;
}

bool yes(const QString &text) { return text.trimmed().compare(u"yes"_s, Qt::CaseInsensitive) == 0; }

// The reader's walk over the elements, keeping what an import needs.
class Walk {
public:
  explicit Walk(const QString &xml) : r_(xml) {}

  // Returns the first error, or nothing on success. Records are added to the book as they close,
  // so after an error it may be partly filled; read() clears it then.
  std::optional<QString> run(Book *book) {
    while (!r_.atEnd()) {
      switch (r_.readNext()) {
      case QXmlStreamReader::DTD:
        // stop before any declaration is taken in, so no entity is ever expanded
        return kDeclarations;
      case QXmlStreamReader::EntityReference:
        return kDeclarations;
      case QXmlStreamReader::StartElement:
        if (auto e = start()) return e;
        break;
      case QXmlStreamReader::Characters:
        // The reader may deliver one text in several pieces, so they are appended; start() and
        // end() clear the buffer at each tag.
        if (!names_.isEmpty()) text_ += r_.text();
        break;
      case QXmlStreamReader::EndElement:
        end(book);
        break;
      default:
        break;
      }
    }
    // atEnd() is also true once the reader has failed, so leaving the loop does not yet mean the
    // document was read to its end.
    if (r_.hasError()) {
      return u"The file is not valid XML (line %1, column %2: %3). Export it from Tally again."_s.arg(r_.lineNumber())
          .arg(r_.columnNumber())
          .arg(r_.errorString());
    }
    if (!sawRoot_) return kNotTally;
    return std::nullopt;
  }

private:
  // Inside start(), before the push, this is the index the new element will get; inside end(),
  // before the pop, the closing element is at depth() - 1.
  qsizetype depth() const { return names_.size(); }
  // Whether the element being closed sits directly inside the element opened at `at`.
  bool childOf(qsizetype at) const { return at >= 0 && depth() - 2 == at; }

  std::optional<QString> start() {
    if (depth() >= maxDepth) return kTooDeep;
    // Upper-cased so that tag names match in any case; the names compared in start() and end()
    // must therefore be written in capitals.
    const QString name = r_.name().toString().toUpper();
    if (names_.isEmpty()) {
      if (name != u"ENVELOPE"_s) return kNotTally;
      sawRoot_ = true;
    }
    // Attribute names are matched in any case too; a missing attribute gives empty text.
    const auto attr = [&](const char16_t *key) {
      for (const auto &a : r_.attributes())
        if (a.name().compare(QString::fromUtf16(key), Qt::CaseInsensitive) == 0) return a.value().toString();
      return QString();
    };
    // A record starts only outside the others, so an element named LEDGER or GROUP within a
    // voucher does not open a second record. Each marker takes the element's index and must be set
    // before the name is pushed below.
    if (voucher_ < 0 && ledger_ < 0 && group_ < 0) {
      if (name == u"VOUCHER"_s) {
        voucher_ = depth();
        v_ = Voucher{};
        v_.type = attr(u"VCHTYPE").trimmed();
        v_.guid = attr(u"REMOTEID").trimmed();
      } else if (name == u"LEDGER"_s) {
        ledger_ = depth();
        l_ = Ledger{};
        l_.name = attr(u"NAME").trimmed();
      } else if (name == u"GROUP"_s) {
        group_ = depth();
        g_ = Group{};
        g_.name = attr(u"NAME").trimmed();
      }
    } else if (voucher_ >= 0 && entry_ < 0 && depth() == voucher_ + 1 &&
               (name == u"ALLLEDGERENTRIES.LIST"_s || name == u"LEDGERENTRIES.LIST"_s)) {
      // Only a list directly inside the voucher opens a ledger line; lists of the same name nested
      // deeper are passed over.
      entry_ = depth();
      line_ = Line{};
    }
    names_.push_back(name);
    text_.clear();
    return std::nullopt;
  }

  // Works in two steps: the element's text is first stored in the record that is open, then, if
  // the closing element is the one that opened a record, that record goes into the book. Both
  // steps rely on names_ still holding the closing element, so it is popped last.
  void end(Book *book) {
    if (names_.isEmpty()) return;
    const QString name = names_.back();
    const QString value = text_.trimmed();
    // Tested before the voucher, because a ledger line is open while its voucher is too. With the
    // line at index 5, depth() is 7 when a direct child closes, and 7 - 2 = 5; an AMOUNT nested
    // one level deeper gives 6 and is ignored.
    if (entry_ >= 0) {
      if (childOf(entry_) && name == u"LEDGERNAME"_s) line_.ledger = value;
      else if (childOf(entry_) && name == u"AMOUNT"_s) line_.amountText = value;
    } else if (voucher_ >= 0 && childOf(voucher_)) {
      // GUID and VOUCHERTYPENAME replace what the REMOTEID and VCHTYPE attributes gave, but only
      // when they hold text.
      if (name == u"DATE"_s) v_.date = value;
      else if (name == u"GUID"_s && !value.isEmpty()) v_.guid = value;
      else if (name == u"VOUCHERTYPENAME"_s && !value.isEmpty()) v_.type = value;
      else if (name == u"VOUCHERNUMBER"_s) v_.number = value;
      else if (name == u"NARRATION"_s) v_.narration = value;
      else if (name == u"REFERENCE"_s) v_.reference = value;
      else if ((name == u"ISCANCELLED"_s || name == u"ISOPTIONAL"_s) && yes(value)) v_.cancelled = true;
    } else if (ledger_ >= 0) {
      // PARENT and OPENINGBALANCE must be direct children, while NAME may sit deeper, as in
      // NAME.LIST. The first name found is kept, and the NAME attribute comes before both. A
      // balance that cannot be read counts as 0.
      if (childOf(ledger_) && name == u"PARENT"_s) l_.group = value;
      else if (childOf(ledger_) && name == u"OPENINGBALANCE"_s) l_.opening = paiseOf(value).value_or(0);
      else if (name == u"NAME"_s && l_.name.isEmpty()) l_.name = value;
    } else if (group_ >= 0) {
      if (childOf(group_) && name == u"PARENT"_s) g_.parent = value;
      else if (name == u"NAME"_s && g_.name.isEmpty()) g_.name = value;
    } else if (name == u"SVCURRENTCOMPANY"_s && book->company.isEmpty()) {
      book->company = value;
    }

    // Never negative here, so it cannot match a marker that is unset at -1.
    const qsizetype at = depth() - 1;
    if (at == entry_) {
      v_.lines.push_back(line_);
      entry_ = -1;
    } else if (at == voucher_) {
      // The moved-from v_ is not read again: start() assigns a fresh Voucher before the next one
      // is filled.
      book->vouchers.push_back(std::move(v_));
      voucher_ = -1;
    } else if (at == ledger_) {
      if (!l_.name.isEmpty()) book->ledgers.push_back(l_);
      ledger_ = -1;
    } else if (at == group_) {
      if (!g_.name.isEmpty()) book->groups.push_back(g_);
      group_ = -1;
    }
    names_.pop_back();
    text_.clear();
  }

  QXmlStreamReader r_;
  // Upper-case names of the open elements, outermost first.
  QStringList names_;
  QString text_;
  bool sawRoot_ = false;
  // Index in names_ of the element that opened each record, or -1 when none is open. At most one
  // of voucher_, ledger_ and group_ is set, and entry_ is set only while voucher_ is.
  qsizetype voucher_ = -1, entry_ = -1, ledger_ = -1, group_ = -1;
  Voucher v_;
  Line line_;
  Ledger l_;
  Group g_;
};

// The sign is written separately because whole rupees lose it: -50 / 100 is 0, yet the text must
// be "-0.50". Paise are padded to two digits, so 5 gives "0.05".
QString rupees(qint64 paise) {
  const qint64 a = paise < 0 ? -paise : paise;
  return (paise < 0 ? u"-"_s : QString()) + QString::number(a / 100) + u'.' +
         QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
}

// A date that cannot be parsed is shown as it came.
QString dayText(const QString &iso) {
  const QDate d = parseIsoDate(iso).value_or(QDate());
  return d.isValid() ? dayMonthYear(d, true) : iso;
}

// Text XML may carry: characters XML forbids are left out.
QString xmlText(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Surrogate halves pass this test, so characters beyond U+FFFF, which QString stores as two
    // units, are kept.
    if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF)) out += c;
  }
  return out;
}

// Leaves ENVELOPE, BODY, IMPORTDATA and REQUESTDATA open for the caller's messages; the caller's
// writeEndDocument() closes them.
void writeHeader(QXmlStreamWriter &w, const QString &report, const QString &company) {
  w.writeStartElement(u"ENVELOPE"_s);
  w.writeStartElement(u"HEADER"_s);
  w.writeTextElement(u"TALLYREQUEST"_s, u"Import Data"_s);
  w.writeEndElement();
  w.writeStartElement(u"BODY"_s);
  w.writeStartElement(u"IMPORTDATA"_s);
  w.writeStartElement(u"REQUESTDESC"_s);
  w.writeTextElement(u"REPORTNAME"_s, report);
  if (!company.trimmed().isEmpty()) {
    w.writeStartElement(u"STATICVARIABLES"_s);
    w.writeTextElement(u"SVCURRENTCOMPANY"_s, xmlText(company.trimmed()));
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeStartElement(u"REQUESTDATA"_s);
}

QString tallyDate(const QString &iso) {
  const QDate d = parseIsoDate(iso).value_or(QDate());
  return d.isValid() ? d.toString(u"yyyyMMdd"_s) : QString();
}

} // namespace

ReadResult read(const QString &xml) {
  ReadResult out;
  // Checked before the text is scanned or copied, so an oversized file costs no further work.
  if (xml.size() > maxChars) {
    out.error = kTooLarge;
    return out;
  }
  Walk walk(dropForbiddenReferences(xml));
  if (auto e = walk.run(&out.book)) {
    // An error leaves no half-read book behind: the caller gets either a whole book or an error
    // with an empty one.
    out.book = Book{};
    out.error = e;
  }
  return out;
}

// Runs the same full read as an import and keeps only its error, so the two cannot disagree about
// a file.
std::optional<QString> check(const QString &xml) { return read(xml).error; }

// Drops grouping commas, blanks and currency signs before reading: "-1,250.5" is kept as "-1250.5"
// and gives -125050. For "$100 = 8300.00" only the part after the last "=" counts, giving 830000.
// No value means the text is not an amount.
std::optional<qint64> paiseOf(const QString &raw) {
  QString text = raw;
  // a foreign-currency amount ends with its value in the company's currency
  if (const qsizetype eq = text.lastIndexOf(u'='); eq >= 0) text = text.mid(eq + 1);
  QString kept;
  for (QChar c : text)
    if (c.isDigit() || c == u'.' || c == u'-') kept += c;
  // Blank text is an amount of 0, while text with other characters but no digits is unreadable.
  if (kept.isEmpty()) return raw.trimmed().isEmpty() ? std::optional<qint64>(0) : std::nullopt;
  // At most 15 digits before the point, so multiplying by 100 stays well within qint64. A minus
  // sign is accepted only in front, and more than two decimals are refused rather than rounded.
  static const QRegularExpression form(u"^(-?)([0-9]{1,15})(?:\\.([0-9]{1,2}))?$"_s);
  const auto m = form.match(kept);
  if (!m.hasMatch()) return std::nullopt;
  const qint64 whole = m.captured(2).toLongLong();
  QString fraction = m.captured(3);
  while (fraction.size() < 2) fraction += u'0';
  const qint64 paise = whole * 100 + fraction.toLongLong();
  return m.captured(1).isEmpty() ? paise : -paise;
}

std::optional<QString> isoDate(const QString &tallyDate) {
  const QString t = tallyDate.trimmed();
  if (t.size() != 8) return std::nullopt;
  const QDate d = QDate::fromString(t, u"yyyyMMdd"_s);
  if (!d.isValid()) return std::nullopt;
  // Qualified because the function being defined has the same name and would hide the one in
  // kavrel that formats a QDate.
  return kavrel::isoDate(d);
}

// Climbs from the group through its parents until a name in the table is met: "Petty Cash" under
// "Cash-in-Hand" gives asset with cashBank set. Gives nothing when the chain ends, loops or leads
// to a group the book does not list.
std::optional<Guess> guessType(const QString &group, const std::vector<Group> &groups) {
  struct Primary {
    const char16_t *name;
    const char16_t *type;
    bool cashBank;
  };
  static const Primary primaries[] = {
      {u"cash-in-hand", u"asset", true},           {u"bank accounts", u"asset", true},
      {u"bank od a/c", u"liability", true},        {u"bank occ a/c", u"liability", true},
      {u"current assets", u"asset", false},        {u"fixed assets", u"asset", false},
      {u"investments", u"asset", false},           {u"loans & advances (asset)", u"asset", false},
      {u"deposits (asset)", u"asset", false},      {u"stock-in-hand", u"asset", false},
      {u"sundry debtors", u"asset", false},        {u"misc. expenses (asset)", u"asset", false},
      {u"current liabilities", u"liability", false}, {u"loans (liability)", u"liability", false},
      {u"secured loans", u"liability", false},     {u"unsecured loans", u"liability", false},
      {u"duties & taxes", u"liability", false},    {u"provisions", u"liability", false},
      {u"sundry creditors", u"liability", false},  {u"suspense a/c", u"liability", false},
      {u"capital account", u"equity", false},      {u"reserves & surplus", u"equity", false},
      {u"direct incomes", u"income", false},       {u"indirect incomes", u"income", false},
      {u"income (direct)", u"income", false},      {u"income (indirect)", u"income", false},
      {u"sales accounts", u"income", false},       {u"direct expenses", u"expense", false},
      {u"indirect expenses", u"expense", false},   {u"expenses (direct)", u"expense", false},
      {u"expenses (indirect)", u"expense", false}, {u"purchase accounts", u"expense", false},
  };
  QHash<QString, QString> parents;
  // Keys are folded by nameKey(), as the lookups below are; of two groups with the same key the
  // later one's parent counts.
  for (const auto &g : groups) parents.insert(nameKey(g.name), g.parent);
  QString at = group;
  // a chain of groups that loops ends after as many steps as there are groups
  for (size_t step = 0; step <= groups.size() && !at.trimmed().isEmpty(); ++step) {
    const QString key = nameKey(at);
    for (const auto &p : primaries)
      if (key == QString::fromUtf16(p.name)) return Guess{QString::fromUtf16(p.type), p.cashBank};
    const auto it = parents.constFind(key);
    if (it == parents.constEnd()) break;
    at = *it;
  }
  return std::nullopt;
}

// Types other than the four, such as "Sales", are booked as journals.
QString bookType(const QString &tallyType) {
  const QString t = tallyType.trimmed().toLower();
  if (t == u"receipt"_s || t == u"payment"_s || t == u"contra"_s || t == u"journal"_s) return t;
  return u"journal"_s;
}

bool isAccountType(const QString &type) {
  return type == u"asset"_s || type == u"liability"_s || type == u"equity"_s || type == u"income"_s ||
         type == u"expense"_s;
}

// The one rule for when two names are the same account: runs of blanks and letter case do not
// matter, so " Cash  Book" equals "cash book". Sets and maps of names in plan() must be keyed
// through it.
QString nameKey(const QString &name) { return name.simplified().toCaseFolded(); }

// With no accounts to create this is true; otherwise it holds only once each new account has a
// valid type, guessed or chosen.
bool Plan::ready() const {
  return std::all_of(create.begin(), create.end(), [](const NewAccount &a) { return isAccountType(a.type); });
}

// Changes nothing outside its result. Ledgers of the book come first and vouchers second, so an
// account named in both keeps the group and opening balance of its ledger. A voucher goes either
// into `post`, into the count of those already imported or into the problems.
Plan plan(const Book &book, const std::vector<Account> &existing, const QSet<QString> &imported,
          const QHash<QString, QString> &types) {
  Plan out;
  QSet<QString> known;
  for (const auto &a : existing) known.insert(nameKey(a.name));
  // Chosen types that are not one of the five account types are left out, so the guess or the
  // empty type stays and ready() can still hold the plan back.
  QHash<QString, QString> chosen;
  for (auto it = types.constBegin(); it != types.constEnd(); ++it)
    if (isAccountType(it.value())) chosen.insert(nameKey(it.key()), it.value());

  QHash<QString, size_t> creating; // name key → index in out.create
  // Adds an account once; blank names, existing accounts and ones already noted are skipped.
  const auto addAccount = [&](const QString &name, const QString &group, qint64 opening) {
    const QString key = nameKey(name);
    if (key.isEmpty() || known.contains(key) || creating.contains(key)) return;
    NewAccount a;
    a.name = name.simplified();
    a.group = group;
    a.opening = opening;
    if (const auto g = guessType(group, book.groups)) {
      a.guessed = true;
      a.type = g->type;
      a.cashBank = g->cashBank;
    }
    // A chosen type wins over the guess, while cashBank keeps what the guess gave.
    if (const auto c = chosen.constFind(key); c != chosen.constEnd()) a.type = *c;
    // The name is listed even when a type has been chosen; ready() is what looks at the type
    // itself.
    if (!a.guessed) out.needsType << a.name;
    creating.insert(key, out.create.size());
    out.create.push_back(a);
  };
  for (const auto &l : book.ledgers) addAccount(l.name, l.group, l.opening);

  const auto problem = [&](const Voucher &v, const QString &what) {
    // Counted before the limit is tested, so problemCount stays the true number when only the
    // first maxProblems texts are kept.
    ++out.problemCount;
    if (out.problems.size() >= maxProblems) return;
    const QString date = isoDate(v.date).value_or(QString());
    QString who = v.type.isEmpty() ? u"Voucher"_s : v.type;
    if (!v.number.isEmpty()) who += u" No. "_s + v.number;
    if (!date.isEmpty()) who += u" of "_s + dayText(date);
    out.problems << who + u": "_s + what;
  };

  QSet<QString> seen;
  int counts[4] = {0, 0, 0, 0};
  const QString order[4] = {u"receipt"_s, u"payment"_s, u"contra"_s, u"journal"_s};
  for (const auto &v : book.vouchers) {
    const auto date = isoDate(v.date);
    // Without a GUID the key is made from type, date and number, such as "sales|20240405|12". The
    // caller's `imported` set must hold keys of this same form.
    const QString key = !v.guid.isEmpty() ? v.guid : v.type.toLower() + u'|' + v.date + u'|' + v.number;
    // Comes before the other checks, so a voucher imported earlier is only counted and is not
    // reported for being cancelled or faulty.
    if (imported.contains(key)) {
      ++out.alreadyImported;
      continue;
    }
    if (v.cancelled) {
      problem(v, u"it is cancelled or optional in Tally"_s);
      continue;
    }
    if (!date) {
      problem(v, u"it has no readable date"_s);
      continue;
    }
    // Only accepted vouchers enter `seen`, so a faulty first copy does not block a good second
    // one.
    if (seen.contains(key)) {
      problem(v, u"it appears twice in the file"_s);
      continue;
    }
    PostVoucher p;
    p.key = key;
    p.type = bookType(v.type);
    p.date = *date;
    p.number = v.number;
    p.narration = v.narration;
    p.reference = v.reference;
    QString fault;
    qint64 debits = 0, credits = 0;
    for (const auto &l : v.lines) {
      const auto paise = paiseOf(l.amountText);
      if (!paise) {
        fault = u"the amount \""_s + l.amountText + u"\" is not a number with at most two decimals"_s;
        break;
      }
      // Zero lines are dropped and do not count towards the two lines a voucher needs.
      if (*paise == 0) continue;
      if (l.ledger.trimmed().isEmpty()) {
        fault = u"a line has an amount but no ledger"_s;
        break;
      }
      PostLine line;
      line.account = l.ledger.simplified();
      // An amount of -50000 paise becomes a debit of 50000; both sides are stored without a sign.
      if (*paise < 0) line.debit = -*paise;
      else line.credit = *paise;
      debits += line.debit;
      credits += line.credit;
      p.lines.push_back(line);
    }
    if (fault.isEmpty() && p.lines.size() < 2) fault = u"it needs at least two ledger lines with amounts"_s;
    // An exact comparison is right here because both sums are whole paise.
    if (fault.isEmpty() && debits != credits)
      fault = u"its debits ("_s + rupees(debits) + u") and credits ("_s + rupees(credits) + u") differ"_s;
    if (!fault.isEmpty()) {
      problem(v, fault);
      continue;
    }
    seen.insert(key);
    // Run only for accepted vouchers, so a refused one creates no accounts. A ledger met only here
    // has no group, hence no guess, and its type must be chosen.
    for (const auto &l : p.lines) addAccount(l.account, QString(), 0);
    p.total = debits;
    out.total += debits;
    // ISO dates sort as text in date order, so plain comparison finds the first and last day.
    if (out.from.isEmpty() || p.date < out.from) out.from = p.date;
    if (out.to.isEmpty() || p.date > out.to) out.to = p.date;
    for (int i = 0; i < 4; ++i)
      if (order[i] == p.type) ++counts[i];
    // Moves p away, so the totals, dates and counts taken from it have to come first.
    out.post.push_back(std::move(p));
  }
  // The four types are listed in fixed order, those with a count of 0 included.
  for (int i = 0; i < 4; ++i) out.byType.emplace_back(order[i], counts[i]);
  return out;
}

// Each name returned is also in guessType()'s table with the same type, so an exported account
// reads back as what it was. cashBank matters only for assets, and a type not listed here ends
// under expenses.
QString primaryGroup(const QString &type, bool cashBank) {
  if (type == u"asset"_s) return cashBank ? u"Bank Accounts"_s : u"Current Assets"_s;
  if (type == u"liability"_s) return u"Current Liabilities"_s;
  if (type == u"equity"_s) return u"Capital Account"_s;
  if (type == u"income"_s) return u"Indirect Incomes"_s;
  return u"Indirect Expenses"_s;
}

QString writeMasters(const QString &company, const std::vector<OutAccount> &accounts) {
  QString out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  writeHeader(w, u"All Masters"_s, company);
  for (const auto &a : accounts) {
    w.writeStartElement(u"TALLYMESSAGE"_s);
    w.writeStartElement(u"LEDGER"_s);
    // Simplified in the same way as in writeVouchers(), so ledger lines there name the account
    // exactly as it is created here.
    const QString name = xmlText(a.name.simplified());
    w.writeAttribute(u"NAME"_s, name);
    w.writeAttribute(u"ACTION"_s, u"Create"_s);
    w.writeStartElement(u"NAME.LIST"_s);
    w.writeTextElement(u"NAME"_s, name);
    w.writeEndElement();
    // a cash account goes under Cash-in-Hand, so Tally keeps it apart from the banks
    QString group = primaryGroup(a.type, a.cashBank);
    if (a.cashBank && a.type == u"asset"_s && a.name.contains(u"cash"_s, Qt::CaseInsensitive)) group = u"Cash-in-Hand"_s;
    w.writeTextElement(u"PARENT"_s, group);
    // An opening debit of 150000 paise gives -150000 and is written as "-1500.00"; a zero balance
    // is left out.
    const qint64 opening = a.openingCredit - a.openingDebit; // Tally: a debit is below 0
    if (opening != 0) w.writeTextElement(u"OPENINGBALANCE"_s, rupees(opening));
    w.writeEndElement();
    w.writeEndElement();
  }
  // Also closes the elements that writeHeader() left open.
  w.writeEndDocument();
  return out;
}

QString writeVouchers(const QString &company, const std::vector<OutVoucher> &vouchers) {
  QString out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  writeHeader(w, u"Vouchers"_s, company);
  for (const auto &v : vouchers) {
    // Puts the type in Tally's spelling, "payment" to "Payment"; an empty type becomes a journal.
    const QString type = v.type.isEmpty() ? u"Journal"_s : v.type.left(1).toUpper() + v.type.mid(1).toLower();
    w.writeStartElement(u"TALLYMESSAGE"_s);
    w.writeStartElement(u"VOUCHER"_s);
    // The same key is written as REMOTEID and as GUID. plan() builds its key from these when the
    // file is read back, which is how an exported voucher can be recognised as already imported.
    w.writeAttribute(u"REMOTEID"_s, xmlText(v.key));
    w.writeAttribute(u"VCHTYPE"_s, type);
    w.writeAttribute(u"ACTION"_s, u"Create"_s);
    w.writeTextElement(u"DATE"_s, tallyDate(v.date));
    w.writeTextElement(u"GUID"_s, xmlText(v.key));
    w.writeTextElement(u"VOUCHERTYPENAME"_s, type);
    w.writeTextElement(u"VOUCHERNUMBER"_s, xmlText(v.number));
    if (!v.reference.isEmpty()) w.writeTextElement(u"REFERENCE"_s, xmlText(v.reference));
    w.writeTextElement(u"NARRATION"_s, xmlText(v.narration));
    for (const auto &l : v.lines) {
      w.writeStartElement(u"ALLLEDGERENTRIES.LIST"_s);
      w.writeTextElement(u"LEDGERNAME"_s, xmlText(l.account.simplified()));
      w.writeTextElement(u"ISDEEMEDPOSITIVE"_s, l.debit > 0 ? u"Yes"_s : u"No"_s);
      // The reverse of the split in plan(): a debit of 50000 paise is written as "-500.00", a
      // credit as "500.00".
      w.writeTextElement(u"AMOUNT"_s, rupees(l.credit - l.debit));
      w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
  }
  w.writeEndDocument();
  return out;
}

} // namespace kavrel::tally
