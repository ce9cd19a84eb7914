#include "request_log.h"

#include <QHash>
#include <map>
#include <set>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

std::vector<RouteRow> routeRows(const Json &table) {
  std::vector<RouteRow> out;
  if (!table.is_array()) return out;
  const auto text = [](const Json &row, const char *key) {
    const Json v = row.value(key, Json(""));
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
  };
  for (const Json &r : table)
    if (r.is_object())
      out.push_back(
          {text(r, "method"), text(r, "pattern"), text(r, "rule"), text(r, "page"), text(r, "who")});
  return out;
}

QString routeOf(const std::vector<RouteRow> &routes, const QString &method, const QString &path) {
  const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
  for (const RouteRow &r : routes) {
    if (r.method != method) continue;
    const QStringList want = r.pattern.split(u'/', Qt::SkipEmptyParts);
    if (want.size() != segments.size()) continue;
    bool same = true;
    for (qsizetype i = 0; same && i < want.size(); ++i)
      same = want[i] == u"{}" ? !segments[i].isEmpty() : want[i] == segments[i];
    if (same) return r.pattern;
  }
  return {};
}

bool ruleAdmits(const RouteRow &route, QChar letter, const std::optional<QStringList> &grants) {
  if (route.who.isEmpty()) return true; // the handler decides, for every token
  if (letter != u'O') return route.who.contains(letter);
  if (!route.who.contains(u'O')) return false;
  if (!grants) return true;
  const qsizetype split = route.page.indexOf(u"::"_s);
  const QString tree = split >= 0                    ? route.page.left(split)
                       : route.page.startsWith(u'/') ? QString()
                                                     : route.page;
  const QString path = split >= 0 ? route.page.mid(split + 2) : QString();
  // a page of no tree: a desk page every member of the staff has; an office's only to everything
  if (tree.isEmpty()) return route.who.contains(u'T');
  for (const QString &one : tree.split(u',')) {
    QStringList pages;
    bool granted = false;
    for (const QString &g : *grants) {
      granted = granted || g == one || g.startsWith(one + u"::"_s);
      if (g.startsWith(one + u"::/"_s)) pages << g.mid(one.size() + 2);
    }
    if (granted && (pages.isEmpty() || (!path.isEmpty() && pages.contains(path)))) return true;
  }
  return false;
}

namespace {

struct Noted {
  QString account, page, method, path;
  int status;
  bool operator<(const Noted &o) const {
    return std::tie(account, page, method, path, status) <
           std::tie(o.account, o.page, o.method, o.path, o.status);
  }
};

QString shownAccount, shownPage;
std::set<Noted> noted;
QStringList accounts;

} // namespace

void RequestLog::account(const QString &name, QChar letter, const std::optional<QStringList> &grants) {
  shownAccount = name;
  shownPage = u"home"_s;
  accounts << u"account\t"_s + name + u'\t' + letter + u'\t' + (grants ? grants->join(u',') : u"*"_s);
}

void RequestLog::leave() { shownAccount.clear(); }

void RequestLog::onPage(const QString &page) { shownPage = page; }

void RequestLog::note(const QByteArray &method, const QString &path, int status) {
  if (shownAccount.isEmpty()) return; // before any sign-in: no account's page
  noted.insert({shownAccount, shownPage, QString::fromLatin1(method), path, status});
}

QStringList RequestLog::lines(const std::vector<RouteRow> &routes) {
  QStringList out = accounts;
  QSet<QString> seen;
  for (const Noted &n : noted) {
    const QString route = routeOf(routes, n.method, n.path);
    const QString line = u"request\t"_s + n.account + u'\t' + n.page + u'\t' + n.method + u'\t' +
                         (route.isEmpty() ? u"no route: "_s + n.path : route) + u'\t' +
                         (n.status == 0 ? u"held"_s : QString::number(n.status));
    if (!seen.contains(line)) out << line;
    seen.insert(line);
  }
  return out;
}

namespace {

// Whose writes are compared: a role of the school, or office staff by the account and its grants.
QString groupOf(QChar letter, const QString &account) {
  switch (letter.unicode()) {
  case u'T':
    return u"teacher"_s;
  case u'S':
    return u"student"_s;
  case u'G':
    return u"parent"_s;
  case u'P':
    return u"principal"_s;
  default:
    return account;
  }
}

} // namespace

