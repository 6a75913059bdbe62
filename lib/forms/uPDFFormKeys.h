// Keys, names and flag bits of interactive forms, grouped by the table of ISO 32000-1 they
// come from.
#pragma once

#include <cstdint>
#include <string_view>

namespace formkey {

// Interactive form dictionary (12.7.2, Table 218).
constexpr std::string_view kAcroForm = "AcroForm";
constexpr std::string_view kFields = "Fields";
constexpr std::string_view kNeedAppearances = "NeedAppearances";
constexpr std::string_view kCO = "CO";
constexpr std::string_view kDR = "DR";

// Fields common to all field dictionaries (12.7.3.1, Table 220) and variable text (Table 222).
constexpr std::string_view kFT = "FT";
constexpr std::string_view kParent = "Parent";
constexpr std::string_view kKids = "Kids";
constexpr std::string_view kT = "T";
constexpr std::string_view kTU = "TU";
constexpr std::string_view kFf = "Ff";
constexpr std::string_view kV = "V";
constexpr std::string_view kAA = "AA";
constexpr std::string_view kDA = "DA";
constexpr std::string_view kQ = "Q";
constexpr std::string_view kMaxLen = "MaxLen";  // text fields (Table 229)
constexpr std::string_view kOpt = "Opt";        // choice fields (Table 231)
constexpr std::string_view kTI = "TI";          // choice fields: the first option shown

// Field type names (Table 220).
constexpr std::string_view kTypeButton = "Btn";
constexpr std::string_view kTypeText = "Tx";
constexpr std::string_view kTypeChoice = "Ch";
constexpr std::string_view kTypeSignature = "Sig";

// Annotation and widget entries (12.5.2, Table 164; 12.5.6.19, Table 188; 12.5.4, Table 166).
constexpr std::string_view kRect = "Rect";
constexpr std::string_view kP = "P";
constexpr std::string_view kF = "F";
constexpr std::string_view kAP = "AP";
constexpr std::string_view kAS = "AS";
constexpr std::string_view kMK = "MK";
constexpr std::string_view kBS = "BS";
constexpr std::string_view kA = "A";
// Appearance dictionary sub-dictionaries (12.5.5, Table 168).
constexpr std::string_view kAPNormal = "N";
constexpr std::string_view kAPRollover = "R";
constexpr std::string_view kAPDown = "D";
// Appearance characteristics (12.5.6.19, Table 189).
constexpr std::string_view kMKRotation = "R";
constexpr std::string_view kMKBorderColor = "BC";
constexpr std::string_view kMKBackground = "BG";
constexpr std::string_view kMKCaption = "CA";
// Border style (12.5.4, Table 166).
constexpr std::string_view kBSType = "Border";
constexpr std::string_view kBSWidth = "W";
constexpr std::string_view kBSStyle = "S";
constexpr std::string_view kBSDash = "D";
constexpr std::string_view kBSDashed = "D";
constexpr std::string_view kBSSolid = "S";
// Actions (12.6.4.16, Table 217; 12.6.4.7, Table 206).
constexpr std::string_view kJS = "JS";
constexpr std::string_view kURI = "URI";
// The mouse-up trigger names the field's own /A rather than an /AA entry.
constexpr std::string_view kTriggerMouseUp = "U";
// Form field triggers (12.6.3, Table 196).
constexpr std::string_view kTriggerKeystroke = "K";
constexpr std::string_view kTriggerFormat = "F";
constexpr std::string_view kTriggerValidate = "V";
constexpr std::string_view kTriggerCalculate = "C";

// Resources (7.8.3, Table 33) and font dictionaries (9.6.2, Table 111).
constexpr std::string_view kFont = "Font";
constexpr std::string_view kBaseFont = "BaseFont";

// The appearance state every check box has besides its on states (12.7.4.2.3).
constexpr std::string_view kStateOff = "Off";

// ---- field editing and structure ----
// Annotation dictionaries (12.5.2, Table 164; /Type and /Subtype below) and widgets
// (12.5.6.19, Table 188).
constexpr std::string_view kTypeAnnot = "Annot";
constexpr std::string_view kSubtypeWidget = "Widget";
constexpr std::string_view kH = "H";  // highlighting mode
constexpr std::string_view kSigFlags = "SigFlags";  // interactive form dictionary
// Appearance characteristics (Table 189): icons and icon fit.
constexpr std::string_view kMKIcon = "I";
constexpr std::string_view kMKRolloverIcon = "RI";
constexpr std::string_view kMKDownIcon = "IX";
constexpr std::string_view kMKTextPosition = "TP";
constexpr std::string_view kMKIconFit = "IF";
// Icon fit dictionary (12.7.4.2.6, Table 247).
constexpr std::string_view kIFScaleWhen = "SW";
constexpr std::string_view kIFScaleType = "S";
constexpr std::string_view kIFAlign = "A";
// Actions (12.6.2, Table 193).
constexpr std::string_view kAction = "Action";
constexpr std::string_view kActionType = "S";
constexpr std::string_view kActionJavaScript = "JavaScript";
constexpr std::string_view kActionURI = "URI";
// Page resources (7.8.3, Table 33) and annotation lists.
constexpr std::string_view kColorSpace = "ColorSpace";
constexpr std::string_view kXObject = "XObject";
constexpr std::string_view kAnnots = "Annots";

// ---- values and appearances ----
// Field values (Table 220) and choice selection (Table 231).
constexpr std::string_view kDV = "DV";
constexpr std::string_view kI = "I";
// Form XObjects of appearance streams (8.10.2, Table 95; 7.3.8.2, Table 5).
constexpr std::string_view kSubtype = "Subtype";
constexpr std::string_view kSubtypeForm = "Form";
constexpr std::string_view kBBox = "BBox";
constexpr std::string_view kMatrix = "Matrix";
constexpr std::string_view kResources = "Resources";
constexpr std::string_view kDecodeParms = "DecodeParms";
// Signature dictionaries (12.8.1, Table 252).
constexpr std::string_view kType = "Type";
constexpr std::string_view kTypeSig = "Sig";
constexpr std::string_view kFilter = "Filter";
constexpr std::string_view kSigHandler = "Adobe.PPKLite";
constexpr std::string_view kSubFilter = "SubFilter";
constexpr std::string_view kSigSubFilter = "adbe.x509.rsa_sha1";
constexpr std::string_view kContents = "Contents";
constexpr std::string_view kByteRange = "ByteRange";
constexpr std::string_view kCert = "Cert";
constexpr std::string_view kSigName = "Name";
constexpr std::string_view kSigDate = "M";
constexpr std::string_view kLocation = "Location";
constexpr std::string_view kReason = "Reason";
constexpr std::string_view kContactInfo = "ContactInfo";
// This library's own /MK entries: the separation colour space (a resource name of /DR
// /ColorSpace) of a one-component /BC or /BG.
constexpr std::string_view kMKBorderColorSpace = "KavoBCColorSpace";
constexpr std::string_view kMKBackgroundColorSpace = "KavoBGColorSpace";

}  // namespace formkey

