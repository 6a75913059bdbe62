// The pieces every command of the tessoran tool shares: exit codes, the run's context and
// opening the input document. Each command lives in its own Command*.cpp and adds itself to
// the parser with its Add*Command function, listed in main.cpp.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "TTessoran.h"

constexpr int kExitOk = 0;
constexpr int kExitFile = 1;   // a file cannot be opened, read or written
constexpr int kExitUsage = 2;  // wrong arguments

// Options of the whole tool and the result of the command that ran.
struct TCliContext {
  int ExitCode = kExitOk;
};

// Prints "tessoran: message" on stderr; returns kExitFile.
int Fail(const std::string& message);
// Prints "tessoran: cannot write OUT: reason" for a save of lib that failed; returns kExitFile.
int WriteFailed(TTessoran& lib, const std::string& out);
// Loads path into lib (selected afterwards) with the library's Unicode text on, so that every
// text the tool reads or writes is UTF-8; false, with the message printed, when the file
// cannot be opened or read as a PDF document, or when password is not empty and does not open
// the encrypted document (a password of an unencrypted document is ignored). With
// needContent, commands that read the document's content also refuse a document they cannot
// decrypt ("a password is needed", or a method that is not supported) instead of showing its
// encrypted bytes.
bool OpenDocument(TTessoran& lib, const std::string& path, const std::string& password = "", bool needContent = false);
// The message for a password that did not open the document: none given, or a wrong one.
std::string PasswordProblem(const std::string& password);
// Gives password to the selected document: the command line's UTF-8 as the Windows-1252 bytes
// the library takes, then as it is. The SetPassword result of the first try that opens it, or
// the last result.
int TryPassword(TTessoran& lib, const std::string& password);
// Adds the --password option of the commands that open a file.
void AddPasswordOption(CLI::App* cmd, std::string& password);

// How a command that changes a document saves it: a full rewrite, an incremental update, or
// an incremental update only when the document holds a signature (which a rewrite breaks).
enum class TSaveMode { Full, Incremental, Signed };
// Adds --incremental and --full (Signed stays when neither is given).
void AddSaveModeOptions(CLI::App* cmd, TSaveMode& mode);
// Sets lib's save mode for the selected document. Signed chooses the update for a signed
// document and says so on stderr; when such a document cannot take one, it says why and falls
// back to a rewrite. False (FailureText set) when Incremental was asked for and cannot be.
bool ChooseSaveMode(TTessoran& lib, TSaveMode mode);

void AddInfoCommand(CLI::App& app, TCliContext& context);
void AddSaveCommand(CLI::App& app, TCliContext& context);
void AddEncryptCommand(CLI::App& app, TCliContext& context);
void AddDecryptCommand(CLI::App& app, TCliContext& context);
void AddFieldsCommand(CLI::App& app, TCliContext& context);
void AddFlattenCommand(CLI::App& app, TCliContext& context);
void AddFillCommand(CLI::App& app, TCliContext& context);
void AddOutlinesCommand(CLI::App& app, TCliContext& context);
void AddLabelsCommand(CLI::App& app, TCliContext& context);
void AddExportCommand(CLI::App& app, TCliContext& context);
void AddMergeCommand(CLI::App& app, TCliContext& context);
void AddPagesCommand(CLI::App& app, TCliContext& context);
void AddAttachmentsCommand(CLI::App& app, TCliContext& context);
void AddRenderCommand(CLI::App& app, TCliContext& context);
void AddTextCommand(CLI::App& app, TCliContext& context);

// "tessoran fill --batch" (CommandFillBatch.cpp).
struct TBatchOptions {
  std::string File;
  std::string OutputPattern;
  std::string Password;
  std::string Table;
  int Jobs = 0;  // 0: one per core
  bool ViewerAppearances = false;
  bool IgnoreUnknown = false;
};
int RunFillBatch(const TBatchOptions& options);
