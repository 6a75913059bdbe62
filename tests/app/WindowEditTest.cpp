// The editing commands over small forms: the value editor, the popup menu (Edit, Alignment,
// Font Size, Color), the sub-name tree, and what Save and Preview write; About.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "TAboutBalloon.h"
#include "TColorText.h"
#include "TFieldColumns.h"
#include "TTessoran.h"
#include "uPDFDocument.h"

namespace fs = std::filesystem;
using apptest::TextField;

namespace {

// Rows: Left (two lines, /Q 0), Centre (/Q 1), Right (/Q 2, 10 pt, blue), Sign (a signature
// field: neither text nor sub-names), Choice (radio group A/B, value B).
std::string EditForm() {
  // The first list string names the top-level fields, including the radio parent 14. The second
  // names the page's widgets, so the kids 15 and 16 appear instead of 14. Object 20 is an empty
  // stream used by both kids' appearances.
  return apptest::FormPdf(
      {TextField(10, "Left", "line one\\rline two"), TextField(11, "Centre", "middle", "/F 4 /Q 1 /DA (/Helv 12 Tf 0 g)"),
       TextField(12, "Right", "end", "/F 4 /Q 2 /DA (/Helv 10 Tf 0 0 1 rg)"),
       {13, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sign) /Rect [50 600 250 620] /P 3 0 R /F 4 >>"},
       {14, "<< /FT /Btn /Ff 49152 /T (Choice) /V /B /DA (/Helv 0 Tf 0 g) /Kids [15 0 R 16 0 R] >>"},
       {15, "<< /Type /Annot /Subtype /Widget /Parent 14 0 R /Rect [50 650 62 662] /P 3 0 R /F 4 /AS /Off "
            "/AP << /N << /A 20 0 R >> >> >>"},
       {16, "<< /Type /Annot /Subtype /Widget /Parent 14 0 R /Rect [70 650 82 662] /P 3 0 R /F 4 /AS /B "
            "/AP << /N << /B 20 0 R >> >> >>"},
       {20, "<< /Length 0 >>\nstream\n\nendstream"}},
      "10 0 R 11 0 R 12 0 R 13 0 R 14 0 R", "10 0 R 11 0 R 12 0 R 13 0 R 15 0 R 16 0 R");
}

// These are list rows in the order the form lists its fields. Every test indexes rows by these
// values.
enum TRow { kLeftRow, kCentreRow, kRightRow, kSignRow, kChoiceRow };

class WindowEditTest : public apptest::TWindowTest {
 protected:
  WindowEditTest() : TWindowTest("edit") {}

  // The window is shown so that simulated keys, clicks and isVisible checks work. The program
  // folder is set to the scratch folder so Preview writes there. If the form did not list all five
  // rows, every row index in the tests would be wrong.
  void SetUp() override {
    Form.show();
    Form.SetProgramFolder(QString::fromStdString(Dir.string()));
    ClickOpen(Form, Write("form.pdf", EditForm()));
    ASSERT_EQ(Form.ListModel()->RowCount(), 5);
  }

  // The action is looked up by its caption, ampersand included, and fired as a user would fire it.
  // An unknown caption fails the test instead of crashing on a null action.
  void Trigger(const char* caption) {
    QAction* action = apptest::MenuAction(Form.PopupMenu(), caption);
    ASSERT_NE(action, nullptr) << caption;
    action->trigger();
  }

  // Types text into the value editor over whatever it holds.
  void Type(const QString& text) {
    QPlainTextEdit* editor = Form.ValueEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus();
    // The text is selected first so that the typed text replaces the current value instead of
    // being inserted at the cursor.
    editor->selectAll();
    QTest::keyClicks(editor, text);
  }

  // Saves through the Save button to name; the saved document, loaded.
  std::unique_ptr<TTessoran> SaveAndLoad(const std::string& name) {
    // The scripted save dialog answers with this path. With no answer scripted the dialog acts as
    // cancelled, which CancelledSaveWritesNothing relies on.
    Dialogs.SaveAnswers.push_back(PathOf(name));
    QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
    auto saved = std::make_unique<TTessoran>();
    EXPECT_EQ(saved->LoadFromFile((Dir / name).string()), 1) << name;
    return saved;
  }

