// Ghostscript through its C interface (iapi.h), declared here: the library is found at run time.
#include "uPDFGhostscript.h"

#include <dlfcn.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "uPDFRender.h"

namespace {

// The interpreter keeps state of its own per process: one run at a time.
std::mutex GhostscriptRun;

// Its output and messages are of no use to the caller.
int Swallow(void*, const char*, int length) { return length; }
// Reports end of input at once, so the interpreter reads nothing from standard input.
int NoInput(void*, char*, int) { return 0; }

}  // namespace

// Entry points resolved by Load; each is non-null in any object Load returns.
struct TPDFGhostscript::TApi {
  int (*Revision)(void*, int) = nullptr;
  int (*NewInstance)(void**, void*) = nullptr;
  int (*InitWithArgs)(void*, int, char**) = nullptr;
  void (*DeleteInstance)(void*) = nullptr;
  int (*Exit)(void*) = nullptr;
  int (*SetStdio)(void*, int (*)(void*, char*, int), int (*)(void*, const char*, int),
                  int (*)(void*, const char*, int)) = nullptr;
};

// Also runs when Load gives up after storing the handle, so a failed Load leaves the library
// closed.
TPDFGhostscript::~TPDFGhostscript() {
  if (Handle_) dlclose(Handle_);
}

namespace {

template <class F>
bool Find(void* handle, const char* name, F& to) {
  void* symbol = dlsym(handle, name);
  // Assigned even when the symbol is missing, which leaves the pointer null.
  to = reinterpret_cast<F>(symbol);
  return symbol != nullptr;
}

}  // namespace

std::unique_ptr<TPDFGhostscript> TPDFGhostscript::Load(const std::string& fileName, std::string& why) {
  if (fileName.empty()) {
    why = "no library named";
    return nullptr;
  }
  // RTLD_NOW resolves the library's own dependencies now, so a broken file fails here rather than
  // in a render.
  void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    why = error ? error : "the library cannot be loaded";
    return nullptr;
  }
  std::unique_ptr<TPDFGhostscript> gs(new TPDFGhostscript());
  gs->Handle_ = handle;
  gs->Api_ = std::make_unique<TApi>();
  TApi& api = *gs->Api_;
  // All six lookups run before any is checked; the first missing one in this order is named in
  // why.
  const std::pair<const char*, bool> found[] = {
      {"gsapi_revision", Find(handle, "gsapi_revision", api.Revision)},
      {"gsapi_new_instance", Find(handle, "gsapi_new_instance", api.NewInstance)},
      {"gsapi_init_with_args", Find(handle, "gsapi_init_with_args", api.InitWithArgs)},
      {"gsapi_delete_instance", Find(handle, "gsapi_delete_instance", api.DeleteInstance)},
      {"gsapi_exit", Find(handle, "gsapi_exit", api.Exit)},
      {"gsapi_set_stdio", Find(handle, "gsapi_set_stdio", api.SetStdio)},
  };
  for (const auto& [name, ok] : found) {
    if (!ok) {
      why = std::string("the library has no ") + name;
      return nullptr;
    }
  }
  return gs;
}

bool TPDFGhostscript::RenderPage(const std::string& pdfPath, int32_t page, double dpi, const std::string& password,
                                 const std::string& pngPath, std::string& why) {
  if (page < 1 || !(dpi >= kMinRenderDpi && dpi <= kMaxRenderDpi)) {
    why = "no such page or resolution";
    return false;
  }
  // The resolution is passed as a whole number, rounded: 149.6 dpi becomes -r150.
  const std::string resolution = std::to_string(static_cast<int>(std::lround(dpi)));
  std::vector<std::string> args = {"gs",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-dQUIET",
                                   "-sDEVICE=png16m",
                                   "-dTextAlphaBits=4",
                                   "-dGraphicsAlphaBits=4",
                                   "-r" + resolution,
                                   "-dFirstPage=" + std::to_string(page),
                                   "-dLastPage=" + std::to_string(page),
                                   "-sOutputFile=" + pngPath};
  if (!password.empty()) args.push_back("-sPDFPassword=" + password);
  args.push_back("-f");
  args.push_back(pdfPath);
  // argv points into the strings of args, so args must not change after this loop.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The mutex is file-wide, so runs of every TPDFGhostscript object wait for each other.
  std::lock_guard<std::mutex> lock(GhostscriptRun);
  void* instance = nullptr;
  if (Api_->NewInstance(&instance, nullptr) < 0 || !instance) {
    why = "the interpreter cannot be started";
    return false;
  }
  Api_->SetStdio(instance, NoInput, Swallow, Swallow);
  // Runs the whole job; the PNG is written to pngPath during this call.
  const int code = Api_->InitWithArgs(instance, static_cast<int>(argv.size()), argv.data());
  // Exit is called even after a failed run and always before DeleteInstance.
  const int exitCode = Api_->Exit(instance);
  Api_->DeleteInstance(instance);
  // -101 is the interpreter's "quit", a normal end.
  if ((code < 0 && code != -101) || exitCode < 0) {
    why = "the interpreter failed on the document";
    return false;
  }
  return true;
}
