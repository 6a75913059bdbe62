// Ghostscript's library, loaded at run time when a host asks for it: pages drawn through its
// interpreter instead of the built-in renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TPDFGhostscript {
 public:
  ~TPDFGhostscript();
  TPDFGhostscript(const TPDFGhostscript&) = delete;
  TPDFGhostscript& operator=(const TPDFGhostscript&) = delete;

  // Loads the library file (a name the system's loader finds, or a path) and checks that it
  // offers gsapi_revision, gsapi_new_instance, gsapi_init_with_args, gsapi_delete_instance,
  // gsapi_exit and gsapi_set_stdio; nothing, with why set, otherwise.
  static std::unique_ptr<TPDFGhostscript> Load(const std::string& fileName, std::string& why);
  // Draws page (1-based) of the PDF file pdfPath (opened with password when it is not empty)
  // at dpi into a PNG file at pngPath; false, with why set, when the interpreter fails. The
  // interpreter runs one page at a time in the whole process, whoever calls.
  bool RenderPage(const std::string& pdfPath, int32_t page, double dpi, const std::string& password,
                  const std::string& pngPath, std::string& why);

 private:
  TPDFGhostscript() = default;
  struct TApi;
  void* Handle_ = nullptr;
  std::unique_ptr<TApi> Api_;
};