  QString Cell(int row, int column) const { return Form.ListModel()->Cell(row, column); }
  // Rows reach records through FieldIndexAt, because folded rows mean row numbers and record
  // indexes differ. The calculate test, for example, finds row 2 in record 3.
  const TFieldRecord& Record(int row) const { return Form.Table().Record(Form.ListModel()->FieldIndexAt(row)); }

  // Dialogs belongs to the base class, which is constructed first, so the window receives a
  // pointer to a live dialog script.
  TForm1 Form{&Dialogs};
};

// Save applies the table first, so typed values arrive without a Preview.
TEST_F(WindowEditTest, TypedValueArrivesInTheSavedFile) {
  // Typing alone updates both the cell and the record; no apply command is needed.
  ClickRow(Form, kCentreRow);
  Type(QStringLiteral("typed here"));
  EXPECT_EQ(Cell(kCentreRow, kColumnValue), QStringLiteral("typed here"));
  EXPECT_EQ(Record(kCentreRow).Value, QStringLiteral("typed here"));

  const auto saved = SaveAndLoad("typed.pdf");
  // The save dialog receives the toolkit-style filter and the default suffix PDF. An empty
  // ShellOpened shows that Save, unlike Preview, opens no viewer.
  EXPECT_EQ(Dialogs.SaveFilters, QStringList{QStringLiteral("Adobe PDF files|*.PDF")});
  EXPECT_EQ(Dialogs.SaveSuffixes, QStringList{QStringLiteral("PDF")});
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
  EXPECT_TRUE(Dialogs.ShellOpened.isEmpty());
  EXPECT_EQ(saved->GetFormFieldValueByTitle("Centre"), "typed here");
  // Fields that were not touched keep their values exactly, including the CR between Left's two
  // lines.
  EXPECT_EQ(saved->GetFormFieldValueByTitle("Left"), "line one\rline two");
  EXPECT_EQ(saved->GetFormFieldValueByTitle("Right"), "end");
  EXPECT_EQ(saved->GetFormFieldValueByTitle("Choice"), "B");
}

TEST_F(WindowEditTest, CenterThenPreviewCentresTheField) {
  ClickRow(Form, kLeftRow);
  Trigger("&Center");
  EXPECT_EQ(Cell(kLeftRow, kColumnAlignment), QStringLiteral("Center"));
  EXPECT_EQ(Record(kLeftRow).Alignment, 1);
  // Preview writes temp1 plus three digits .pdf into the program folder and hands it to the shell.
  // The file is then reloaded, and its raw bytes are searched for /Q 1.
  QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("PreviewButton")), Qt::LeftButton);

  const QString preview = Form.LastPreviewFile();
  ASSERT_FALSE(preview.isEmpty());
  EXPECT_EQ(QFileInfo(preview).absolutePath(), QString::fromStdString(Dir.string()));
  EXPECT_TRUE(QFileInfo(preview).fileName().contains(QRegularExpression(QStringLiteral("^temp1\\d\\d\\d\\.pdf$"))))
      << preview.toStdString();
  EXPECT_EQ(Dialogs.ShellOpened, QStringList{preview});
  TTessoran shown;
  ASSERT_EQ(shown.LoadFromFile(preview.toStdString()), 1);
  // The library numbers fields from 1 here: 1 is Left and 3 is Right.
  EXPECT_EQ(shown.GetFormFieldAlignment(1), 1);
  EXPECT_NE(testsupport::ReadFileBytes(preview.toStdString()).find("/Q 1"), std::string::npos);
}

