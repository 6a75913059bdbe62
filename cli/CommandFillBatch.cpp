// tessoran fill FILE --batch TABLE.csv -o 'DIR/{column}.pdf' [-j N]: one filled copy of FILE
// per row of TABLE. The header row names field titles; a column named in braces in the output
// pattern names each row's file (it need not be a field). An empty cell leaves its field as the
// form has it. Rows are filled N at a time (one per core by default), each written whole or
// not at all; a row that fails is reported with its reason and the others are still written.
// On a terminal a progress bar runs; a summary ends the run. Exit status 1 when a row failed.
//
// The form's bytes are read once. The library's documents parse lazily and keep caches, so
// they cannot be shared between threads: each worker loads its own copy from those bytes per
// row, which reads only the cross-reference data and the objects the filled fields touch.
//
// Each file reaches the disk before its name does (fsync of the file, rename, fsync of the
// folder). Those waits cost no processor time but far more than filling a row, so writer
// threads of their own do them, many at once (the file system commits them together), while
// the workers fill the next rows; a short queue between them keeps the memory flat.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "CliCommand.h"
#include "CsvReader.h"
#include "FillCore.h"
#include "FormData.h"

namespace {

struct TPatternPart {
  std::string Text;  // literal text, when Column < 0
  int Column = -1;
};

struct TRowFailure {
  int64_t Row = 0;
  int64_t Line = 0;
  std::string Reason;
};

// A filled copy waiting for a writer.
struct TWriteJob {
  int64_t Row = 0;
  int64_t Line = 0;
  std::string Name;
  std::string Bytes;
};

// Progress bar width in characters.
constexpr int kBarWidth = 40;
// Writer threads per worker: enough waits on the disk at once that the workers rarely wait.
constexpr int kWritersPerWorker = 4;
constexpr int kMinWriters = 8;
// Failed rows listed one by one; the rest are counted.
constexpr size_t kFailuresListed = 100;

// Column names in braces; "" with the parts, or the problem.
std::string ParsePattern(const std::string& pattern, const std::vector<std::string>& header, std::vector<TPatternPart>& parts) {
  size_t p = 0;
  while (p < pattern.size()) {
    const size_t open = pattern.find('{', p);
    if (open == std::string::npos) {
      parts.push_back({pattern.substr(p), -1});
      break;
    }
    if (open > p) parts.push_back({pattern.substr(p, open - p), -1});
    const size_t close = pattern.find('}', open);
    if (close == std::string::npos) return "the output pattern has a \"{\" without \"}\"";
    const std::string name = pattern.substr(open + 1, close - open - 1);
    const auto it = std::find(header.begin(), header.end(), name);
    if (it == header.end()) return "the output pattern names {" + name + "}, which is no column of the table";
    parts.push_back({"", static_cast<int>(it - header.begin())});
    p = close + 1;
  }
  for (const TPatternPart& part : parts)
    if (part.Column >= 0) return {};
  return "the output pattern must name a column in braces, such as 'out/{" + (header.empty() ? "name" : header.front()) +
         "}.pdf', so that each row gets its own file";
}

class TBatch {
 public:
  TBatch(const TBatchOptions& options, std::string form, std::vector<std::string> header,
         std::vector<std::vector<int32_t>> columnFields, std::vector<TPatternPart> pattern, TCsvReader& table)
      : Options_(options),
        Form_(std::move(form)),
        Header_(std::move(header)),
        ColumnFields_(std::move(columnFields)),
        Pattern_(std::move(pattern)),
        Reader_(table) {}

  void Run(int jobs, int64_t total) {
    Total_ = total;
    const int writerCount = std::max(kMinWriters, jobs * kWritersPerWorker);
    QueueDepth_ = static_cast<size_t>(writerCount);
    std::vector<std::thread> writers;
    for (int i = 0; i < writerCount; ++i) writers.emplace_back([this] { Write(); });
    std::vector<std::thread> workers;
    for (int i = 0; i < jobs; ++i) workers.emplace_back([this] { Work(); });
    for (std::thread& t : workers) t.join();
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      Filled_ = true;
    }
    QueueReady_.notify_all();
    for (std::thread& t : writers) t.join();
    if (Total_ > 0) std::cerr << "\n";
  }

  int64_t Rows() const { return Rows_; }
  std::vector<TRowFailure>& Failures() { return Failures_; }

