#include "platform/lazy_plugins.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

// A shipped program never loads plug-ins from the folder it was built in: whoever can create
// that folder on another machine could plant one there.
TEST(PluginFolders, TheBuildFolderOnlyFromTheBuildTree) {
  QTemporaryDir tree, installed;
  ASSERT_TRUE(QDir(tree.path()).mkpath(u"host"_s));
  const QString plugins = tree.path() + u"/plugins"_s;

  const QStringList shipped = heavyPluginFolders(installed.path(), tree.path(), plugins);
  EXPECT_FALSE(shipped.contains(plugins));
  EXPECT_EQ(shipped.first(), installed.path() + u"/plugins"_s);

  const QStringList fromTree = heavyPluginFolders(tree.path() + u"/host"_s, tree.path(), plugins);
  EXPECT_TRUE(fromTree.contains(plugins));
  EXPECT_NE(fromTree.first(), plugins); // beside the program still comes first

  // a sibling folder whose name starts like the tree's is not inside it
  const QString sibling = tree.path() + u"-other"_s;
  ASSERT_TRUE(QDir().mkpath(sibling));
  EXPECT_FALSE(heavyPluginFolders(sibling, tree.path(), plugins).contains(plugins));
  QDir(sibling).removeRecursively();
}