// Edit shows the title and the Value cell; a cancelled box changes nothing, also for a value
// of two lines that the editor shows with its own line ends.
TEST_F(WindowEditTest, EditAndCancelledEdit) {
  // For both rows a nullopt answer acts as Cancel. The box must still have been offered with "Edit
  // <title>" as caption, the title as prompt and the current value, Left's CR included, as
  // default.
  for (const int row : {kLeftRow, kCentreRow}) {
    const QString before = Record(row).Value;
    ClickRow(Form, row);
    Dialogs.InputAnswers = {std::nullopt};
    Trigger("&Edit");
    EXPECT_EQ(Dialogs.InputCaptions.last(), QStringLiteral("Edit ") + Record(row).Title);
    EXPECT_EQ(Dialogs.InputPrompts.last(), Record(row).Title);
    EXPECT_EQ(Dialogs.InputDefaults.last(), before);
    EXPECT_EQ(Record(row).Value, before);
    EXPECT_EQ(Cell(row, kColumnValue), before);
  }
  // After the loop the Centre row is still selected, so this Edit changes Centre. The accepted
  // text also reaches the value editor.
  Dialogs.InputAnswers = {QStringLiteral("edited")};
  Trigger("&Edit");
  EXPECT_EQ(Record(kCentreRow).Value, QStringLiteral("edited"));
  EXPECT_EQ(Cell(kCentreRow, kColumnValue), QStringLiteral("edited"));
  EXPECT_EQ(Form.ValueEditor()->toPlainText(), QStringLiteral("edited"));
  const auto saved = SaveAndLoad("edited.pdf");
  EXPECT_EQ(saved->GetFormFieldValueByTitle("Centre"), "edited");
  EXPECT_EQ(saved->GetFormFieldValueByTitle("Left"), "line one\rline two");
}

// Typed lines keep the line end the field's value used.
TEST_F(WindowEditTest, TypedLinesKeepTheFieldsLineEnd) {
  ClickRow(Form, kLeftRow);
  QPlainTextEdit* editor = Form.ValueEditor();
  // Return adds an LF in the editor. EditorTextToValue replaces it with the CR the value already
  // used.
  editor->moveCursor(QTextCursor::End);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("three"));
  EXPECT_EQ(Record(kLeftRow).Value, QStringLiteral("line one\rline two\rthree"));
}

TEST_F(WindowEditTest, ShowVisibleItemRestoresTheDocumentsValue) {
  ClickRow(Form, kCentreRow);
  Type(QStringLiteral("not applied"));
  // Show visible item rebuilds the records from the document. An edit that exists only in the
  // table is therefore lost and the original "middle" returns.
  Form.ShowVisibleItemClick();
  EXPECT_EQ(Cell(kCentreRow, kColumnValue), QStringLiteral("middle"));
  EXPECT_EQ(Record(kCentreRow).Value, QStringLiteral("middle"));
}

TEST_F(WindowEditTest, PopupChecksTheRecordsAlignment) {
  QAction* left = apptest::MenuAction(Form.PopupMenu(), "&Left");
  QAction* center = apptest::MenuAction(Form.PopupMenu(), "&Center");
  QAction* right = apptest::MenuAction(Form.PopupMenu(), "&Right");
  ASSERT_TRUE(left && center && right);
  const struct {
    int Row;
    bool Left, Center, Right;
  } cases[] = {{kLeftRow, true, false, false}, {kCentreRow, false, true, false}, {kRightRow, false, false, true}};
  for (const auto& c : cases) {
    ClickRow(Form, c.Row);
    // The alignment checks are set when the menu is about to show, so the signal is emitted by
    // hand instead of opening the menu.
    emit Form.PopupMenu()->aboutToShow();
    EXPECT_EQ(left->isChecked(), c.Left) << c.Row;
    EXPECT_EQ(center->isChecked(), c.Center) << c.Row;
    EXPECT_EQ(right->isChecked(), c.Right) << c.Row;
  }
  // The captions and their order.
  QStringList captions;
  for (QAction* action : Form.PopupMenu()->actions()) captions.append(action->text());
  // The empty caption is the separator. The Alignment sub-menu lists Left, Right, Center, which
  // differs from the alignment numbers 0, 1, 2.
  EXPECT_EQ(captions, (QStringList{"&Edit", "&Alignment", "&Font Size", "&Color", "", "Let the &Viewer Draw Fields",
                                   "&Show All Fields"}));
  QStringList alignments;
  for (QAction* action : apptest::MenuAction(Form.PopupMenu(), "&Alignment")->menu()->actions())
    alignments.append(action->text());
  EXPECT_EQ(alignments, (QStringList{"&Left", "&Right", "&Center"}));
}