 private:
  void Work() {
    TTessoran lib;
    lib.SetUnicodeText(1);
    std::vector<std::string> cells;
    for (;;) {
      std::string error;
      int64_t row = 0, line = 0;
      {
        std::lock_guard<std::mutex> lock(Mutex_);
        if (!Reader_.Next(cells, error)) return;
        row = ++Rows_;
        line = Reader_.Line();
      }
      TWriteJob job{row, line, {}, {}};
      const std::string reason = error.empty() ? FillRow(lib, cells, job) : error;
      std::unique_lock<std::mutex> lock(Mutex_);
      if (!reason.empty()) {
        Finish(row, line, reason);
        continue;
      }
      QueueRoom_.wait(lock, [this] { return Queue_.size() < QueueDepth_; });
      Queue_.push_back(std::move(job));
      QueueReady_.notify_one();
    }
  }

  void Write() {
    for (;;) {
      TWriteJob job;
      {
        std::unique_lock<std::mutex> lock(Mutex_);
        QueueReady_.wait(lock, [this] { return !Queue_.empty() || Filled_; });
        if (Queue_.empty()) return;
        job = std::move(Queue_.front());
        Queue_.pop_front();
      }
      QueueRoom_.notify_one();
      std::string reason;
      if (!WriteFileAtomically(job.Name, job.Bytes, reason)) reason = "cannot write " + job.Name + ": " + reason;
      std::lock_guard<std::mutex> lock(Mutex_);
      Finish(job.Row, job.Line, reason);
    }
  }

  // A row done, written or failed with reason (under the lock).
  void Finish(int64_t row, int64_t line, const std::string& reason) {
    if (!reason.empty()) Failures_.push_back({row, line, reason});
    ++Done_;
    ShowProgress();
  }

  // "" when the row's copy is ready in job (name and bytes), else why not.
  std::string FillRow(TTessoran& lib, const std::vector<std::string>& cells, TWriteJob& job) {
    if (cells.size() != Header_.size())
      return "has " + std::to_string(cells.size()) + " fields, the header " + std::to_string(Header_.size());
    std::string name;
    for (const TPatternPart& part : Pattern_) {
      if (part.Column < 0) {
        name += part.Text;
        continue;
      }
      const std::string& cell = cells[static_cast<size_t>(part.Column)];
      if (cell.empty() || cell == "." || cell == ".." || cell.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return "column " + Quoted(Header_[static_cast<size_t>(part.Column)]) + " holds " + Quoted(cell) +
               ", which cannot name a file";
      name += cell;
    }
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      // Hashes rather than names keep the memory small; a collision would only refuse a row.
      if (!Names_.insert(std::hash<std::string>()(name)).second) return "writes " + name + ", as an earlier row does";
    }
    if (!lib.LoadFromString(Form_)) return "cannot read the form: " + lib.FailureText();
    // The loaded copy is selected; it goes again after the row, so memory stays flat.
    const int32_t handle = lib.SelectedDocument();
    struct TRemove {
      TTessoran& Lib;
      int32_t Handle;
      ~TRemove() { Lib.RemoveDocument(Handle); }
    } remove{lib, handle};
    if (!Options_.Password.empty() && lib.Encrypted() != 0) TryPassword(lib, Options_.Password);
    std::vector<TAssignment> assignments;
    for (size_t c = 0; c < cells.size(); ++c)
      if (!ColumnFields_[c].empty() && !cells[c].empty()) assignments.push_back({Header_[c], {cells[c]}, ColumnFields_[c]});
    std::string problem = CheckValues(lib, assignments);
    if (problem.empty()) problem = ApplyAssignments(lib, assignments, Options_.ViewerAppearances);
    if (!problem.empty()) return problem;
    job.Bytes = lib.SaveToString();
    if (job.Bytes.empty()) return "cannot save: " + lib.FailureText();
    job.Name = std::move(name);
    return {};
  }

  // Redraws the bar when it moves (under the lock).
  void ShowProgress() {
    if (Total_ <= 0) return;
    const int64_t total = std::max(Total_, Done_);
    const int filled = static_cast<int>(Done_ * kBarWidth / total);
    const int percent = static_cast<int>(Done_ * 100 / total);
    if (percent == LastPercent_ && Done_ != total) return;
    LastPercent_ = percent;
    std::fprintf(stderr, "\r[%s%s] %3d%% %lld/%lld rows, %zu failed", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kBarWidth - filled), ' ').c_str(), percent, static_cast<long long>(Done_),
                 static_cast<long long>(total), Failures_.size());
    std::fflush(stderr);
  }

  const TBatchOptions& Options_;
  const std::string Form_;
  const std::vector<std::string> Header_;
  const std::vector<std::vector<int32_t>> ColumnFields_;  // per column; none for columns that only name files
  const std::vector<TPatternPart> Pattern_;
  std::mutex Mutex_;  // guards everything below
  std::condition_variable QueueReady_;  // a job to write, or the filling is over
  std::condition_variable QueueRoom_;   // room in the queue
  std::deque<TWriteJob> Queue_;
  size_t QueueDepth_ = 1;
  bool Filled_ = false;  // every worker is done
  TCsvReader& Reader_;
  int64_t Rows_ = 0;
  int64_t Done_ = 0;
  int64_t Total_ = 0;
  int LastPercent_ = -1;
  std::unordered_set<size_t> Names_;
  std::vector<TRowFailure> Failures_;
};

