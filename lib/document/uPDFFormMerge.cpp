/*
 * Merges the interactive form of a document whose pages are copied into the target's, in two calls
 * tied to an object copier. Add runs before the copier's Finish: it gathers the target's top-level
 * partial names as UTF-8, settles /DA, copies the source's top-level fields, /CO and /DR through
 * the copier, and records each added field by object number when it is an indirect reference, else
 * by pointer. RenameClashes runs after Finish, looks the recorded fields up in the target and
 * gives clashing ones a free partial name. Taken_, SourceDA_, Added_ and AddedDirect_ carry the
 * state between the two calls.
 */
#include "uPDFFormMerge.h"

#include <unordered_map>

#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFObjectCopy.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;
using namespace pdfkey;

namespace {

// Resource categories of /DR merged entry by entry.
constexpr std::string_view kResourceCategories[] = {kFont,    kXObject, kColorSpace, kExtGState,
                                                    kPattern, kShading, kProperties};
// Suffix numbers tried before giving up on a free name (a form never has this many clashes).
constexpr int kMaxSuffix = 100000;

// Follows an indirect reference; null when the value is missing or resolves to something other
// than a dictionary.
TPDFDictionary* Resolved(TPDFObject* v) {
  TPDFObject* r = ResolveObject(v);
  return r ? r->AsDictionary() : nullptr;
}

}  // namespace

// Example: "Name" with 3 gives "Name_3"; FE FF 00 41 with 2 gives FE FF 00 41 00 5F 00 32, each
// ASCII suffix byte getting a zero high byte.
std::string tessoran::SuffixedPartialName(const std::string& partial, int number) {
  const std::string suffix = "_" + std::to_string(number);
  if (partial.size() >= 2 && partial[0] == '\xFE' && partial[1] == '\xFF') {
    std::string wide = partial;
    for (char c : suffix) {
      wide.push_back('\0');
      wide.push_back(c);
    }
    return wide;
  }
  return partial + suffix;
}

TPDFFormMerge::TPDFFormMerge(TPDFDocument& target, TPDFObjectCopier& copier)
    : Target_(target), Copier_(copier), Pool_(target.Parser()) {}

TPDFDictionary* TPDFFormMerge::TargetForm() { return Target_.GetCatalog()->GetDictionary(kAcroForm); }

// A category the target lacks is copied whole; otherwise only keys the target lacks are copied, so
// on a same-name clash the target's entry stays.
void TPDFFormMerge::MergeResources(TPDFDictionary* target, const TPDFDictionary* source) {
  for (std::string_view category : kResourceCategories) {
    const TPDFDictionary* from = source->GetDictionary(category);
    if (!from) continue;
    TPDFDictionary* into = target->GetDictionary(category);
    if (!into) {
      target->SetValue(category, Copier_.Copy(from));
      continue;
    }
    for (const TPDFDictionary::Entry& e : from->Entries())
      if (e.first && e.second && !into->Contains(e.first->Value))
        into->SetValue(e.first->Value, Copier_.Copy(e.second));
  }
}

