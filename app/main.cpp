// tarvex-form-filler [FILE]: the form filler window, opening FILE at start when one is given
// (as a desktop's "Open with" does).
#include <QApplication>
#include <QCommandLineParser>

#include "TForm1.h"
#include "TFormTexts.h"
#include "TStartup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kFormCaption));
  QApplication::setApplicationVersion(QString::fromLatin1(kApplicationVersion));
  // Desktops match the window to its installed entry (name, icon) by this.
  QApplication::setDesktopFileName(QStringLiteral("tarvex-form-filler"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kApplicationTitle) +
                                   QStringLiteral(": lists the form fields of a PDF file."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("PDF file to open at start."),
                               QStringLiteral("[FILE]"));
  parser.process(app);

  TForm1 window;
  window.show();
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) window.OpenFile(StartupFilePath(files.first()));
  return app.exec();
}
