// What follows every change of a field: the viewer is asked to draw it, or it is drawn here.
#include <unordered_set>

#include "uPDFField.h"
#include "uPDFForm.h"

using namespace pdfkey;

namespace {

// Every field whose appearance shows its value; check boxes and radio buttons show states the
// file draws.
bool DrawnByViewer(uint8_t type) {
  return type == kFieldText || type == kFieldPushButton || type == kFieldChoice || type == kFieldSignature;
}

uint64_t RefKey(const TPDFIndRef* r) {
  return (uint64_t{static_cast<uint32_t>(r->RefNum)} << 32) | static_cast<uint32_t>(r->RefGen);
}

}  // namespace

void TPDFField::FieldChanged() {
  if (!Form || !Form->AcroForm) return;
  if (!Form->AcroForm->Contains(kNeedAppearances)) Form->SetNeedAppearances(true);
  if (!DrawnByViewer(FieldType())) return;
  // A viewer told that the appearances are up to date shows the stored ones: the widgets below
  // a field with several widgets show its value too, so they are drawn along with it.
  if (Form->NeedAppearances() == "false")
    BuildAppearances();
  else
    RemoveAppearance();
}

std::vector<TPDFField*> TPDFField::EntriesFromHere() {
  // Entries reached through /Kids; each reference once, so a /Kids cycle ends.
  std::vector<TPDFField*> entries;
  std::vector<TPDFField*> pending{this};
  std::unordered_set<uint64_t> seen;
  if (Ref_) seen.insert(RefKey(Ref_));
  while (!pending.empty()) {
    TPDFField* field = pending.back();
    pending.pop_back();
    entries.push_back(field);
    const TPDFArray* kids = Form ? field->Dict->GetArray(kKids) : nullptr;
    if (!kids) continue;
    for (TPDFObject* item : kids->Items()) {
      if (!item || item->Kind() != TPDFKind::IndRef) continue;
      if (!seen.insert(RefKey(static_cast<TPDFIndRef*>(item))).second) continue;
      if (TPDFField* entry = Form->FindByRef(item)) pending.push_back(entry);
    }
  }
  return entries;
}

void TPDFField::RemoveAppearance() {
  for (TPDFField* field : EntriesFromHere()) field->Dict->DeleteKey(kAP);
}

bool TPDFField::BuildAppearances() {
  bool all = true;
  for (TPDFField* field : EntriesFromHere()) all = field->BuildAppearance() && all;
  return all;
}
