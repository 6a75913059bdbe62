// Printing through the CUPS scheduler: a PDF file's bytes become one job of a printer, which
// the scheduler's filters turn into what the printer takes.
#pragma once

#include <cstdint>
#include <string>

// How the pages are placed on the paper.
enum class TPDFPrintScaling { None, Fit, ShrinkLarge };

struct TPDFPrintJob {
  std::string Printer;    // a queue name; empty: the scheduler's default printer
  std::string Title;      // the job's name; empty: "document"
  int32_t FirstPage = 0;  // 1-based; 0 (both): every page
  int32_t LastPage = 0;
  TPDFPrintScaling Scaling = TPDFPrintScaling::None;
  bool AutoRotate = false;  // turn and centre each page to suit the paper
};

namespace tessoran {

// Sends pdf to the printer as one job; the job's number, or 0 with why set (no such printer,
// no default printer, no scheduler, printing not built in).
int32_t PrintPdf(const std::string& pdf, const TPDFPrintJob& job, std::string& why);

}  // namespace tessoran
