// Load arbitrary bytes as a PDF document, read its open action, document and page scripts,
// catalog settings, embedded files and optional content groups through the library object,
// then set each of them and save. Name trees whose /Kids loop or never end, actions of the
// wrong type and hostile resources must neither crash nor hang.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TTessoran.h"

constexpr int32_t kFuzzMaxEntries = 64;  // scripts, files and groups read per input
constexpr int32_t kFuzzMaxPages = 4;     // pages whose events are read and set

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTessoran lib;
  if (!lib.LoadFromString(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  lib.GetOpenActionJavaScript();
  lib.GetOpenActionType();
  lib.GetDestPage(lib.GetOpenActionDestination());
  for (const char* key : {"DC", "WS", "DS", "WP", "DP"}) lib.GetDocJavaScript(key);
  const int32_t scripts = std::min(lib.GlobalJavaScriptCount(), kFuzzMaxEntries);
  for (int32_t i = 1; i <= scripts; ++i) lib.GetGlobalJavaScript(lib.GlobalJavaScriptPackageName(i));
  lib.GetPageLayout();
  lib.GetPageMode();
  lib.GetDocumentIdentifier(0, 1);
  lib.GetCatalogInformation("Custom");
  lib.GetDocumentMetadata();
  const int32_t files = std::min(lib.EmbeddedFileCount(), kFuzzMaxEntries);
  for (int32_t i = 1; i <= files; ++i) lib.EmbeddedFileName(i), lib.GetEmbeddedFileContent(i);
  const int32_t groups = std::min(lib.OptionalContentGroupCount(), kFuzzMaxEntries);
  for (int32_t i = 1; i <= groups; ++i) lib.GetOptionalContentGroupName(lib.GetOptionalContentGroupID(i));
  const int32_t pages = std::min(lib.PageCount(), kFuzzMaxPages);
  for (int32_t p = 1; p <= pages; ++p) {
    lib.SelectPage(p);
    lib.PageRotation();
    lib.GetPageJavaScript("O");
    lib.PageJavaScriptAction("C", "close();");
    lib.SetPageActionMenu("NextPage");
    lib.RotatePage(90);
  }
  lib.SetOpenActionJavaScript("open();");
  lib.DocJavaScriptAction("WS", "save();");
  lib.AddGlobalJavaScript("pkg", "one();");
  if (scripts > 0) lib.AddGlobalJavaScript(lib.GlobalJavaScriptPackageName(1), "again();");
  lib.SetPageLayout(2);
  lib.SetPageMode(1);
  lib.SetViewerPreferences(7, 1);
  lib.SetCatalogInformation("Custom", "value");
  lib.StoreCustomData("Packed", "data", 2, 2);
  lib.SetDocumentMetadata("<x/>");
  const int32_t group = lib.NewOptionalContentGroup("layer");
  lib.SetLayerOptional(group);
  lib.SetLayerOptional(lib.GetOptionalContentGroupID(1));
  lib.SetTransparency(30);
  if (lib.AddSeparationColor("Spot", 0, 1, 0, 0)) lib.SetFillColorSep("Spot", 0.5);
  lib.SaveToString();
  if (lib.GlobalJavaScriptCount() < 0) std::abort();
  return 0;
}
