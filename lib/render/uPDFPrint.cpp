// Printing through CUPS.
#include "uPDFPrint.h"

#include <cups/cups.h>

#include <algorithm>

using namespace tessoran;

namespace {

// Bytes sent per write; 150000 bytes go as 65536, 65536 and 18928.
constexpr size_t kWriteChunk = 1 << 16;

// The options of a job, freed with it.
class TOptions {
 public:
  // Frees what cupsAddOption allocated; with no option added it gets 0 and null.
  ~TOptions() { cupsFreeOptions(Count_, Options_); }
  void Add(const char* name, const std::string& value) {
    // cupsAddOption may move the array and returns the new count, so both fields are replaced
    // together.
    Count_ = cupsAddOption(name, value.c_str(), Count_, &Options_);
  }
  int Count() const { return Count_; }
  cups_option_t* Options() const { return Options_; }

 private:
  int Count_ = 0;
  cups_option_t* Options_ = nullptr;
};

}  // namespace

int32_t tessoran::PrintPdf(const std::string& pdf, const TPDFPrintJob& job, std::string& why) {
  std::string printer = job.Printer;
  if (printer.empty()) {
    const char* fallback = cupsGetDefault2(CUPS_HTTP_DEFAULT);
    if (!fallback) {
      why = "there is no default printer";
      return 0;
    }
    printer = fallback;
  }
  const std::string title = job.Title.empty() ? std::string("document") : job.Title;
  TOptions options;
  // A range is sent only when both ends are valid: 3 and 5 give "3-5", while 5 and 3, or a zero
  // first page, print every page.
  if (job.FirstPage > 0 && job.LastPage >= job.FirstPage)
    options.Add("page-ranges", std::to_string(job.FirstPage) + "-" + std::to_string(job.LastPage));
  if (job.Scaling == TPDFPrintScaling::Fit) options.Add("print-scaling", "fit");
  if (job.Scaling == TPDFPrintScaling::ShrinkLarge) options.Add("print-scaling", "auto");
  if (job.Scaling == TPDFPrintScaling::None) options.Add("print-scaling", "none");
  // The filters turn pages to suit the paper unless told not to.
  if (!job.AutoRotate) options.Add("nopdfAutoRotate", "true");
  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), options.Count(), options.Options());
  if (id <= 0) {
    why = cupsLastErrorString();
    return 0;
  }
  // The final 1 marks this as the job's last document.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    why = cupsLastErrorString();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), id, 0);
    return 0;
  }
  for (size_t at = 0; at < pdf.size(); at += kWriteChunk) {
    const size_t length = std::min(kWriteChunk, pdf.size() - at);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data() + at, length) != HTTP_STATUS_CONTINUE) {
      why = cupsLastErrorString();
      // The open request is finished before the job is cancelled.
      cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), id, 0);
      return 0;
    }
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) != IPP_STATUS_OK) {
    why = cupsLastErrorString();
    return 0;
  }
  return id;
}
