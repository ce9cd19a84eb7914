// Every screen the app builds as a page of its own (a class named …Screen or …Page made with
// `new`: what routes open and what they push) draws its states through the shared load screen:
// it derives from it or holds one. Screens that load nothing by design, and screens not yet
// moved, stand in the two lists beside this file, by class name. The sources are read as text.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QString();
}

// "Name why" per line; # starts a comment.
QSet<QString> listed(const QString &path, QStringList &problems) {
  QSet<QString> out;
  const QString text = readAll(path);
  if (text.isEmpty()) problems << u"cannot read "_s + path;
  for (QString line : text.split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QString name = line.section(u' ', 0, 0);
    if (line.section(u' ', 1).trimmed().isEmpty()) problems << name + u" is listed without a reason"_s;
    out.insert(name);
  }
  return out;
}

struct Sources {
  QHash<QString, QString> text;                     // path -> contents
  QHash<QString, std::pair<QString, QString>> base; // class -> (its first base, the file declaring it)
  QSet<QString> made;                               // …Screen and …Page classes made with new

  explicit Sources(const QString &root) {
    static const QRegularExpression declared(uR"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:\w+::)*(\w+))"_s);
    static const QRegularExpression built(uR"(new\s+(?:\w+::)*(\w+(?:Screen|Page))\s*[({;)])"_s);
    QDirIterator it(root, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString t = readAll(path);
      text.insert(path, t);
      for (auto m = declared.globalMatch(t); m.hasNext();) {
        const auto d = m.next();
        if (!base.contains(d.captured(1))) base.insert(d.captured(1), {d.captured(2), path});
      }
      if (path.endsWith(u".cpp"_s))
        for (auto m = built.globalMatch(t); m.hasNext();) made.insert(m.next().captured(1));
    }
  }

  // The class, its bases in order, and the first base outside the sources.
  QStringList chain(QString c) const {
    QStringList out;
    while (base.contains(c) && out.size() < 16) {
      out << c;
      c = base.value(c).first;
    }
    return out << c;
  }

  // Derives from the load screen, or a class on the way there names it in its files.
  bool holdsLoadScreen(const QString &c) const {
    static const QRegularExpression loadScreen(uR"(\bLoading(Screen|Panel)\b)"_s);
    for (const QString &k : chain(c)) {
      if (k == u"LoadingScreen" || k == u"LoadingPanel") return true;
      if (!base.contains(k)) continue;
      const QString stem = base.value(k).second.section(u'.', 0, -2);
      for (const QString &file : QStringList{stem + u".h"_s, stem + u".cpp"_s})
        if (loadScreen.match(text.value(file)).hasMatch()) return true;
    }
    return false;
  }
};

} // namespace

TEST(PushedLoadScreens, EveryScreenMadeAsAPageIsOrHoldsTheLoadScreen) {
  QStringList problems;
  const QSet<QString> byDesign = listed(QStringLiteral(KAVREL_PAGES_WITHOUT_LOADING), problems);
  const QSet<QString> notYet = listed(QStringLiteral(KAVREL_PAGES_NOT_YET_MOVED), problems);
  const Sources src(QStringLiteral(KAVREL_FEATURE_SOURCES));
  ASSERT_GT(src.made.size(), 100);
  QSet<QString> seen;
  for (const QString &c : src.made) {
    const QStringList chain = src.chain(c);
    if (chain.size() < 2 || !QStringList{u"QWidget"_s, u"LoadingScreen"_s, u"LoadingPanel"_s}.contains(chain.last()))
      continue; // not a widget of ours (dialogs, sheets and windows have their own rules)
    const bool listedHere = byDesign.contains(c) || notYet.contains(c);
    if (src.holdsLoadScreen(c)) {
      if (listedHere) problems << c + u" holds the load screen now; take it off its list"_s;
    } else if (!listedHere) {
      problems << c + u" draws its own states"_s;
    }
    seen.insert(c);
  }
  for (const QString &c : byDesign + notYet)
    if (!seen.contains(c)) problems << c + u" is listed but no page of that name is made; take it off its list"_s;
  problems.sort();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
}
