// Form data files the tool reads and writes: FDF (through the library), XFDF and JSON. Text is
// UTF-8 on the tool's side.
#pragma once

#include <string>
#include <vector>

#include "TTessoran.h"

enum class TDataFormat { Unknown, FDF, XFDF, JSON };

// From a name "fdf", "xfdf" or "json" (any case).
TDataFormat DataFormatNamed(const std::string& name);
// From a file name's extension, else from the first bytes.
TDataFormat DataFormatOf(const std::string& path, const std::string& bytes);

// The values the bytes carry; false with a reason (the file name not included).
bool ReadFormData(TTessoran& lib, TDataFormat format, const std::string& bytes, std::vector<TTessoran::TFormValue>& values,
                  std::string& reason);
// The values in the format; false with a reason.
bool WriteFormData(TTessoran& lib, TDataFormat format, const std::vector<TTessoran::TFormValue>& values, std::string& out,
                   std::string& reason);

// Reads a whole file; false with a reason.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason);
// Writes bytes so that path holds either its old content or all of bytes: a temporary file
// beside it, renamed over it. False with a reason.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& reason);
