#pragma once
// The principal's read-only overview of the hostel: its totals, every room with its residents
// and its block's warden, a block filter, and the rows of the old hand-typed register. Changes
// happen on the room board, which its "Rooms & Beds" button opens.
#include "features/transport/ht_common.h"

#include <map>

namespace kavrel::hostel {

class HostelResidentsScreen : public HtPage {
  Q_OBJECT
public:
  explicit HostelResidentsScreen(QWidget *parent = nullptr);
  const QString &blockFilter() const { return filter_; }
  void setBlockFilter(const QString &block);
  // The rooms in view, in the order shown.
  std::vector<Json> shownRooms() const;

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *roomCard(const Json &room) const;
  void openBoard();

  Json rooms_ = Json::object();
  std::map<QString, QString> wardens_;
  std::vector<Json> register_;
  QString filter_;
};

// The block key: the text trimmed and lower-cased.
QString blockKey(const Json &value);

} // namespace kavrel::hostel
