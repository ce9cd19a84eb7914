#pragma once
// A parent's papers of one child at a time: the certificates the school issued and the
// documents the family gave the school, in one list with a filter and a search.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel {

struct FamilyEntry {
  QString date;
  QString kind; // "Certificate" or "On file"
  Json row;
  QString sub;
  QString title;
  bool certificate() const { return kind == u"Certificate"; }
};
// filter: 0 all, 1 certificates, 2 on file; newest first, undated last; the search looks in
// the title and `sub` only.
std::vector<FamilyEntry> familyEntries(const std::vector<Json> &certificates, const std::vector<Json> &documents,
                                       int filter, const QString &search);
// The address a document opens at and the name it is saved under; nothing when it has no content.
struct DocumentTarget {
  QString address, fileName;
};
std::optional<DocumentTarget> documentTarget(const Json &file, const Json &documentRow);

class FamilyDocumentsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FamilyDocumentsScreen(QWidget *parent = nullptr);
  portals::ChildScope *scope() const { return scope_; }
  void setFilter(int filter);
  void setSearch(const QString &text);
  std::vector<FamilyEntry> shown() const { return familyEntries(certificates_, documents_, filter_, search_); }
  QCoro::Task<void> onChildChanged();
  QCoro::Task<void> certAction(Json row, QString action);
  QCoro::Task<void> openOnFile(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  struct Read {
    QString child;
    std::vector<Json> certificates, documents;
  };
  void redrawTop();
  void redraw();
  void redrawList();
  QWidget *certificateCard(const FamilyEntry &entry, QWidget *host);
  portals::ChildScope *scope_;
  std::vector<Json> certificates_, documents_;
  std::optional<Read> read_;
  bool readingKids_ = false, kidsFailed_ = false;
  int filter_ = 0;
  QString search_;
  std::optional<std::pair<QString, QString>> running_; // certificate id, action
  std::optional<QString> failedId_;
  QVBoxLayout *top_ = nullptr, *column_ = nullptr, *list_ = nullptr;
};

} // namespace kavrel
