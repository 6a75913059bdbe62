/*
 * Wraps one TrueType face for shaping and embedding. The program bytes live in a HarfBuzz blob,
 * either mapped from a file or pointing into Bytes_; they are opened as a face and a font scaled
 * to units per em, and FreeType reads the licence flags, names and metrics once in Open. GlyphFor
 * caches cmap lookups for low code points in atomics. Shape either shapes a run whole with its
 * context or, for simple scripts in which no GSUB or GPOS lookup involves the space glyph, shapes
 * it word by word and caches words per script under WordsLock_. Subset and WholeProgram give the
 * program bytes to embed.
 */
#include "uPDFFontFile.h"

#include "uPDFFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>

namespace {

// Tables a PDF viewer never reads from an embedded TrueType program: shaping is done when the
// content is written, so the layout tables only add bytes (ISO 32000-1, 9.9 lists what counts).
constexpr hb_tag_t kDroppedTables[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'), HB_TAG('k', 'e', 'r', 'n'),
    HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'), HB_TAG('D', 'S', 'I', 'G'),
    HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x'), HB_TAG('V', 'O', 'R', 'G'), HB_TAG('g', 'a', 's', 'p'),
};

// Panose serif styles 11..13 are the sans-serif ones (OS/2 table, panose byte 1).
constexpr unsigned char kFirstSansStyle = 11;
constexpr unsigned char kLastSansStyle = 13;

bool HasTable(hb_face_t* face, hb_tag_t tag) {
  hb_blob_t* table = hb_face_reference_table(face, tag);
  const bool present = hb_blob_get_length(table) > 0;
  hb_blob_destroy(table);
  return present;
}

bool HasFeature(hb_face_t* face, hb_tag_t table, hb_tag_t feature) {
  // The first call only counts the tags; the second fills a vector of that size.
  unsigned int count = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
  std::vector<hb_tag_t> tags(count);
  hb_ot_layout_table_get_feature_tags(face, table, 0, &count, tags.data());
  return std::find(tags.begin(), tags.begin() + count, feature) != tags.begin() + count;
}

// The script HarfBuzz guesses for a run: its first character of a script of its own.
hb_script_t RunScript(std::u32string_view run) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (char32_t cp : run) {
    const hb_script_t script = hb_unicode_script(unicode, cp);
    if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN) return script;
  }
  return HB_SCRIPT_INVALID;
}

// Scripts HarfBuzz shapes without a script-specific state (joining, syllables, reordering)
// that may run through spaces: only these are shaped a word at a time.
bool WordsShapeAlone(hb_script_t script) {
  switch (script) {
    case HB_SCRIPT_INVALID:  // digits and punctuation only
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_ARMENIAN:
    case HB_SCRIPT_GEORGIAN:
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO: return true;
    default: return false;
  }
}

// A word may start here after a space: the character begins a cluster of its own whatever
// stands before it (no mark, joiner, modifier or control that shaping attaches backwards).
bool StartsWord(char32_t cp) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_CONNECT_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_DASH_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_OPEN_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_INITIAL_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_MATH_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR: return true;
    default: return false;
  }
}

// Shaped words kept per font file and script (a few megabytes); past this many the memory is
// given back and filled anew.
constexpr size_t kMaxWords = 10000;

}  // namespace

// Load rejects a file that cannot be mapped, a negative face index, and any face that Open
// refuses.
std::unique_ptr<TPDFFontFile> TPDFFontFile::Load(const std::string& path, int32_t faceIndex) {
  // Mapped rather than read: a font for Chinese is megabytes, of which a text needs a few glyphs.
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  std::unique_ptr<TPDFFontFile> file(new TPDFFontFile());
  if (!blob || faceIndex < 0 || !file->Open(blob, faceIndex)) return nullptr;
  return file;
}