// Font Size takes numbers only; an accepted size reaches the record and the saved file.
TEST_F(WindowEditTest, FontSizeAcceptsNumbersOnly) {
  // Right starts at 10 pt from its /DA. The cases run in order on the same row: Cancel keeps 10,
  // 14.5 is taken, each refused answer leaves 14.5 and shows one message, and " 8 " is trimmed to
  // 8, which the saved file must hold.
  ClickRow(Form, kRightRow);
  const struct {
    std::optional<QString> Answer;
    const char* Cell;  // after the answer
    bool Refused;
  } cases[] = {
      {std::nullopt, "10", false}, {QStringLiteral("14.5"), "14.5", false}, {QStringLiteral("abc"), "14.5", true},
      {QStringLiteral("-2"), "14.5", true}, {QStringLiteral(""), "14.5", true}, {QStringLiteral(" 8 "), "8", false},
  };
  for (const auto& c : cases) {
    const QString label = c.Answer.value_or(QStringLiteral("(cancel)"));
    // Messages are cleared for each case so that the count reflects only this answer.
    Dialogs.Messages.clear();
    Dialogs.InputAnswers = {c.Answer};
    Trigger("&Font Size");
    EXPECT_EQ(Dialogs.InputCaptions.last(), QStringLiteral("Edit Right")) << label.toStdString();
    EXPECT_EQ(Cell(kRightRow, kColumnFontSize), QString::fromLatin1(c.Cell)) << label.toStdString();
    EXPECT_EQ(Record(kRightRow).TextSize, Cell(kRightRow, kColumnFontSize).toDouble()) << label.toStdString();
    EXPECT_EQ(Dialogs.Messages.size(), c.Refused ? 1 : 0) << label.toStdString();
    if (c.Refused) {
      EXPECT_TRUE(Dialogs.Messages[0].contains(QStringLiteral("is not a font size")));
    }
  }
  const auto saved = SaveAndLoad("size.pdf");
  EXPECT_EQ(saved->GetFormFieldTextSize(3), 8.0);
}

TEST_F(WindowEditTest, ColorDialogStartsFromTheCell) {
  ClickRow(Form, kRightRow);
  // A nullopt answer cancels the colour dialog. The preset is the cell's current colour, taken
  // from Right's "0 0 1 rg", which is blue and 0xFF0000 in toolkit byte order.
  Dialogs.ColorAnswers = {std::nullopt};
  Trigger("&Color");
  ASSERT_EQ(Dialogs.ColorPresets.size(), 1u);
  EXPECT_EQ(Dialogs.ColorPresets[0], 0xFF0000);  // clBlue
  EXPECT_EQ(Cell(kRightRow, kColumnColor), QStringLiteral("clBlue"));

  // 0x8000FF means red 0xFF, green 0 and blue 0x80. That matches no named colour, so the cell
  // shows the $ hex form.
  Dialogs.ColorAnswers = {0x8000FF};
  Trigger("&Color");
  EXPECT_EQ(Cell(kRightRow, kColumnColor), QStringLiteral("$008000FF"));
  EXPECT_EQ(Record(kRightRow).Color, 0x8000FF);
  const auto saved = SaveAndLoad("colour.pdf");
  // Written with the /DA's few decimals, read back as the same toolkit colour.
  EXPECT_EQ(ColorFromComponents(saved->GetFormFieldColor(3, 1), saved->GetFormFieldColor(3, 2),
                                saved->GetFormFieldColor(3, 3)),
            0x8000FF);
}