QStringList oracleFaults(const std::vector<RouteRow> &routes, const QStringList &lines,
                         const QStringList &exceptions) {
  QStringList faults;
  struct Account {
    QChar letter;
    std::optional<QStringList> grants;
  };
  std::map<QString, Account> accountsOf;
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) != u"account" || f.size() < 4 || f[2].size() != 1) continue;
    std::optional<QStringList> grants;
    if (f[3] != u"*") grants = f[3].split(u',', Qt::SkipEmptyParts);
    accountsOf[f[1]] = {f[2][0], grants};
  }
  QHash<QString, const RouteRow *> byName;
  for (const RouteRow &r : routes)
    byName.insert(r.name(), &r);

  std::map<QString, QString> excused; // "group METHOD pattern" → the line that names it
  for (const QString &raw : exceptions) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    if (f.size() < 4) {
      faults << u"the exception \""_s + line + u"\" needs a role, a method, a route and its reason"_s;
      continue;
    }
    excused[f[0] + u' ' + f[1] + u' ' + f[2]] = line;
  }
  std::set<QString> needed;

  // the first: each request a page sent is the account's by the table and was not refused it
  std::map<QString, std::set<QString>> sent;          // group → "METHOD pattern" of its writes
  std::map<QString, std::optional<QStringList>> open; // group → the grants the table is asked with
  std::map<QString, QChar> letters;
  for (const auto &[name, a] : accountsOf) {
    const QString group = groupOf(a.letter, name);
    letters[group] = a.letter;
    open[group] = a.grants;
  }
  std::set<QString> said;
  std::map<QString, std::set<QString>> drawn; // account → the pages it was offered and drew
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) != u"request" || f.size() < 6) continue;
    const QString &account = f[1], &page = f[2], &method = f[3], &route = f[4], &answer = f[5];
    if (page.startsWith(u"hidden:"_s)) continue; // a page the account's hub does not offer it
    const auto a = accountsOf.find(account);
    const QString at = account + u" on "_s + page + u": "_s + method + u' ' + route;
    if (a == accountsOf.end()) {
      faults << at + u": an account the run did not name"_s;
      continue;
    }
    const RouteRow *row = byName.value(method + u' ' + route);
    if (!row) {
      if (said.insert(at).second) faults << at + u": no route of the stand-in serves it"_s;
      continue;
    }
    if (page.startsWith(u'/') || page.startsWith(u"office:/"_s)) drawn[account].insert(page);
    const QString name = row->name();
    if (row->write()) sent[groupOf(a->second.letter, account)].insert(name);
    // an open route's refusal is of what was sent (a password), not of who sent it
    if ((answer == u"401" || answer == u"403") && !row->rule.startsWith(u"open"_s))
      faults << at + u": the stand-in answered "_s + answer;
    else if (!ruleAdmits(*row, a->second.letter, a->second.grants))
      faults << at + u": the route's rule (" + row->rule + u") refuses the account"_s;
  }

  // and no page offered is one whose writes the table refuses the account: the table names each
  // write's page, so this shows even where the page's main button was never pressed
  // (a desk's page is the staff's own screen of its href, an office's the principal's, drawn as
  // "office:/path"; a family's pages are screens of their own)
  for (const auto &[account, pages] : drawn) {
    const auto &[letter, grants] = accountsOf[account];
    if (letter != u'T' && letter != u'O') continue;
    for (const QString &page : pages) {
      const bool office = page.startsWith(u"office:"_s);
      const QString href = office ? page.mid(7) : page;
      QStringList refused;
      for (const RouteRow &r : routes) {
        const QString path = r.page.contains(u"::"_s) ? r.page.section(u"::"_s, 1) : r.page;
        const bool ofPage = r.rule.section(u' ', 1, 1) == (office ? u"office" : u"desk");
        if (r.write() && ofPage && path == href && !ruleAdmits(r, letter, grants))
          refused << r.name() + u" (" + r.rule + u')';
      }
      if (refused.isEmpty()) continue;
      const QString key = account + u" page "_s + page;
      if (excused.count(key))
        needed.insert(key);
      else
        faults << account + u" is offered "_s + page + u", whose writes it is refused: "_s +
                      refused.join(u", "_s);
    }
  }

  // the second: each write the table opens to a group is sent by one of its pages
  for (const auto &[group, grants] : open) {
    // the principal's office holds every write of the school; the office staff's are their grants'
    const QChar letter = letters[group];
    if (letter == u'P' || letter == u'O') continue;
    for (const RouteRow &r : routes) {
      if (!r.write() || !r.byPage() || !ruleAdmits(r, letter, grants)) continue;
      const QString key = group + u' ' + r.name();
      if (sent[group].count(r.name())) continue;
      if (excused.count(key)) {
        needed.insert(key);
        continue;
      }
      faults << r.name() + u" is open to the "_s + group + u" (" + r.rule + u"), whose pages never send it"_s;
    }
  }
  for (const auto &[key, line] : excused) {
    if (needed.count(key)) continue;
    const QString group = key.section(u' ', 0, 0);
    if (!open.count(group) && !accountsOf.count(group)) continue; // one these runs did not sign in
    faults << u"the exception \""_s + line +
                  u"\" is not needed: a page sends it, or the route does not let the "_s + group + u" in"_s;
  }
  return faults;
}

} // namespace kavrel::atlas
