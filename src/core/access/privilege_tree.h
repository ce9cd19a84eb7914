#pragma once
// The fixed catalogue of grantable pages, and the grant ids built from it: a bare tree id grants
// every page of its tree, tree id + "::" + path one page of it.
#include "core/values/json.h"

#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

// None: not restricted. An empty list allows nothing that carries a tree id.
using GrantList = std::optional<QStringList>;

enum class TreeSection { staff, office };

struct TreePage {
  QString treeId;
  QString path;
  QString title;
  std::optional<QString> caption; // office sub-heading; consecutive pages share one
  QString id() const { return treeId + u"::"_s + path; }
};

struct TreeGroup {
  QString id; // "staff:" + tree id, or "office:" + title
  QString title;
  TreeSection section = TreeSection::staff;
  std::vector<TreePage> pages;
  QStringList ids() const;
};

// The whole tree, in display order (30 groups, 166 pages).
const std::vector<TreeGroup> &privilegeTree();

// True when `path` equals `prefix` or continues it after a "/".
bool pathUnder(const QString &path, const QString &prefix);

QStringList treeIdsFor(const QStringList &treeIds);
QStringList allTreeIds();
QStringList teacherGrant();
// The default designation entries: {id, name, type, granted}.
Json seedDesignations();
std::vector<TreeGroup> visibleTree(bool college);
bool pageForInstitution(const QString &path, bool college);
QSet<QString> asTreeTicks(const QStringList &grants);
std::optional<QString> grantPage(const QString &grantId);
bool grantAllows(const GrantList &grants, const std::optional<QString> &treeId);
bool pageGrantAllows(const GrantList &grants, const std::optional<QString> &treeId,
                     const std::optional<QString> &href);

} // namespace kavrel