// A sub-name clicked in the tree becomes the value of the tree's field; the root (the title)
// and a row the tree does not belong to take nothing.
TEST_F(WindowEditTest, TreeClickChoosesASubName) {
  // Each click goes to the viewport at the centre of the item's rectangle, so the tree's own mouse
  // handling runs as it would for a real click.
  QTreeWidget* tree = Form.SubNameTree();
  const auto clickNode = [&](QTreeWidgetItem* node) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(node).center());
  };
  ClickRow(Form, kChoiceRow);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);

  // Clicking the root, which holds the title, must leave the value B.
  clickNode(root);
  EXPECT_EQ(Record(kChoiceRow).Value, QStringLiteral("B"));
  clickNode(root->child(0));
  EXPECT_EQ(Cell(kChoiceRow, kColumnValue), QStringLiteral("A"));
  EXPECT_EQ(Record(kChoiceRow).Value, QStringLiteral("A"));

  // Selecting Sign leaves Choice's nodes in the tree. A click on them then changes neither Sign's
  // cell nor Choice's record.
  ClickRow(Form, kSignRow);  // the tree still shows Choice
  clickNode(root->child(1));
  EXPECT_EQ(Cell(kSignRow, kColumnValue), QString());
  EXPECT_EQ(Record(kChoiceRow).Value, QStringLiteral("A"));

  const auto saved = SaveAndLoad("choice.pdf");
  EXPECT_EQ(saved->GetFormFieldValueByTitle("Choice"), "A");
}

TEST_F(WindowEditTest, CancelledSaveWritesNothing) {
  // No save answer is scripted, so the dialog returns cancelled. The folder must still hold only
  // form.pdf from SetUp.
  QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
  EXPECT_EQ(Dialogs.SaveFilters.size(), 1);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);  // form.pdf
}

TEST_F(WindowEditTest, FailedSaveIsReported) {
  // The missing folder makes the write fail. The message joins "Could not write", the path and the
  // system's error text.
  const QString target = PathOf("no-such-folder/out.pdf");
  Dialogs.SaveAnswers = {target};
  Form.SaveClick();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0], QStringLiteral("Could not write ") + target + QStringLiteral(": No such file or directory."));
}

// A document that refuses changes (encrypted with a method the library lacks) is neither
// changed nor written, and the user reads the library's reason.
TEST_F(WindowEditTest, DocumentRefusingChangesIsNotWritten) {
  // The document is loaded straight into the form's library, without Open. Its /Encrypt /Filter is
  // one the library does not handle, so Save and Preview must each show ChangeRefusalText once and
  // write nothing.
  ASSERT_EQ(Form.Library()->LoadFromString(
                fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>"},
                                  {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                  {3, "<< /Filter /SomeoneElsesHandler /V 9 >>"}},
                                 "/Root 1 0 R /Encrypt 3 0 R /ID [<01> <01>]")
                    .Bytes),
            1);
  const std::string reason = Form.Library()->ChangeRefusalText();
  ASSERT_FALSE(reason.empty());
  Dialogs.SaveAnswers = {PathOf("refused.pdf")};
  Form.SaveClick();
  Form.PreviewClick();
  EXPECT_EQ(Dialogs.Messages, (QStringList{QString::fromStdString(reason), QString::fromStdString(reason)}));
  EXPECT_FALSE(fs::exists(Dir / "refused.pdf"));
  EXPECT_TRUE(Dialogs.ShellOpened.isEmpty());
}

// An installed program cannot write beside itself: the preview goes to the library's folder.
// An installed program: the preview goes into a folder of this run that only the user may
// enter, not into the shared temporary folder where another user's file could block it.
TEST_F(WindowEditTest, PreviewWithoutAWritableProgramFolder) {
  // A folder that does not exist makes the program folder unwritable, which forces Preview to use
  // PrivatePreviewFolder.
  Form.SetProgramFolder(PathOf("not-there"));
  Form.PreviewClick();
  const QString preview = Form.LastPreviewFile();
  ASSERT_FALSE(preview.isEmpty());
  const QString folder = Form.PrivatePreviewFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_EQ(QFileInfo(preview).absolutePath(), folder);
  EXPECT_TRUE(QFileInfo(preview).fileName().contains(QRegularExpression(QStringLiteral("^temp1\\d{3}\\.pdf$"))));
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir::tempPath());
  // No group or other permission bit may be set on the private folder.
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFileDevice::Permissions());
  EXPECT_TRUE(QFileInfo::exists(preview));
}

