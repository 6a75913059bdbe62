/*
 * Implements the desktop side of TFormDialogs with Qt: file dialogs whose filters come from
 * toolkit filter strings, message and input boxes, the colour dialog, and the shell's open verb.
 * QtFileFilter and FileFilterPatterns share PatternsOf, so a dialog and matching outside it see
 * the same patterns. ShellOpen runs the desktop opener as a child process when it is found and
 * falls back to QDesktopServices otherwise.
 */
#include "TFormDialogs.h"

#include <QColor>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "TFormTexts.h"

namespace {

// The desktop's "open" verb, and how long its answer is awaited.
constexpr const char* kDesktopOpener = "xdg-open";
constexpr int kOpenerAnswerMs = 1500;

// Trims each ";"-separated pattern and adds its lower-case spelling right after it, skipping
// duplicates: " *.PDF ; *.pdf" gives "*.PDF", "*.pdf", because the second pattern is already
// there.
QStringList PatternsOf(const QString& patterns) {
  QStringList result;
  for (const QString& p : patterns.split(u';', Qt::SkipEmptyParts)) {
    const QString pattern = p.trimmed();
    if (pattern.isEmpty()) continue;
    if (!result.contains(pattern)) result.append(pattern);
    const QString lower = pattern.toLower();
    if (!result.contains(lower)) result.append(lower);
  }
  return result;
}

}  // namespace

// Takes caption and patterns two by two; a trailing caption without patterns is dropped by the i +
// 1 test: "A|*.PDF|B" gives "A (*.PDF *.pdf)".
QString QtFileFilter(const QString& toolkitFilter) {
  const QStringList parts = toolkitFilter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters.append(parts[i] + QStringLiteral(" (") + PatternsOf(parts[i + 1]).join(u' ') + u')');
  return filters.join(QStringLiteral(";;"));
}

QStringList FileFilterPatterns(const QString& toolkitFilter) {
  const QStringList parts = toolkitFilter.split(u'|');
  // Fewer than two parts means no patterns at all, so an empty list is returned.
  return parts.size() >= 2 ? PatternsOf(parts[1]) : QStringList();
}

QString TQtFormDialogs::OpenFileName(QWidget* owner, const QString& toolkitFilter, const QString& startFolder) {
  return QFileDialog::getOpenFileName(owner, QString(), startFolder, QtFileFilter(toolkitFilter));
}

QString TQtFormDialogs::SaveFileName(QWidget* owner, const QString& toolkitFilter, const QString& defaultSuffix,
                                     const QString& suggestedPath) {
  QFileDialog dialog(owner, QString(), suggestedPath, QtFileFilter(toolkitFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  // An accepted dialog with no selected file is treated like a cancel, so first() never reads an
  // empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void TQtFormDialogs::ShowMessage(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, owner);
  box.exec();
}

QString TQtFormDialogs::InputBox(QWidget* owner, const QString& caption, const QString& prompt,
                                 const QString& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, defaultText, &ok);
  // On cancel the default text comes back, so callers see the same answer as when the user accepts
  // it unchanged.
  return ok ? text : defaultText;
}

bool TQtFormDialogs::ChooseColor(QWidget* owner, int32_t& color) {
  // 0x00BBGGRR <-> QColor
  const QColor initial(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  // On cancel the dialog returns an invalid colour, which leaves the caller's color untouched.
  const QColor chosen = QColorDialog::getColor(initial, owner);
  if (!chosen.isValid()) return false;
  // Red 0x12, green 0x34 and blue 0x56 give 0x563412, and the top byte is always zero.
  color = chosen.blue() << 16 | chosen.green() << 8 | chosen.red();
  return true;
}

bool TQtFormDialogs::PasswordBox(QWidget* owner, const QString& caption, const QString& prompt,
                                 QString& password) {
  bool ok = false;
  const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Password, QString(), &ok);
  // The caller's password is written only on OK.
  if (ok) password = text;
  return ok;
}

bool TQtFormDialogs::ShellOpen(QWidget* owner, const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  const QString opener = QStandardPaths::findExecutable(QString::fromLatin1(kDesktopOpener));
  if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  // Started detached, the opener would count as success even when it finds no program for
  // PDF files. Its answer comes at once when the desktop hands the file on; when it is still
  // running after a while, it runs the viewer itself, which is success too. The process
  // belongs to the application so that closing the window does not end it.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(opener, {file});
  // When the opener does not start in time, the object is deleted at once, since nothing else
  // holds it, and QDesktopServices is tried instead.
  if (!process->waitForStarted(kOpenerAnswerMs)) {
    delete process;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  }
  if (process->waitForFinished(kOpenerAnswerMs)) {
    // A nonzero exit code or a crash counts as a refusal.
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    return opened;
  }
  // While it is still running, the process deletes itself once it ends.
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  return true;
}

TUnsavedChoice TQtFormDialogs::AskUnsaved(QWidget* owner, const QString& documentName) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
                  QString::fromLatin1(kUnsavedQuestion).arg(documentName),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Save);
  // Any other result, such as closing the box, counts as Cancel.
  switch (box.exec()) {
    case QMessageBox::Save: return TUnsavedChoice::Save;
    case QMessageBox::Discard: return TUnsavedChoice::Discard;
    default: return TUnsavedChoice::Cancel;
  }
}