// Records of the table after the header, for the progress bar; 0 when it cannot be read.
int64_t CountRows(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  TCsvReader reader(in);
  std::vector<std::string> fields;
  std::string error;
  int64_t n = -1;
  while (reader.Next(fields, error)) ++n;
  return std::max<int64_t>(n, 0);
}

}  // namespace

int RunFillBatch(const TBatchOptions& options) {
  std::string form, reason;
  if (!ReadWholeFile(options.File, form, reason)) return Fail("cannot open " + options.File + ": " + reason);
  TTessoran lib;
  if (!OpenDocument(lib, options.File, options.Password, true)) return kExitFile;
  std::ifstream table(options.Table, std::ios::binary);
  if (!table) return Fail("cannot open " + options.Table + ": no such file");
  TCsvReader reader(table);
  std::vector<std::string> header;
  std::string error;
  if (!reader.Next(header, error)) return Fail(options.Table + " is empty: the first row must hold field titles");
  if (!error.empty()) return Fail(options.Table + ", header row: " + error);
  for (size_t i = 0; i < header.size(); ++i)
    if (std::find(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(i), header[i]) != header.begin() + static_cast<std::ptrdiff_t>(i))
      return Fail(options.Table + " names the column " + Quoted(header[i]) + " twice");
  std::vector<TPatternPart> pattern;
  const std::string problem = ParsePattern(options.OutputPattern, header, pattern);
  if (!problem.empty()) return Fail(problem);
  // Columns to fields, checked once on the form: every row loads the same bytes.
  const TTitleIndex titles = IndexTitles(lib);
  std::vector<std::vector<int32_t>> columnFields(header.size());
  std::vector<std::string> unknown;
  for (size_t c = 0; c < header.size(); ++c) {
    bool names = false;
    for (const TPatternPart& part : pattern) names = names || part.Column == static_cast<int>(c);
    const auto it = titles.find(header[c]);
    if (it == titles.end()) {
      if (!names) unknown.push_back(header[c]);
      continue;
    }
    const std::string notOne = CheckOneField(lib, TAssignment{header[c], {}, it->second});
    if (!notOne.empty()) return Fail(notOne);
    columnFields[c] = it->second;
  }
  for (const std::string& title : unknown) {
    if (!options.IgnoreUnknown)
      return Fail("the column " + Quoted(title) + " is no field's title and names no file (--ignore-unknown skips it)");
    std::cerr << "tessoran: ignored the column " << Quoted(title) << ": no field has that title\n";
  }
  const int jobs = options.Jobs > 0 ? options.Jobs : std::max(1u, std::thread::hardware_concurrency());
  const int64_t total = ::isatty(STDERR_FILENO) ? CountRows(options.Table) : 0;
  const auto start = std::chrono::steady_clock::now();
  TBatch batch(options, std::move(form), header, std::move(columnFields), std::move(pattern), reader);
  batch.Run(jobs, total);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<TRowFailure>& failures = batch.Failures();
  std::sort(failures.begin(), failures.end(), [](const TRowFailure& a, const TRowFailure& b) { return a.Row < b.Row; });
  for (size_t i = 0; i < failures.size() && i < kFailuresListed; ++i)
    std::cerr << "tessoran: row " << failures[i].Row << " (line " << failures[i].Line << "): " << failures[i].Reason << "\n";
  if (failures.size() > kFailuresListed) std::cerr << "tessoran: ... and " << failures.size() - kFailuresListed << " more failed rows\n";
  char summary[160];
  std::snprintf(summary, sizeof(summary), "%lld rows: %lld filled, %zu failed, in %.1f s (%.0f rows/s)",
                static_cast<long long>(batch.Rows()), static_cast<long long>(batch.Rows()) - static_cast<long long>(failures.size()),
                failures.size(), seconds, seconds > 0 ? static_cast<double>(batch.Rows()) / seconds : 0.0);
  std::cerr << "tessoran: " << summary << "\n";
  return failures.empty() ? kExitOk : kExitFile;
}
