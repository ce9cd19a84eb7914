// Every callback name that the configuration tables leave to the screens has a screen behind it
// once the features are loaded, so a button is never silently left out. Names whose screens come
// with a later area stand in the list beside this file with the reason; a listed name that is
// answered, or listed twice, fails too.
#include "core/records/callbacks.h"
#include "features/records/record_actions.h"
#include "features/shell/feature_library.h"

#include <QFile>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kavrel;

TEST(ScreenCallbacks, EveryNameLeftToTheScreensIsAnswered) {
  useFeatureLibrary(u"kavrel_features"_s, u"kavrel_register_features"_s);
  ASSERT_TRUE(ensureFeatures());

  QFile f(QStringLiteral(KAVREL_CALLBACKS_AWAITING));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&f);
  QSet<QString> awaiting;
  QStringList problems;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QString name = line.section(u' ', 0, 0);
    if (line.section(u' ', 1).trimmed().isEmpty()) problems << name + u" is listed without a reason"_s;
    if (awaiting.contains(name)) problems << name + u" is listed twice"_s;
    awaiting.insert(name);
  }

  const QStringList &names = CallbackRegistry::instance().screenNames();
  for (const QString &name : names) {
    const bool answered = records::screenCallbackAnswered(name);
    if (!answered && !awaiting.contains(name)) problems << name + u" has no screen behind it"_s;
    if (answered && awaiting.contains(name)) problems << name + u" is answered now: take it off the list"_s;
  }
  for (const QString &name : awaiting)
    if (!names.contains(name)) problems << name + u" is no callback name of the tables"_s;
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
}