std::unique_ptr<TPDFFontFile> TPDFFontFile::FromBytes(std::string bytes, int32_t faceIndex) {
  std::unique_ptr<TPDFFontFile> file(new TPDFFontFile());
  file->Bytes_ = std::move(bytes);
  // The blob borrows Bytes_ without a copy, so Bytes_ must stay unchanged for as long as the file
  // lives.
  hb_blob_t* blob = hb_blob_create(file->Bytes_.data(), static_cast<unsigned int>(file->Bytes_.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  if (faceIndex < 0 || !file->Open(blob, faceIndex)) return nullptr;
  return file;
}

std::string_view TPDFFontFile::Program() const {
  unsigned int length = 0;
  const char* data = hb_blob_get_data(Blob_, &length);
  return data ? std::string_view(data, length) : std::string_view();
}

// Released in reverse order of creation: the font was made from the face, and the face from the
// blob.
TPDFFontFile::~TPDFFontFile() {
  hb_font_destroy(Font_);
  hb_face_destroy(Face_);
  hb_blob_destroy(Blob_);
}

bool TPDFFontFile::Open(hb_blob_t* blob, int32_t faceIndex) {
  Blob_ = blob;
  if (Program().empty()) return false;
  Face_ = hb_face_create(Blob_, static_cast<unsigned int>(faceIndex));
  GlyphCount_ = hb_face_get_glyph_count(Face_);
  // Only faces with glyf outlines are taken, as a CIDFontType2 program needs them; CFF-outline
  // faces fail here.
  if (GlyphCount_ == 0 || !HasTable(Face_, HB_TAG('g', 'l', 'y', 'f'))) return false;
  UnitsPerEm_ = hb_face_get_upem(Face_);
  if (UnitsPerEm_ == 0) return false;
  Font_ = hb_font_create(Face_);
  // kUnknownGlyph marks a code point not looked up yet, which keeps it apart from 0, the answer
  // for no glyph.
  NearGlyphs_ = std::make_unique<std::atomic<uint32_t>[]>(kNearGlyphs);
  for (char32_t cp = 0; cp < kNearGlyphs; ++cp) NearGlyphs_[cp].store(kUnknownGlyph, std::memory_order_relaxed);
  // Scaling to units per em makes HarfBuzz report advances and offsets in font units.
  hb_font_set_scale(Font_, static_cast<int>(UnitsPerEm_), static_cast<int>(UnitsPerEm_));
  // Kerning by the old 'kern' table and Apple's layout tables escape the GSUB/GPOS check of
  // SpaceIsolated.
  HasLegacyLayout_ =
      HasTable(Face_, HB_TAG('m', 'o', 'r', 'x')) || HasTable(Face_, HB_TAG('m', 'o', 'r', 't')) ||
      HasTable(Face_, HB_TAG('k', 'e', 'r', 'x')) || HasTable(Face_, HB_TAG('t', 'r', 'a', 'k')) ||
      (HasTable(Face_, HB_TAG('k', 'e', 'r', 'n')) && !HasFeature(Face_, HB_OT_TAG_GPOS, HB_TAG('k', 'e', 'r', 'n')));

  // FreeType opens the same bytes again, for the licence flags and the metrics that HarfBuzz is
  // not asked for here.
  TFreeTypeFace ft(Program(), faceIndex);
  if (!ft.Face) return false;
  // Licences that forbid embedding, or allow bitmaps only (OpenType OS/2 fsType).
  const FT_UShort fsType = FT_Get_FSType_Flags(ft.Face);
  if (fsType & (FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING | FT_FSTYPE_BITMAP_EMBEDDING_ONLY)) return false;
  const char* psName = FT_Get_Postscript_Name(ft.Face);
  PostScriptName_ = psName ? psName : "Unnamed";
  Ascent_ = ToThousandths(ft.Face->ascender);
  Descent_ = ToThousandths(ft.Face->descender);
  Box_[0] = ToThousandths(ft.Face->bbox.xMin);
  Box_[1] = ToThousandths(ft.Face->bbox.yMin);
  Box_[2] = ToThousandths(ft.Face->bbox.xMax);
  Box_[3] = ToThousandths(ft.Face->bbox.yMax);
  CapHeight_ = Ascent_;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.Face, FT_SFNT_OS2))) {
    // sCapHeight is read only from table version 2 up and only when positive; otherwise CapHeight
    // stays equal to Ascent.
    if (os2->version != 0xFFFF && os2->version >= 2 && os2->sCapHeight > 0) CapHeight_ = ToThousandths(os2->sCapHeight);
    const unsigned char serifStyle = os2->panose[1];
    // Panose serif values 0 and 1 do not classify a face, so they count as not serif.
    Serif_ = serifStyle > 1 && (serifStyle < kFirstSansStyle || serifStyle > kLastSansStyle);
  }
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft.Face, FT_SFNT_POST))) {
    // italicAngle is 16.16 fixed point: a stored -786432 gives -12 degrees.
    ItalicAngle_ = static_cast<double>(post->italicAngle) / 65536.0;
    FixedPitch_ = post->isFixedPitch != 0;
  }
  return true;
}