namespace formflag {

// Field flags common to all fields (Table 221), bit values.
constexpr int32_t kReadOnly = 1;
// Button fields (Table 226).
constexpr int32_t kRadio = 1 << 15;       // bit 16
constexpr int32_t kPushbutton = 1 << 16;  // bit 17

// ---- values and appearances ----
// Text fields (Table 228).
constexpr int32_t kMultiline = 1 << 12;  // bit 13
constexpr int32_t kPassword = 1 << 13;   // bit 14
constexpr int32_t kFileSelect = 1 << 20;  // bit 21
constexpr int32_t kComb = 1 << 24;        // bit 25
// Choice fields (Table 230).
constexpr int32_t kCombo = 1 << 17;        // bit 18
constexpr int32_t kComboEdit = 1 << 18;    // bit 19
constexpr int32_t kMultiSelect = 1 << 21;  // bit 22

// Annotation flags (12.5.3, Table 165).
constexpr int32_t kAnnotHidden = 2;
constexpr int32_t kAnnotPrint = 4;
constexpr int32_t kAnnotNoView = 32;

// ---- field editing ----
// Text field flags (Table 228) as bit numbers (1-based), the way hosts name them.
constexpr int32_t kBitMultiline = 13;
constexpr int32_t kBitPassword = 14;
constexpr int32_t kBitFileSelect = 21;
constexpr int32_t kBitDoNotSpellCheck = 23;
constexpr int32_t kBitDoNotScroll = 24;
constexpr int32_t kBitComb = 25;
// A new push button (Table 226, bit 17) and a new signature field's /SigFlags (Table 219:
// SignaturesExist | AppendOnly).
constexpr int32_t kNewPushButtonFlags = kPushbutton;
constexpr int32_t kNewSignatureFlags = 3;

}  // namespace formflag

// Field type codes of the field list.
enum TPDFFieldType : uint8_t {
  kFieldUnknown = 0,
  kFieldText = 1,
  kFieldPushButton = 2,
  kFieldCheckBox = 3,
  kFieldRadioButton = 4,
  kFieldChoice = 5,
  kFieldSignature = 6,
};