void TPDFFormMerge::Add(const TPDFDictionary* sourceForm) {
  if (!sourceForm) return;
  TPDFDictionary* form = TargetForm();
  if (!form) {
    // Nothing to clash with: the source's form as it is.
    TPDFObject* copy = Copier_.Copy(sourceForm);
    // The copy enters as a new indirect object, and the catalog references it.
    Target_.GetCatalog()->SetValue(kAcroForm, Target_.AddObjectRef(copy));
    return;
  }
  TPDFArray* fields = form->GetArray(kFields);
  if (!fields) {
    fields = Pool_.NewArray();
    form->SetValue(kFields, fields);
  }
  // The names are gathered before any source field is appended, so only fields already in the
  // target count as taken here.
  for (int i = 0; i < fields->Count(); ++i)
    if (TPDFDictionary* field = Resolved(fields->ItemAt(i))) Taken_.insert(PDFTextToUtf8(field->GetText(kT)));
  const TBytes targetDA = form->GetText(kDA);
  const TBytes sourceDA = sourceForm->GetText(kDA);
  // A target without /DA adopts the source's; a differing one is kept for RenameClashes to put on
  // added fields that have none.
  if (!sourceDA.empty() && targetDA.empty()) form->SetValue(kDA, Pool_.NewString(sourceDA));
  if (!sourceDA.empty() && !targetDA.empty() && sourceDA != targetDA) SourceDA_ = sourceDA;

  if (const TPDFArray* from = sourceForm->GetArray(kFields)) {
    for (const TPDFObject* item : from->Items()) {
      if (!item) continue;
      TPDFObject* copy = Copier_.Copy(item);
      if (!copy || copy->Kind() == TPDFKind::Null) continue;
      fields->Add(copy);
      // A referenced field is recorded by object number because it is looked up after the copier's
      // Finish.
      if (copy->Kind() == TPDFKind::IndRef) {
        Added_.push_back(static_cast<TPDFIndRef*>(copy)->RefNum);
      } else {
        AddedDirect_.push_back(copy);
      }
    }
  }
  if (const TPDFArray* order = sourceForm->GetArray(kCO)) {
    TPDFArray* into = form->GetArray(kCO);
    if (!into) {
      into = Pool_.NewArray();
      form->SetValue(kCO, into);
    }
    for (const TPDFObject* item : order->Items())
      if (item && item->Kind() == TPDFKind::IndRef) into->Add(Copier_.Copy(item));
  }
  if (const TPDFDictionary* dr = sourceForm->GetDictionary(kDR)) {
    TPDFDictionary* into = form->GetDictionary(kDR);
    if (into) {
      MergeResources(into, dr);
    } else {
      form->SetValue(kDR, Copier_.Copy(dr));
    }
  }
  // /NeedAppearances is only ever set to true, so a target that already asks for it keeps asking.
  const TPDFObject* need = sourceForm->GetValue(kNeedAppearances, true);
  if (need && need->Kind() == TPDFKind::Boolean && static_cast<const TPDFBoolean*>(need)->Value)
    form->SetValue(kNeedAppearances, Pool_.NewBoolean(true));
}

void TPDFFormMerge::RenameClashes() {
  // Source fields of one name were one field there: they get one new name.
  std::unordered_map<std::string, std::string> chosen;
  auto handle = [&](TPDFDictionary* field) {
    if (!field) return;
    if (!SourceDA_.empty() && !field->Contains(kDA)) field->SetValue(kDA, Pool_.NewString(SourceDA_));
    const TBytes name = field->GetText(kT);
    if (name.empty()) return;
    // chosen maps an original name to its new one, so a second source field of the same name takes
    // the same result.
    auto it = chosen.find(name);
    if (it == chosen.end()) {
      std::string now = name;
      // Example: with "Name" and "Name_2" taken, the loop yields "Name_3"; after kMaxSuffix tries
      // the last name tried is kept.
      for (int n = 2; Taken_.count(PDFTextToUtf8(now)) && n < kMaxSuffix; ++n) now = SuffixedPartialName(name, n);
      // The chosen name is marked as taken, so a later field with a different original name cannot
      // land on it.
      Taken_.insert(PDFTextToUtf8(now));
      it = chosen.emplace(name, std::move(now)).first;
    }
    // A field keeping its name is neither rewritten nor counted.
    if (it->second == name) return;
    field->SetValue(kT, Pool_.NewString(it->second));
    ++Renamed_;
  };
  // Referenced fields are looked up with generation 0.
  for (int32_t num : Added_)
    if (TPDFIndObj* slot = Target_.FindObject(num, 0)) handle(Resolved(slot->GetValue()));
  for (TPDFObject* direct : AddedDirect_) handle(Resolved(direct));
}
