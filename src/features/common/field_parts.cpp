/*
 * Builds the small controls that form fields share and carries a file pick through to a file or a
 * told problem. The builders create and style a control and hand it back; connecting its signals
 * is left to the caller. pickFileOrTell() folds a throwing picker and a file over the limit into
 * one sentence, so its caller has to deal with a file or nullopt and nothing else.
 */
#include "features/common/field_parts.h"

#include <QLabel>

#include "core/values/json.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

QVBoxLayout *fieldColumn(QWidget *owner, const QString &label) {
  auto *col = new QVBoxLayout(owner);
  col->setContentsMargins(0, 0, 0, 12);
  col->setSpacing(6);
  QLabel *caption = starredCaption(label, owner);
  // a long caption ("Documents (PDF, DOC or JPEG, max 2MB each)") wraps on a phone
  caption->setWordWrap(true);
  col->addWidget(caption);
  return col;
}

QPushButton *outlinedButton(KvIcon icon, const QString &text, QWidget *parent) {
  auto *b = new QPushButton(kvIcon(icon, Kv::brand, 18), text, parent);
  b->setProperty("kvRole", u"outlined"_s);
  return b;
}

QPushButton *textButton(const QString &text, QWidget *parent, std::optional<KvIcon> icon) {
  auto *b = icon ? new QPushButton(kvIcon(*icon, Kv::brand, 18), text, parent) : new QPushButton(text, parent);
  b->setFlat(true);
  b->setStyleSheet(u"QPushButton { color: %1; border: none; background: transparent; font-weight: 600; }"_s.arg(
      kvCss(Kv::brand)));
  return b;
}

QPushButton *removeTextButton(QWidget *parent) {
  auto *b = new QPushButton(u"Remove"_s, parent);
  b->setFlat(true);
  b->setStyleSheet(u"QPushButton { color: %1; border: none; background: transparent; }"_s.arg(kvCss(Kv::danger)));
  return b;
}

QToolButton *iconButton(KvIcon icon, Argb color, const QString &tooltip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setIcon(kvIcon(icon, color, 20));
  b->setIconSize({20, 20});
  b->setAutoRaise(true);
  b->setToolTip(plainToolTip(tooltip));
  // The button has no text, so assistive tools take its name from here.
  b->setAccessibleName(tooltip);
  return b;
}

QCoro::Task<std::optional<PickedFile>> pickFileOrTell(QWidget *context, PickType type, qint64 maxBytes,
                                                      std::function<QString(const PickedFile &)> tooLarge,
                                                      QStringList allowedExtensions) {
  // The widget can be destroyed while the coroutine is suspended. The guard is then null, and the
  // bare `context` must not be used before it has been tested.
  QPointer<QWidget> self(context);
  QString problem;
  std::optional<PickedFile> file;
  try {
    file = co_await pickFile(type, std::move(allowedExtensions), maxBytes);
  } catch (const std::exception &e) {
    problem = QString::fromStdString(e.what());
  }
  if (!self) co_return std::nullopt;
  // A file passed over for its size carries skippedSize; the second test catches one whose bytes
  // are there but too many. A file of exactly maxBytes is accepted.
  if (file && (file->skippedSize || file->bytes.size() > maxBytes)) {
    problem = tooLarge(*file);
    file.reset();
  }
  // With no file and no exception the sentence is still empty, so nothing is shown.
  if (!problem.isEmpty()) showSnack(context, problem);
  co_return file;
}

QString fileOverLimit(const PickedFile &file, qint64 maxBytes) {
  // 13107200 bytes / 1048576 gives 12.5. The limit below is divided in whole numbers, so 5242880
  // reads as 5 and a part of a MB would be dropped.
  const double mb = double(file.skippedSize.value_or(file.bytes.size())) / 1048576.0;
  return u"“"_s + file.name + u"” is "_s + fixedText(mb, 1) + u" MB — the limit is "_s + QString::number(maxBytes / 1048576) +
         u" MB."_s;
}

} // namespace kavrel
