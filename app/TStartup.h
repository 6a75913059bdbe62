// The program's command line: tarvex-form-filler [FILE].
#pragma once

#include <QString>

// The file a desktop's "Open with" or a shell passed: a path (made absolute) or a file URL.
QString StartupFilePath(const QString& argument);
