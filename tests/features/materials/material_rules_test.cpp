/*
 * Tables of inputs and expected results check the free functions behind course materials: refusing
 * an upload, naming a file's type, choosing a preview, writing a size and filtering the list. The
 * tests share no state, so they can run in any order. Expected sentences are compared whole, so a
 * changed word or dash in the rules fails here too.
 */
#include "features/materials/material_rules.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::materials;

TEST(MaterialRules, RefusalsComeInOrderExtensionThenSize) {
  struct Case {
    QString name;
    qint64 bytes;
    // An empty optional means the file is accepted; otherwise it holds the exact refusal shown to
    // the teacher.
    std::optional<QString> sentence;
  };
  // A trailing dot counts as no extension, while a leading dot makes the rest of the name one, so
  // .bashrc is refused by kind. The limit is inclusive: 10 * 1024 * 1024 = 10,485,760 bytes pass,
  // and one byte more is refused even though it still rounds to 10.0 MB.
  const std::vector<Case> cases{
      {u"notes."_s, 10, u"“notes.” has no file extension, so we can't tell what it is."_s},
      {u"README"_s, 10, u"“README” has no file extension, so we can't tell what it is."_s},
      {u".bashrc"_s, 10, u".bashrc files can't be shared with a class. Use a document, image, audio, video or PDF."_s},
      {u"setup.EXE"_s, 10, u".exe files can't be shared with a class. Use a document, image, audio, video or PDF."_s},
      // the extension is checked before the size
      {u"huge.exe"_s, 50'000'000, u".exe files can't be shared with a class. Use a document, image, audio, video or PDF."_s},
      {u"plan.pdf"_s, 10'485'760, std::nullopt},
      {u"plan.pdf"_s, 10'485'761, u"“plan.pdf” is 10.0 MB — the limit is 10 MB."_s},
      {u"Photo.JPG"_s, 2048, std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(rejectMaterial(c.name, c.bytes), c.sentence) << c.name.toStdString();
}

TEST(MaterialRules, EveryAcceptedExtensionHasItsOwnType) {
  // The count is pinned, so adding or removing an accepted extension means changing this number as
  // well.
  EXPECT_EQ(materialExtensions().size(), 32);
  // An extension on the accepted list without a type would fall back to octet-stream, and this
  // loop catches it. Two extensions may still share a type.
  for (const QString &ext : materialExtensions())
    EXPECT_NE(mimeForFile(u"f."_s + ext), u"application/octet-stream") << ext.toStdString();
  EXPECT_EQ(mimeForFile(u"Photo.JPG"_s), u"image/jpeg");
  EXPECT_EQ(mimeForFile(u"noext"_s), u"application/octet-stream");
  EXPECT_EQ(mimeForFile(u"tool.exe"_s), u"application/octet-stream");
}

TEST(MaterialRules, PreviewKinds) {
  struct Case {
    QString type, name;
    PreviewKind kind;
  };
  // A specific type wins over the name, as x-pdf on a .bin file shows. An octet-stream or empty
  // type leaves the decision to the extension. Both are matched whatever their case, and an image
  // type can still have no preview, as heic does.
  const std::vector<Case> cases{
      {u"application/octet-stream"_s, u"scan.PNG"_s, PreviewKind::image},
      {u"image/heic"_s, u"pic.heic"_s, PreviewKind::none},
      {QString(), u"notes.md"_s, PreviewKind::text},
      {u"application/x-pdf"_s, u"anything.bin"_s, PreviewKind::pdf},
      {QString(), u"plan.pdf"_s, PreviewKind::pdf},
      {u"image/svg+xml"_s, u"logo.svg"_s, PreviewKind::image},
      {u"audio/mpeg"_s, u"song.mp3"_s, PreviewKind::none},
      {u"TEXT/CSV"_s, u"t"_s, PreviewKind::text},
  };
  for (const Case &c : cases) EXPECT_EQ(previewKindOf(c.type, c.name), c.kind) << c.name.toStdString();
}

TEST(MaterialRules, SizeTexts) {
  // The unit is chosen before rounding: 1048575 bytes are 1023.999 KB, still under a megabyte, so
  // the text is 1024 KB and not 1.0 MB.
  const std::vector<std::pair<std::optional<double>, QString>> cases{
      {std::nullopt, u"—"_s},   {1023, u"1023 B"_s},          {1024, u"1.0 KB"_s},        {1536, u"1.5 KB"_s},
      {20480, u"20 KB"_s},      {1048575, u"1024 KB"_s},      {1048576, u"1.0 MB"_s},     {5242880, u"5.0 MB"_s},
  };
  for (const auto &[bytes, text] : cases) EXPECT_EQ(materialSize(bytes), text);
}

TEST(MaterialRules, SharingAndTypeFilters) {
  const Json audio{{"file_type", "audio/mpeg"}, {"section_id", "s1"}};
  const Json untyped{{"section_id", nullptr}};
  const Json pdf{{"file_type", "application/pdf"}, {"section_id", ""}};
  // Audio, and a material with no type, land under Documents, so they stay reachable without a
  // filter of their own.
  EXPECT_TRUE(materialMatchesType(audio, u"Documents"_s));
  EXPECT_FALSE(materialMatchesType(audio, u"PDF"_s));
  EXPECT_FALSE(materialMatchesType(audio, u"Images"_s));
  EXPECT_TRUE(materialMatchesType(untyped, u"Documents"_s));
  EXPECT_TRUE(materialMatchesType(pdf, u"PDF"_s));
  EXPECT_TRUE(materialMatchesType(pdf, u"pdf"_s)); // an unknown filter name passes everything
  EXPECT_TRUE(materialMatchesSharing(audio, u"shared"_s));
  EXPECT_FALSE(materialMatchesSharing(audio, u"unshared"_s));
  // A null, an empty and an absent section_id count alike as unshared, and an unknown sharing
  // filter passes them.
  for (const Json &m : {untyped, pdf, Json::object()}) {
    EXPECT_TRUE(materialMatchesSharing(m, u"unshared"_s));
    EXPECT_FALSE(materialMatchesSharing(m, u"shared"_s));
    EXPECT_TRUE(materialMatchesSharing(m, u"anything"_s));
  }
  // The cut is at the last dot, so an inner dot stays part of the title.
  EXPECT_EQ(withoutExtension(u"notes.v2.pdf"_s), u"notes.v2");
  EXPECT_EQ(withoutExtension(u"README"_s), u"README");
}
