// Every form of the corpus opened in the window and saved unchanged: every field's /V, /AS and
// appearance streams are those of the original, byte for byte, and pypdf reads the same values
// and widget states from both. Then one text field changed: the others still are.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <fstream>

#include "AppTestSupport.h"
#include "TTessoran.h"
#include "CorpusTruth.h"
#include "FieldStates.h"
#include "TFormTexts.h"

namespace fs = std::filesystem;

namespace {

class CorpusRoundTripTest : public apptest::TWindowTest {
 protected:
  CorpusRoundTripTest() : TWindowTest("corpus-round-trip") {}
  // The window's save as name; empty when it did not write one. The file is kept when keep.
  std::string Saved(TForm1& form, const std::string& name, bool keep = false) {
    const fs::path out = Dir / name;
    Dialogs.SaveAnswers = {QString::fromStdString(out.string())};
    form.SaveClick();
    if (!Dialogs.Messages.isEmpty() || !fs::exists(out)) return {};
    std::string bytes = testsupport::ReadFileBytes(out);
    if (!keep) fs::remove(out);
    return bytes;
  }
};

TEST_F(CorpusRoundTripTest, SavingUnchangedKeepsEveryField) {
  REQUIRE_CORPUS();
  int forms = 0, fields = 0;
  // Original, unchanged save and password of each form, for pypdf at the end (one run for all).
  std::ofstream pairs(Dir / "pairs.txt");
  for (const testsupport::TCorpusRow& row : testsupport::CorpusSweep()) {
    if (!row.Has("form")) continue;
    SCOPED_TRACE(row.File);
    const fs::path source = testsupport::CorpusDir() / row.File;
    const std::string password = row.UserPassword();
    Dialogs = apptest::TScriptedDialogs();
    if (!password.empty()) Dialogs.PasswordAnswers = {QString::fromStdString(password)};
    TForm1 form(&Dialogs);
    if (!form.OpenFile(QString::fromStdString(source.string())) || form.Table().Count() == 0) continue;
    const std::vector<testsupport::TFieldState> before =
        testsupport::FieldStates(testsupport::ReadFileBytes(source), password);
    const std::string unchanged = Saved(form, "unchanged-" + row.File, true);
    ASSERT_FALSE(unchanged.empty()) << Dialogs.Messages.join(u'\n').toStdString();
    pairs << source.string() << '\t' << (Dir / ("unchanged-" + row.File)).string() << '\t' << password << '\n';
    const std::vector<testsupport::TFieldState> after = testsupport::FieldStates(unchanged, password);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].Saved, before[i].Saved) << before[i].Title;

    // One text field changed through the editor: no other field changes.
    int changed = -1;
    for (int r = 0; r < form.ListModel()->RowCount() && changed < 0; ++r) {
      const int32_t index = form.ListModel()->FieldIndexAt(r);
      if (form.Table().Record(index).FieldType != kFieldTypeText) continue;
      // A field whose keystroke script or length limit refuses the text is not the one to edit.
      const QString text = QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430 1");
      const int32_t maxLen = form.Library()->GetFormFieldMaxLen(index);
      if (!form.Library()->FormFieldValueRefusal(index, text.toStdString()).empty() || (maxLen > 0 && maxLen < text.size()))
        continue;
      form.FieldList()->selectRow(r);
      form.ValueEditor()->setPlainText(text);
      changed = index - 1;
    }
    if (changed >= 0) {
      const std::string title = before[static_cast<size_t>(changed)].Title;
      const std::vector<testsupport::TFieldState> edited = testsupport::FieldStates(Saved(form, "edited-" + row.File), password);
      ASSERT_EQ(edited.size(), before.size()) << Dialogs.Messages.join(u'\n').toStdString();
      for (size_t i = 0; i < before.size(); ++i) {
        // The field with that title, and the widgets below it, show the new value.
        const std::string& t = before[i].Title;
        if (t == title || t.rfind(title + ".", 0) == 0) continue;
        EXPECT_EQ(edited[i].Saved, before[i].Saved) << t << " changed with " << title;
      }
    }
    ++forms;
    fields += static_cast<int>(before.size());
  }
  pairs.close();
  const std::string differences = testsupport::CommandOutput(
      "/usr/bin/python3 '" TESSORAN_SOURCE_DIR "/tests/app/compare_form_values.py' '" + (Dir / "pairs.txt").string() + "' 2>/dev/null");
  EXPECT_EQ(differences, "") << "pypdf reads the unchanged saves differently";
  std::printf("forms saved unchanged and with one change: %d (%d fields)\n", forms, fields);
  EXPECT_GT(forms, 0);
}

// Signed forms are saved as incremental updates: the signed bytes stay, and the status line
// says so.
TEST_F(CorpusRoundTripTest, SignedFormsSaveIncrementally) {
  REQUIRE_CORPUS();
  int saved = 0;
  for (const char* name : {"qpdf-digitally-signed.pdf", "pdfcpu-signatures-adbe.pkcs7.detached-sample2.pdf"}) {
    SCOPED_TRACE(name);
    const fs::path source = testsupport::CorpusDir() / name;
    if (!fs::exists(source)) continue;
    Dialogs = apptest::TScriptedDialogs();
    TForm1 form(&Dialogs);
    ASSERT_TRUE(form.OpenFile(QString::fromStdString(source.string())));
    const std::string bytes = Saved(form, std::string("signed-") + name);
    ASSERT_FALSE(bytes.empty()) << Dialogs.Messages.join(u'\n').toStdString();
    const std::string original = testsupport::ReadFileBytes(source);
    EXPECT_EQ(bytes.compare(0, original.size(), original), 0);
    EXPECT_EQ(form.StatusLabel()->text(), QString::fromLatin1(kSavedIncrementally));
    ++saved;
  }
  EXPECT_GT(saved, 0);
}

}  // namespace
