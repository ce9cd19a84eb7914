/*
 * Stacks an app bar, a descriptive band and an embedded web frame with no gaps between them. The
 * frame and the bar's full-screen button both take their address from url(), so the embedded page
 * and the one opened outside match for a role.
 */
#include "features/admissions/ai_lab_screen.h"

#include "core/session/app_config.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/screen_kit.h"
#include "features/website/site_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::admissions_records {

AiLabScreen::AiLabScreen(QString role, QWidget *parent) : QWidget(parent), role_(std::move(role)) {
  setObjectName(u"aiLabScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  QToolButton *full = kvBarButton(KvIcon::openInNew, u"labFullScreen"_s, u"Open full screen"_s, this);
  QPointer self(this);
  connect(full, &QToolButton::clicked, this, [self] {
    if (self) openExternal(self, self->url());
  });
  col->addWidget(new KvAppBar({.title = u"AI Lab"_s, .actions = {full}}, this));
  auto *band = new QFrame(this);
  band->setObjectName(u"labBand"_s);
  // The id selector keeps the background and bottom border on the band itself; a bare rule would
  // cascade to the labels inside it.
  band->setStyleSheet(u"#labBand{background:#FFFFFF; border-bottom:1px solid #E3E8F2;}"_s);
  auto *row = new QHBoxLayout(band);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  auto *tile = new QLabel(band);
  tile->setFixedSize(32, 32);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(u"background:#EEF4FF; border-radius:8px;"_s);
  tile->setPixmap(kvKeyPixmap(u"lecture-topics"_s, kvColor(Kv::brand), 18, devicePixelRatioF()));
  row->addWidget(tile, 0, Qt::AlignTop);
  row->addWidget(plainLine(u"Virtual STEM practicals: run NCERT experiments, record observations and write the report."_s, band), 1);
  col->addWidget(band);
  // url() can be called here because the initializer list has filled role_ before the body runs.
  auto *frame = new website::SiteFrame({.address = url(), .desktop = false, .interactive = true}, this);
  frame->setObjectName(u"labFrame"_s);
  col->addWidget(frame, 1);
}

// The role goes into the query unencoded, so it must need no escaping; "teacher" gives an address
// ending in /dashboard?role=teacher.
QString AiLabScreen::url() const { return AppConfig::aiLabBase() + u"/dashboard?role="_s + role_; }

} // namespace kavrel::admissions_records
