// The window's own texts: caption, titles, dialog filters and messages.
#pragma once

inline constexpr const char* kFormCaption = "Tarvex Form Filler";
// The application's title: message boxes carry it.
inline constexpr const char* kApplicationTitle = "Tarvex Form Filler v2.00";
inline constexpr const char* kApplicationVersion = "2.00";
inline constexpr const char* kPdfFileFilter = "Adobe PDF files|*.PDF";
inline constexpr const char* kNoFieldsMessage = "No form field found!";
// Follows the number of fields.
inline constexpr const char* kFieldsFoundText = " form fields found.";
inline constexpr const char* kStatusBeforeOpen = "Open a PDF file to list its form fields.";
// After a save of a signed document: the changes were appended, the signed bytes kept.
inline constexpr const char* kSavedIncrementally = "Signed document: saved as an incremental update, its signatures stay valid.";
// After a save of a signed document that could not take an update; the reason follows.
inline constexpr const char* kSavedInFull = "Signed document rewritten in full (its signatures no longer verify): ";

// The popup menu of the list.
inline constexpr const char* kMenuEdit = "&Edit";
inline constexpr const char* kMenuAlignment = "&Alignment";
inline constexpr const char* kMenuLeft = "&Left";
inline constexpr const char* kMenuRight = "&Right";
inline constexpr const char* kMenuCenter = "&Center";
inline constexpr const char* kMenuFontSize = "&Font Size";
inline constexpr const char* kMenuColor = "&Color";
inline constexpr const char* kMenuViewerAppearances = "Let the &Viewer Draw Fields";
// Caption of the input boxes of Edit and Font Size; the field's title follows.
inline constexpr const char* kEditCaption = "Edit ";
// Follows the text that was typed.
inline constexpr const char* kNotAFontSize =
    " is not a font size: enter a number such as 12, or 0 for the automatic size.";

inline constexpr const char* kSaveDefaultSuffix = "PDF";
inline constexpr const char* kPasswordCaption = "Password";
// Follows the file's name.
inline constexpr const char* kPasswordPrompt = " is protected by a password. Password:";
inline constexpr const char* kWrongPassword = "The password is wrong.";

inline constexpr const char* kAboutTitle = "About Tarvex Form Filler";
inline constexpr const char* kAboutText =
    "Tarvex Form Filler v2.00\n"
    "Fills in the form fields of PDF documents:\n"
    "open a form, type the values, preview and save.\n"
    "PDF work by the Tessoran library.";

// Follows the file's name.
inline constexpr const char* kCouldNotWrite = "Could not write ";
// The apply step's refusals: the field's title, then the reason.
inline constexpr const char* kCouldNotSet = "Nothing was written: the value of \"%1\" %2.";
inline constexpr const char* kUnshownCharacters = "has characters no installed font can show: %1";
inline constexpr const char* kNotAnOption = "is not one of its options";
inline constexpr const char* kValueRefused = "was refused";
inline constexpr const char* kNoViewer = "No program to show PDF files was found. The preview is in ";

// The title while a document is open: its file name, "*" while edits are not saved, " - ",
// then the caption.
inline constexpr const char* kUnsavedMark = "*";
inline constexpr const char* kTitleSeparator = " - ";
// Asked before unsaved edits would be lost; the document's name follows in %1.
inline constexpr const char* kUnsavedQuestion = "%1 has changes that were not saved. Save them?";
// The name of a document never saved nor opened.
inline constexpr const char* kUntitled = "The form";
// After Save; the path follows.
inline constexpr const char* kSavedTo = "Saved to ";
// Suggested by the save dialog: the opened file's name with this before ".pdf".
inline constexpr const char* kFilledSuffix = "-filled";
// Status notes of the value editor and the sub-name tree; the field's title in %1.
inline constexpr const char* kReadOnlyNote = "\"%1\" is read-only: its value cannot be changed.";
inline constexpr const char* kMaxLengthNote = "\"%1\" takes at most %2 characters.";
// The popup menu's toggle between the rows a person fills in and every entry of the form.
inline constexpr const char* kMenuShowAll = "&Show All Fields";
inline constexpr const char* kRecentTip = "Recent files";
inline constexpr const char* kNoRecentFiles = "(no recent files)";
// Shown in the list for every line end of a value.
inline constexpr const char16_t kLineBreakMark = u'\u23CE';
// Preview could not make its private folder; the reason follows.
inline constexpr const char* kNoPreviewFolder = "No folder for the preview could be made: ";
