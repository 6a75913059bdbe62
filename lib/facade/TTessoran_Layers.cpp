// The content streams of the selected page as layers.
#include "TTessoran.h"
#include "uPDFDocument.h"

int32_t TTessoran::LayerCount() {
  return Guarded(0, [&] { return Doc().PageTree().LayerCount(); });
}

int32_t TTessoran::NewLayer() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t before = tree.LayerCount();
    // Without a current page it returns 0 before NewLayer is called.
    if (!tree.CurrentPageDictionary()) return 0;
    tree.NewLayer();
    // It reports 1 when the layer count rose, or when the count stayed the same but the drawing
    // layer is now the last one. For example, 2 layers before and after with DrawingLayer 2 still
    // gives 1.
    return tree.LayerCount() > before || tree.DrawingLayer() == tree.LayerCount() ? 1 : 0;
  });
}

int32_t TTessoran::SelectLayer(int32_t n) {
  return Changing(0, [&] { return Doc().PageTree().SelectLayer(n) ? 1 : 0; });
}

int32_t TTessoran::MoveLayer(int32_t from, int32_t to) {
  return Changing(0, [&] { return Doc().PageTree().MoveLayer(from, to) ? 1 : 0; });
}

int32_t TTessoran::DeleteLayer(int32_t n) {
  return Changing(0, [&] { return Doc().PageTree().DeleteLayer(n) ? 1 : 0; });
}

int32_t TTessoran::CombineLayers() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    if (!tree.CurrentPageDictionary()) return 0;
    tree.CombineLayers();
    // It succeeds only when the tree reports the layers as combined and exactly one layer remains.
    return tree.LayersCombined() && tree.LayerCount() == 1 ? 1 : 0;
  });
}

int32_t TTessoran::EditableLayer() {
  // A layer counts as editable only when a page is current and the page tree reports Prepared.
  return Guarded(0, [&] { return Doc().PageTree().CurrentPageDictionary() && Doc().PageTree().Prepared() ? 1 : 0; });
}

int32_t TTessoran::EncapsulateLayer() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    if (!tree.CurrentPageDictionary()) return 0;
    // The q/Q pair saves and restores the graphics state, so state changes inside the layer do not
    // leak into what follows; the trailing space keeps the Q apart from any later operator.
    tree.SetLayerContent("q " + tree.LayerContent() + " Q ");
    return 1;
  });
}

int32_t TTessoran::LayerSafe() {
  return Guarded(0, [&] { return Doc().PageTree().DrawingLayerIsLibraryMade() ? 1 : 0; });
}

int32_t TTessoran::UseUnsafeLayers(int32_t allow) {
  return Guarded(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    // The flag is set before Reprepare, so the new preparation sees the new setting.
    tree.UnsafeLayers = allow != 0;
    tree.Reprepare();
    return 1;
  });
}

std::string TTessoran::GetPageContent() {
  return Guarded(std::string(), [&] { return Doc().PageTree().LayerContent(); });
}

int32_t TTessoran::SetPageContent(const std::string& text) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    if (!tree.CurrentPageDictionary()) return 0;
    tree.SetLayerContent(text);
    return 1;
  });
}

int32_t TTessoran::ReplaceTag(const std::string& tag, const std::string& replacement) {
  // An empty tag would match at every position, so it returns 0 before the content is read.
  if (tag.empty()) return 0;
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    std::string text = tree.LayerContent();
    int32_t replaced = 0;
    // The search resumes after the inserted replacement, so a replacement that contains the tag is
    // not matched again. For example, tag "X" with replacement "XX" on "aXb" gives "aXXb"; the
    // next search starts at index 3 and finds nothing, so the count is 1.
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + replacement.size())) {
      text.replace(at, tag.size(), replacement);
      ++replaced;
    }
    // The layer content is written back only when at least one occurrence changed; otherwise the
    // page is left as it was.
    if (replaced > 0) tree.SetLayerContent(text);
    return replaced;
  });
}
