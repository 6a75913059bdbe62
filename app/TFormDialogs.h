// What the window asks of the desktop: file dialogs, message boxes, the input box, the colour
// dialog and the shell's "open" verb. The window holds one TFormDialogs; the program gives it
// the real ones, tests give it answers.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

class QWidget;

// A toolkit filter "Caption|*.PDF" (pairs separated by "|", patterns by ";") as a Qt filter
// whose patterns also match the lower-case spelling: "Caption (*.PDF *.pdf)". File systems here
// are case-sensitive, and PDF files are usually named in lower case.
QString QtFileFilter(const QString& toolkitFilter);
// The patterns of the first filter of QtFileFilter (for matching outside a dialog).
QStringList FileFilterPatterns(const QString& toolkitFilter);

// The answer to "Save the changes?" before they would be lost.
enum class TUnsavedChoice { Save, Discard, Cancel };

class TFormDialogs {
 public:
  virtual ~TFormDialogs() = default;
  // The chosen file, or empty when cancelled; the dialog starts in startFolder (the desktop's
  // choice when empty).
  virtual QString OpenFileName(QWidget* owner, const QString& toolkitFilter, const QString& startFolder) = 0;
  // The chosen file with defaultSuffix added when it has none, or empty when cancelled; the
  // dialog starts with suggestedPath (its folder and name) when not empty.
  virtual QString SaveFileName(QWidget* owner, const QString& toolkitFilter, const QString& defaultSuffix,
                               const QString& suggestedPath) = 0;
  // A message with an OK button, captioned with the application title.
  virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
  // The text entered; the default text when cancelled.
  virtual QString InputBox(QWidget* owner, const QString& caption, const QString& prompt,
                           const QString& defaultText) = 0;
  // True with color (0x00BBGGRR) set to the choice; false, color untouched, when cancelled.
  virtual bool ChooseColor(QWidget* owner, int32_t& color) = 0;
  // True with the password typed (shown masked); false when cancelled.
  virtual bool PasswordBox(QWidget* owner, const QString& caption, const QString& prompt, QString& password) = 0;
  // Asks the desktop to open the file with its registered program; false when it refused.
  virtual bool ShellOpen(QWidget* owner, const QString& path) = 0;
  // The document documentName has changes that were not saved: Save, Discard or Cancel.
  virtual TUnsavedChoice AskUnsaved(QWidget* owner, const QString& documentName) = 0;
};

// The desktop's own dialogs (Qt), message boxes and xdg-open through QDesktopServices.
class TQtFormDialogs : public TFormDialogs {
 public:
  QString OpenFileName(QWidget* owner, const QString& toolkitFilter, const QString& startFolder) override;
  QString SaveFileName(QWidget* owner, const QString& toolkitFilter, const QString& defaultSuffix,
                       const QString& suggestedPath) override;
  void ShowMessage(QWidget* owner, const QString& text) override;
  QString InputBox(QWidget* owner, const QString& caption, const QString& prompt,
                   const QString& defaultText) override;
  bool ChooseColor(QWidget* owner, int32_t& color) override;
  bool PasswordBox(QWidget* owner, const QString& caption, const QString& prompt, QString& password) override;
  bool ShellOpen(QWidget* owner, const QString& path) override;
  TUnsavedChoice AskUnsaved(QWidget* owner, const QString& documentName) override;
};