// The balloon's top edge sits at the height of the Open button's centre in global coordinates. A
// click on the balloon hides it.
TEST_F(WindowEditTest, AboutBalloonAtTheOpenButton) {
  QPushButton* open = Form.findChild<QPushButton*>(QStringLiteral("OpenButton"));
  QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("AboutButton")), Qt::LeftButton);
  TAboutBalloon* balloon = Form.AboutBalloon();
  ASSERT_TRUE(balloon->isVisible());
  EXPECT_EQ(balloon->Title(), QStringLiteral("About Tarvex Form Filler"));
  EXPECT_TRUE(balloon->Text().startsWith(QStringLiteral("Tarvex Form Filler v2.00")));
  EXPECT_EQ(balloon->y(), open->mapToGlobal(open->rect().center()).y());
  QTest::mouseClick(balloon, Qt::LeftButton);
  EXPECT_FALSE(balloon->isVisible());
}

// Before any open the form has no library. Save and Preview are disabled, and when called directly
// they open no dialog and start nothing.
TEST(WindowCommandsTest, SaveAndPreviewWaitForTheFirstOpen) {
  apptest::TScriptedDialogs dialogs;
  TForm1 form(&dialogs);
  for (const char* name : {"SaveButton", "PreviewButton"})
    EXPECT_FALSE(form.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled()) << name;
  form.SaveClick();
  form.PreviewClick();
  EXPECT_TRUE(dialogs.SaveFilters.isEmpty());
  EXPECT_TRUE(dialogs.ShellOpened.isEmpty());
  EXPECT_EQ(form.Library(), nullptr);
  // Commands on no row do nothing.
  form.EditClick();
  form.FontSizeClick();
  form.ColorClick();
  form.AlignmentClick(2);
  EXPECT_TRUE(dialogs.InputCaptions.isEmpty());
  EXPECT_TRUE(dialogs.ColorPresets.empty());
}

// The window draws what the user changed, as the command-line tool does: the saved file has
// fresh appearances for the edited fields and does not ask viewers to draw (/NeedAppearances
// stays unset or false). The value editor stops at the field's maximum length.
class WindowDrawTest : public apptest::TWindowTest {
 protected:
  WindowDrawTest() : TWindowTest("draw") {}

  // The saved form: Zip (/MaxLen 5), Other (not edited, an appearance of its own), a list.
  void OpenForm() {
    Form.show();
    Form.SetProgramFolder(QString::fromStdString(Dir.string()));
    // Zip is empty with /MaxLen 5. Other carries its own appearance, stream 20 holding "mine",
    // which the save must keep untouched.
    ClickOpen(Form, Write("form.pdf", apptest::FormPdf({TextField(10, "Zip", "", "/F 4 /MaxLen 5 /DA (/Helv 12 Tf 0 g)"),
                                                        TextField(11, "Other", "kept", "/F 4 /DA (/Helv 12 Tf 0 g) /AP << /N 20 0 R >>"),
                                                        {20, "<< /Length 4 /BBox [0 0 200 20] >>\nstream\nmine\nendstream"}},
                                                       "10 0 R 11 0 R", "10 0 R 11 0 R")));
    ASSERT_EQ(Form.ListModel()->RowCount(), 2);
  }

  // Field num's /AP /N content in the saved file name; "-" without one.
  std::string SavedAppearance(TPDFDocument& doc, int32_t num) {
    // The lookup walks field, then /AP, then /N. A missing dictionary or a non-stream /N at any
    // step yields "-".
    TPDFDictionary* field = doc.LookupIndirect(num, 0)->AsDictionary();
    TPDFDictionary* ap = field ? field->GetDictionary("AP") : nullptr;
    TPDFObject* n = ap ? ap->GetValue("N", true) : nullptr;
    return n && n->AsStream() ? n->AsStream()->DecodedData() : "-";
  }

  void Save(const std::string& name) {
    Dialogs.SaveAnswers.push_back(PathOf(name));
    QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
  }

  TForm1 Form{&Dialogs};
};