uint32_t TPDFFontFile::GlyphFor(char32_t cp) const {
  if (cp < kNearGlyphs) {
    std::atomic<uint32_t>& near = NearGlyphs_[cp];
    // Relaxed order is enough: two callers racing here do the same lookup and store the same
    // glyph.
    uint32_t glyph = near.load(std::memory_order_relaxed);
    if (glyph == kUnknownGlyph) {
      hb_codepoint_t found = 0;
      glyph = hb_font_get_nominal_glyph(Font_, cp, &found) ? found : 0;
      near.store(glyph, std::memory_order_relaxed);
    }
    return glyph;
  }
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(Font_, cp, &glyph) ? glyph : 0;
}

double TPDFFontFile::Advance(uint32_t glyph) const { return ToThousandths(hb_font_get_glyph_h_advance(Font_, glyph)); }

std::vector<TPDFShapedGlyph> TPDFFontFile::Shape(std::u32string_view text, size_t start, size_t length,
                                                 bool rightToLeft, bool wholeRun) const {
  // Written so that start + length cannot overflow.
  if (length == 0 || start > text.size() || length > text.size() - start) return {};
  const hb_script_t script = RunScript(text.substr(start, length));
  if (wholeRun || rightToLeft || !WordsShapeAlone(script) || !SpaceIsolated(script))
    return ShapeRange(text, start, length, rightToLeft, script, true);
  return ShapeWords(text, start, length, script);
}

// With context the whole text goes into the buffer and only the range is shaped, so neighbours can
// affect joining; clusters then index the whole text and base subtracts start. For text "ab cd"
// with start 3, 'c' has cluster 3, which becomes 0. Without context only the range is added, and
// clusters are already relative to it.
std::vector<TPDFShapedGlyph> TPDFFontFile::ShapeRange(std::u32string_view text, size_t start, size_t length,
                                                      bool rightToLeft, uint32_t script, bool context) const {
  std::vector<TPDFShapedGlyph> glyphs;
  hb_buffer_t* buffer = hb_buffer_create();
  const auto* chars = reinterpret_cast<const uint32_t*>(text.data());
  if (context)
    hb_buffer_add_utf32(buffer, chars, static_cast<int>(text.size()), static_cast<unsigned int>(start),
                        static_cast<int>(length));
  else
    hb_buffer_add_utf32(buffer, chars + start, static_cast<int>(length), 0, static_cast<int>(length));
  const size_t base = context ? start : 0;
  hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, static_cast<hb_script_t>(script));
  // Direction and script are already set, so this fills in the language only.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(Font_, buffer, nullptr, 0);
  unsigned int count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  glyphs.reserve(count);
  for (unsigned int i = 0; i < count; ++i)
    glyphs.push_back({info[i].codepoint, static_cast<uint32_t>(info[i].cluster - base), ToThousandths(pos[i].x_advance),
                      ToThousandths(pos[i].x_offset), ToThousandths(pos[i].y_offset)});
  hb_buffer_destroy(buffer);
  return glyphs;
}

// The answer is cached per script. It is worked out outside the lock, so two threads may both work
// it out and store the same value.
bool TPDFFontFile::SpaceIsolated(uint32_t script) const {
  {
    std::lock_guard<std::mutex> lock(WordsLock_);
    if (const auto it = Scripts_.find(script); it != Scripts_.end()) return it->second.Isolated;
  }
  hb_codepoint_t space = 0;
  // A font with legacy layout tables, or without a space glyph, is never treated as isolated.
  bool isolated = !HasLegacyLayout_ && hb_font_get_nominal_glyph(Font_, U' ', &space);
  if (isolated) {
    // The lookups the shaper applies to this script, as hb_shape plans them.
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = HB_DIRECTION_LTR;
    props.script = static_cast<hb_script_t>(script);
    props.language = hb_language_get_default();
    hb_shape_plan_t* plan = hb_shape_plan_create_cached(Face_, &props, nullptr, 0, nullptr);
    hb_set_t* lookups = hb_set_create();
    hb_set_t* sets[4] = {hb_set_create(), hb_set_create(), hb_set_create(), hb_set_create()};
    for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
      hb_set_clear(lookups);
      hb_ot_shape_plan_collect_lookups(plan, table, lookups);
      for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; isolated && hb_set_next(lookups, &lookup);) {
        for (hb_set_t* set : sets) hb_set_clear(set);
        // The four sets hold the glyphs a lookup reads before, at and after its input and the
        // glyphs it writes. The space in any of them means shaping can act across or on spaces, so
        // words shaped alone could differ.
        hb_ot_layout_lookup_collect_glyphs(Face_, table, lookup, sets[0], sets[1], sets[2], sets[3]);
        isolated =
            std::none_of(std::begin(sets), std::end(sets), [space](hb_set_t* set) { return hb_set_has(set, space); });
      }
    }
    for (hb_set_t* set : sets) hb_set_destroy(set);
    hb_set_destroy(lookups);
    hb_shape_plan_destroy(plan);
  }
  std::lock_guard<std::mutex> lock(WordsLock_);
  Scripts_[script].Isolated = isolated;
  return isolated;
}

