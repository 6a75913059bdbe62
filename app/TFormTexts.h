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
