#pragma once
// The staff's syllabus and notes: the school's subjects that are matched to the shared bank,
// and for the chosen one the board's chapters with their topics, notes and files. Read-only.
#include "core/content/content_bank.h"
#include "features/common/loading_screen.h"
#include "features/courses/content_bank_kit.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace kavrel {
class LoadingPanel;
class TapFrame;
} // namespace kavrel

namespace kavrel::courses {

// One chapter: its header opens and closes it; the first opening reads its notes and files.
class ChapterTile : public QWidget {
  Q_OBJECT
public:
  ChapterTile(LibraryChapter chapter, QString offering, QWidget *parent = nullptr);
  bool isOpen() const { return open_; }
  void toggle();
  const LibraryChapter &chapter() const { return chapter_; }
  TapFrame *header() const { return header_; }

private:
  QCoro::Task<void> readContent();
  void drawBody();

  LibraryChapter chapter_;
  QString offering_;
  bool open_ = false;
  bool started_ = false, reading_ = false;
  std::optional<LibraryChapterContent> content_;
  std::optional<BankFailure> failure_;
  TapFrame *header_ = nullptr;
  QLabel *arrow_ = nullptr;
  QVariantAnimation *turn_ = nullptr;
  QWidget *body_ = nullptr;
};

// A library file with its Download (Retry after a failure).
class LibraryFileRow : public QWidget {
  Q_OBJECT
public:
  explicit LibraryFileRow(LibraryFile file, QWidget *parent = nullptr);
  QCoro::Task<void> download();
  bool failed() const { return failed_; }

private:
  void drawButton();
  LibraryFile file_;
  bool running_ = false, failed_ = false;
  QWidget *buttonSlot_ = nullptr;
};

// The chapters of one offering, with a search over titles and topics.
class SyllabusChapters : public QWidget {
  Q_OBJECT
public:
  SyllabusChapters(QString offering, bool refreshed, QWidget *parent = nullptr);
  void setSearch(const QString &text);
  const std::optional<LibrarySyllabus> &syllabus() const { return syllabus_; }
  LoadingPanel *panel() const { return panel_; }
  QList<ChapterTile *> shownTiles() const;

private:
  QCoro::Task<Json> fetch();
  void present();

  QString offering_;
  bool refreshed_;
  QString search_;
  std::optional<LibrarySyllabus> syllabus_;
  LoadingPanel *panel_ = nullptr;
  QWidget *top_ = nullptr;
  QLabel *summary_ = nullptr;
  QVBoxLayout *tiles_ = nullptr;
  QHash<QString, ChapterTile *> byId_;
};

class SyllabusNotesBody : public LoadingScreen {
  Q_OBJECT
public:
  explicit SyllabusNotesBody(QWidget *parent = nullptr);
  const std::vector<BrowsableSubject> &subjects() const { return subjects_; }
  const std::optional<QString> &chosen() const { return chosen_; }
  void choose(const QString &offering);
  SyllabusChapters *chapters() const { return chapters_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &) override;
  QString failureText(const QString &message) const override { return message; }

private:
  struct Loaded {
    ContentContext context;
    std::vector<BrowsableSubject> subjects;
  };
  void draw();

  std::optional<Loaded> loaded_;
  ContentContext context_;
  std::vector<BrowsableSubject> subjects_;
  std::optional<QString> chosen_;
  int refreshes_ = 0;
  QVBoxLayout *column_ = nullptr;
  QPointer<SyllabusChapters> chapters_;
};

} // namespace kavrel::courses
