// The files Preview writes: "temp" + a number from 1000 to 1999 + ".pdf". The number is drawn
// from the process-wide generator the library also draws from when it names new resources,
// so the first Preview of every run writes temp1000.pdf and the next, without a library draw
// in between, temp1031.pdf.
#pragma once

#include <QString>

// The next preview number, 1000..1999.
int PreviewNumber();
// Files can be created in folder (the program's own folder when it runs from its build
// folder; an installed program's is not writable).
bool CanWriteIn(const QString& folder);
// folder + "/temp" + number + ".pdf".
QString PreviewFileName(const QString& folder, int number);
