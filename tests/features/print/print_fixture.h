#pragma once
// A fake printing plug-in, a scripted service and a reader of the PDF files they print.
#include "core/net/api_client.h"
#include "features/print/pdf_print.h"
#include "features/print/print_fetch.h"
#include "features/common/snack.h"
#include "platform/plugins.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QWidget>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace kavrel::test {

// Named apart from the shared fake printer: two test classes of one name break each other.
struct RecordingPrinter : Printing {
  struct Job {
    QByteArray pdf;
    QString name;
  };
  std::vector<Job> jobs;
  std::vector<QString> htmls;
  bool converts = true;
  bool answer = true;
  std::function<void()> fail; // throws from printPdf when set

  QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override {
    if (fail) fail();
    jobs.push_back({pdf, jobName});
    co_return answer;
  }
  QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString html) override {
    htmls.push_back(html);
    if (!converts) co_return std::nullopt;
    co_return QByteArray("%PDF-1.4 html");
  }
  std::vector<QImage> rasterize(const QByteArray &, double) override { return {}; }
};

// One PDF written to a file and read back with Qt PDF.
class PdfFile {
public:
  explicit PdfFile(const QByteArray &bytes) {
    path_ = dir_.filePath(u"doc.pdf"_s);
    QFile f(path_);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();
    error_ = doc_.load(path_);
  }
  bool ok() const { return error_ == QPdfDocument::Error::None; }
  int pages() const { return doc_.pageCount(); }
  QSizeF size(int page) const { return doc_.pagePointSize(page); }
  QString text(int page) { return doc_.getAllText(page).text(); }
  // Qt PDF's text layer breaks lines between the letters of some table cells: compare
  // without white space.
  bool has(int page, const QString &needle) { return flat(text(page)).contains(flat(needle)); }
  // Where `needle` stands on the page, in points from the top left; empty when absent.
  QRectF find(int page, const QString &needle);
  static QString flat(const QString &s) {
    QString out;
    for (QChar c : s)
      if (!c.isSpace()) out += c;
    return out;
  }
  QImage render(int page) { return doc_.render(page, doc_.pagePointSize(page).toSize()); }

private:
  QTemporaryDir dir_;
  QString path_;
  QPdfDocument doc_;
  QPdfDocument::Error error_ = QPdfDocument::Error::Unknown;
};

inline QRectF PdfFile::find(int page, const QString &needle) {
  const QString all = text(page);
  QString squeezed;
  std::vector<int> at;
  for (int i = 0; i < all.size(); ++i)
    if (!all[i].isSpace()) {
      squeezed += all[i];
      at.push_back(i);
    }
  const QString want = flat(needle);
  const qsizetype i = squeezed.indexOf(want);
  if (i < 0 || want.isEmpty()) return {};
  const int start = at[size_t(i)], end = at[size_t(i + want.size() - 1)] + 1;
  return doc_.getSelectionAtIndex(page, start, end - start).boundingRectangle();
}

class PrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    Plugins::resetForTest();
    auto p = std::make_unique<RecordingPrinter>();
    printing = p.get();
    Plugins::set(std::unique_ptr<Printing>(std::move(p)));
    screen.resize(800, 600);
  }
  void TearDown() override {
    setPrintFetchForTest({});
    Plugins::resetForTest();
  }
  void letterhead(const Json &value) {
    fake->reply("GET", u"/api/erp/settings/print_header_footer"_s, 200, Json{{"key", "print_header_footer"}, {"value", value}});
  }
  QString snack() const {
    auto *label = screen.findChild<QLabel *>(QStringLiteral("snackText"));
    return label ? label->text() : QString();
  }
  QByteArray lastPdf() const { return printing->jobs.empty() ? QByteArray() : printing->jobs.back().pdf; }

  RecordingPrinter *printing = nullptr;
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  QWidget screen;
};

// A solid PNG of one colour.
inline QByteArray solidPng(QColor color, QSize size = {30, 20}) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(color);
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return out;
}

// White paper: Qt PDF renders the page background transparent.
inline bool blank(QColor c) { return c.alpha() < 20 || (c.red() > 235 && c.green() > 235 && c.blue() > 235); }

inline bool near(QColor a, QColor b, int tol = 40) {
  return std::abs(a.red() - b.red()) < tol && std::abs(a.green() - b.green()) < tol && std::abs(a.blue() - b.blue()) < tol;
}

} // namespace kavrel::test