TEST_F(WindowDrawTest, EditedFieldsAreDrawnInTheSavedFile) {
  OpenForm();
  ClickRow(Form, 0);
  QPlainTextEdit* editor = Form.ValueEditor();
  ASSERT_TRUE(editor->isVisible());
  editor->setFocus();
  // Seven digits are typed into a field limited to five, so the editor keeps "12345". Record 1,
  // the Zip field, gets the same text.
  QTest::keyClicks(editor, QStringLiteral("1234567"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("12345"));
  EXPECT_EQ(Form.Table().Record(1).Value, QStringLiteral("12345"));
  Save("drawn.pdf");

  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(testsupport::ReadFileBytes((Dir / "drawn.pdf").string())));
  // Object 5 is read as the form dictionary. An absent /NeedAppearances and a false one are both
  // accepted.
  const TPDFObject* need = doc.LookupIndirect(5, 0)->AsDictionary()->GetValue("NeedAppearances");
  EXPECT_TRUE(!need || need->ToText() != "true") << need->ToText();
  // The fresh appearance stream must draw the typed value with the Tj text operator.
  EXPECT_NE(SavedAppearance(doc, 10).find("(12345)Tj"), std::string::npos) << SavedAppearance(doc, 10);
  EXPECT_EQ(SavedAppearance(doc, 11), "mine");
}

TEST_F(WindowDrawTest, ViewerAppearancesOnRequest) {
  OpenForm();
  QAction* viewer = apptest::MenuAction(Form.PopupMenu(), "Let the &Viewer Draw Fields");
  ASSERT_NE(viewer, nullptr);
  // With this action checked, Save sets /NeedAppearances true and writes no appearance for the
  // edited field. Other's own stream is still kept.
  viewer->setChecked(true);
  ClickRow(Form, 0);
  Form.ValueEditor()->setFocus();
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("98765"));
  Save("viewer.pdf");

  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(testsupport::ReadFileBytes((Dir / "viewer.pdf").string())));
  EXPECT_EQ(doc.LookupIndirect(5, 0)->AsDictionary()->GetValue("NeedAppearances")->ToText(), "true");
  EXPECT_EQ(SavedAppearance(doc, 10), "-");
  EXPECT_EQ(SavedAppearance(doc, 11), "mine");
}

// Save computes the form's standard calculations, as the tool's fill does: the total follows
// the typed value, in the saved file and in the table.
class WindowCalculateTest : public apptest::TWindowTest {
 protected:
  WindowCalculateTest() : TWindowTest("calculate") {}
  TForm1 Form{&Dialogs};
};

TEST_F(WindowCalculateTest, SaveComputesTheTotal) {
  // Field 12's /AA /C runs AFSimple_Calculate with SUM over a and b, and /CO lists 12 as the field
  // to compute. The backslashes escape characters inside the PDF literal string.
  const std::vector<fixture::TObject> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R 11 0 R 12 0 R] >>"},
      {4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
      {5, "<< /Fields [10 0 R 11 0 R 12 0 R] /CO [12 0 R] /DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >>"},
      TextField(10, "a", "1"),
      TextField(11, "b", "2"),
      TextField(12, "total", "3",
                "/F 4 /DA (/Helv 12 Tf 0 g) /AA << /C << /S /JavaScript "
                "/JS (AFSimple_Calculate\\(\"SUM\", new Array \\(\"a\", \"b\"\\)\\);) >> >>"),
  };
  Form.show();
  Form.SetProgramFolder(QString::fromStdString(Dir.string()));
  ClickOpen(Form, Write("form.pdf", fixture::Classic(objects).Bytes));
  ASSERT_EQ(Form.ListModel()->RowCount(), 3);
  ClickRow(Form, 0);
  Form.ValueEditor()->setFocus();
  Form.ValueEditor()->selectAll();
  // Replacing a's value 1 with 40.5 makes the sum 40.5 + 2 = 42.5.
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("40.5"));
  Dialogs.SaveAnswers.push_back(PathOf("total.pdf"));
  Form.SaveClick();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
  TTessoran saved;
  ASSERT_EQ(saved.LoadFromFile((Dir / "total.pdf").string()), 1);
  EXPECT_EQ(saved.GetFormFieldValueByTitle("a"), "40.5");
  EXPECT_EQ(saved.GetFormFieldValueByTitle("total"), "42.5");
  // The computed total also comes back to the table. Row 2 shows it, and it is held in record 3,
  // because records count from 1 while rows count from 0.
  EXPECT_EQ(Form.ListModel()->Cell(2, kColumnValue), QStringLiteral("42.5"));
  EXPECT_EQ(Form.Table().Record(3).Value, QStringLiteral("42.5"));
}

}  // namespace