std::vector<TPDFShapedGlyph> TPDFFontFile::ShapeWords(std::u32string_view text, size_t start, size_t length,
                                                      uint32_t script) const {
  std::vector<TPDFShapedGlyph> glyphs;
  glyphs.reserve(length);
  const size_t end = start + length;
  for (size_t piece = start; piece < end;) {
    size_t next = piece + 1;
    while (next < end && !(text[next - 1] == U' ' && StartsWord(text[next]))) ++next;
    const auto offset = static_cast<uint32_t>(piece - start);
    // Characters beyond the run take part at its ends only.
    if ((piece == start && start > 0) || (next == end && end < text.size())) {
      for (TPDFShapedGlyph g : ShapeRange(text, piece, next - piece, false, script, true)) {
        g.Cluster += offset;
        glyphs.push_back(g);
      }
    } else {
      const std::u32string_view word = text.substr(piece, next - piece);
      std::unique_lock<std::mutex> lock(WordsLock_);
      auto& words = Scripts_[script].Words;
      auto it = words.find(word);
      if (it == words.end()) {
        // The lock is released while shaping so other threads can read the cache. If another
        // thread stored the same word meanwhile, emplace keeps that entry.
        lock.unlock();
        std::vector<TPDFShapedGlyph> shaped = ShapeRange(text, piece, next - piece, false, script, false);
        lock.lock();
        // Clearing the whole cache once it is full bounds memory without keeping use counts.
        if (words.size() >= kMaxWords) words.clear();
        it = words.emplace(std::u32string(word), std::move(shaped)).first;
      }
      const size_t first = glyphs.size();
      glyphs.insert(glyphs.end(), it->second.begin(), it->second.end());
      // Cached clusters are relative to the word; adding offset makes them relative to the run.
      for (size_t i = first; i < glyphs.size(); ++i) glyphs[i].Cluster += offset;
    }
    piece = next;
  }
  return glyphs;
}

bool TPDFFontFile::Subset(const std::vector<uint32_t>& glyphs, std::string& program, std::vector<uint32_t>& newGlyphs) const {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return false;
  hb_set_t* keep = hb_subset_input_glyph_set(input);
  // Glyph 0 (.notdef) is always kept.
  hb_set_add(keep, 0);
  for (uint32_t g : glyphs) hb_set_add(keep, g);
  hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : kDroppedTables) hb_set_add(dropped, tag);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING);
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(Face_, input);
  hb_subset_input_destroy(input);
  if (!plan) return false;
  hb_face_t* subset = hb_subset_plan_execute_or_fail(plan);
  bool done = false;
  if (subset) {
    const hb_map_t* mapping = hb_subset_plan_old_to_new_glyph_mapping(plan);
    newGlyphs.clear();
    done = true;
    // newGlyphs follows glyphs index by index. A glyph the plan did not keep maps to 0 and makes
    // the result false.
    for (uint32_t g : glyphs) {
      const hb_codepoint_t mapped = hb_map_get(mapping, g);
      if (mapped == HB_MAP_VALUE_INVALID) done = false;
      newGlyphs.push_back(mapped == HB_MAP_VALUE_INVALID ? 0 : mapped);
    }
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    program.assign(data ? data : "", length);
    if (length == 0) done = false;
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
  }
  hb_subset_plan_destroy(plan);
  return done;
}

bool TPDFFontFile::WholeProgram(std::string& program) const {
  const std::string_view bytes = Program();
  // A collection file, which starts with the "ttcf" tag, holds several faces and cannot be
  // embedded whole as one face's program.
  if (bytes.substr(0, 4) == "ttcf") return false;
  program.assign(bytes);
  return true;
}
