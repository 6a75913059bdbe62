// The first Preview of a run writes temp1000.pdf and the next, with no library draw in
// between, temp1031.pdf; a file of that name is replaced.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "AppTestSupport.h"
#include "TTessoran.h"

namespace {

class PreviewNameTest : public apptest::TWindowTest {
 protected:
  PreviewNameTest() : TWindowTest("preview") {}
};

TEST_F(PreviewNameTest, NumbersFollowTheSharedGenerator) {
  TForm1 form(&Dialogs);
  form.SetProgramFolder(QString::fromStdString(Dir.string()));
  ClickOpen(form, Write("form.pdf", apptest::ThreeFields()));
  Write("temp1000.pdf", "an older file");

  form.PreviewClick();
  form.PreviewClick();
  ASSERT_EQ(Dialogs.ShellOpened.size(), 2);
  EXPECT_EQ(QFileInfo(Dialogs.ShellOpened[0]).fileName(), QStringLiteral("temp1000.pdf"));
  EXPECT_EQ(QFileInfo(Dialogs.ShellOpened[1]).fileName(), QStringLiteral("temp1031.pdf"));
  for (const char* name : {"temp1000.pdf", "temp1031.pdf"}) {
    TTessoran shown;
    EXPECT_EQ(shown.LoadFromFile((Dir / name).string()), 1) << name;
    EXPECT_EQ(shown.FormFieldCount(), 3) << name;
  }
}

}  // namespace
