// The PDF names this library reads and writes: dictionary keys, the names they take as values,
// and flag bits, grouped by the table of ISO 32000-1 they come from. Every layer spells PDF
// names through these constants; a key that has several meanings in different tables has one
// constant per table (kEncryptV, kV).
#pragma once

#include <cstdint>
#include <string_view>

namespace pdfkey {

// Stream dictionaries (7.3.8.2, Table 5) and the standard filters (7.4, Table 6); inline-image
// abbreviations of filter names and /DecodeParms (8.9.7, Tables 92 and 94).
constexpr std::string_view kLength = "Length";
constexpr std::string_view kFilter = "Filter";
constexpr std::string_view kDecodeParms = "DecodeParms";
constexpr std::string_view kDP = "DP";
constexpr std::string_view kFlateDecode = "FlateDecode";
constexpr std::string_view kLZWDecode = "LZWDecode";
constexpr std::string_view kASCII85Decode = "ASCII85Decode";
constexpr std::string_view kASCIIHexDecode = "ASCIIHexDecode";
constexpr std::string_view kRunLengthDecode = "RunLengthDecode";
constexpr std::string_view kCrypt = "Crypt";
constexpr std::string_view kFl = "Fl";
constexpr std::string_view kLZW = "LZW";
constexpr std::string_view kA85 = "A85";
constexpr std::string_view kAHx = "AHx";
constexpr std::string_view kRL = "RL";

// Filter parameters: predictors (7.4.4.4, Table 10), LZW (Table 9) and the Crypt filter
// (7.4.10, Table 14).
constexpr std::string_view kPredictor = "Predictor";
constexpr std::string_view kColors = "Colors";
constexpr std::string_view kBitsPerComponent = "BitsPerComponent";
constexpr std::string_view kColumns = "Columns";
constexpr std::string_view kEarlyChange = "EarlyChange";
constexpr std::string_view kCryptFilterName = "Name";
constexpr std::string_view kIdentity = "Identity";  // the crypt filter that leaves data as it is

// File trailer (7.5.5, Table 15), cross-reference streams (7.5.8.2, Table 17) and hybrid files
// (7.5.8.4, Table 19).
constexpr std::string_view kSize = "Size";
constexpr std::string_view kPrev = "Prev";
constexpr std::string_view kRoot = "Root";
constexpr std::string_view kEncrypt = "Encrypt";
constexpr std::string_view kInfo = "Info";
constexpr std::string_view kID = "ID";
constexpr std::string_view kXRef = "XRef";  // /Type of a cross-reference stream
constexpr std::string_view kIndex = "Index";
constexpr std::string_view kXRefWidths = "W";
constexpr std::string_view kXRefStm = "XRefStm";

// Object streams (7.5.7, Table 16).
constexpr std::string_view kObjStm = "ObjStm";
constexpr std::string_view kObjStmCount = "N";
constexpr std::string_view kFirst = "First";

// Encryption dictionaries (7.6.1, Table 20), the standard security handler (7.6.3.2, Table 21)
// and crypt filters (7.6.5, Table 25).
constexpr std::string_view kStandard = "Standard";
constexpr std::string_view kSubFilter = "SubFilter";
constexpr std::string_view kEncryptV = "V";
constexpr std::string_view kEncryptLength = "Length";  // in bits; in bytes in a crypt filter
constexpr std::string_view kCF = "CF";
constexpr std::string_view kStmF = "StmF";
constexpr std::string_view kStrF = "StrF";
constexpr std::string_view kEncryptR = "R";
constexpr std::string_view kEncryptO = "O";
constexpr std::string_view kEncryptU = "U";
constexpr std::string_view kOE = "OE";
constexpr std::string_view kUE = "UE";
constexpr std::string_view kEncryptP = "P";
constexpr std::string_view kPerms = "Perms";
constexpr std::string_view kEncryptMetadata = "EncryptMetadata";
constexpr std::string_view kCFM = "CFM";
constexpr std::string_view kAuthEvent = "AuthEvent";
constexpr std::string_view kDocOpen = "DocOpen";
constexpr std::string_view kNone = "None";
constexpr std::string_view kV2 = "V2";
constexpr std::string_view kAESV2 = "AESV2";
constexpr std::string_view kAESV3 = "AESV3";
constexpr std::string_view kStdCF = "StdCF";        // the name this library gives its one crypt filter
constexpr std::string_view kMetadata = "Metadata";  // /Type of a metadata stream (14.3.2, Table 315)

// Catalog (7.7.2, Table 28) and developer extensions (7.12.2, Table 284).
constexpr std::string_view kCatalog = "Catalog";
constexpr std::string_view kPages = "Pages";
constexpr std::string_view kNames = "Names";
constexpr std::string_view kExtensions = "Extensions";
constexpr std::string_view kPermissions = "Perms";  // the permissions dictionary (12.8.4, Table 258)
constexpr std::string_view kADBE = "ADBE";
constexpr std::string_view kBaseVersion = "BaseVersion";
constexpr std::string_view kExtensionLevel = "ExtensionLevel";
constexpr std::string_view kOutlines = "Outlines";  // also the outline dictionary's /Type
constexpr std::string_view kDests = "Dests";        // also the /Names entry for named destinations
constexpr std::string_view kPageLabels = "PageLabels";

// Name trees and number trees (7.9.6, Table 36; 7.9.7, Table 37).
constexpr std::string_view kTreeNames = "Names";
constexpr std::string_view kNums = "Nums";
constexpr std::string_view kLimits = "Limits";

// Page tree nodes and page objects (7.7.3, Tables 29 and 30).
constexpr std::string_view kType = "Type";
constexpr std::string_view kPage = "Page";
constexpr std::string_view kKids = "Kids";
constexpr std::string_view kCount = "Count";
constexpr std::string_view kParent = "Parent";
constexpr std::string_view kMediaBox = "MediaBox";
constexpr std::string_view kCropBox = "CropBox";
constexpr std::string_view kRotate = "Rotate";
constexpr std::string_view kResources = "Resources";
constexpr std::string_view kContents = "Contents";
constexpr std::string_view kAnnots = "Annots";
constexpr std::string_view kTrimBox = "TrimBox";
constexpr std::string_view kBleedBox = "BleedBox";
constexpr std::string_view kArtBox = "ArtBox";
constexpr std::string_view kThumb = "Thumb";
constexpr std::string_view kGroup = "Group";

// Resource dictionaries (7.8.3, Table 33) and procedure sets (14.2).
constexpr std::string_view kFont = "Font";
constexpr std::string_view kXObject = "XObject";
constexpr std::string_view kProperties = "Properties";
constexpr std::string_view kExtGState = "ExtGState";
constexpr std::string_view kShading = "Shading";
constexpr std::string_view kColorSpace = "ColorSpace";
constexpr std::string_view kPattern = "Pattern";
constexpr std::string_view kProcSet = "ProcSet";
constexpr std::string_view kProcSetPDF = "PDF";
constexpr std::string_view kProcSetText = "Text";
constexpr std::string_view kProcSetImageB = "ImageB";
constexpr std::string_view kProcSetImageC = "ImageC";
constexpr std::string_view kProcSetImageI = "ImageI";
constexpr std::string_view kProcSets[] = {kProcSetPDF, kProcSetText, kProcSetImageB, kProcSetImageC, kProcSetImageI};

// Colour spaces (8.6) and sampled and exponential functions (7.10, Tables 38 and 40).
constexpr std::string_view kDeviceGray = "DeviceGray";
constexpr std::string_view kDeviceRGB = "DeviceRGB";
constexpr std::string_view kDeviceCMYK = "DeviceCMYK";
constexpr std::string_view kSeparation = "Separation";
constexpr std::string_view kFunctionType = "FunctionType";
constexpr std::string_view kDomain = "Domain";
constexpr std::string_view kRange = "Range";
constexpr std::string_view kC0 = "C0";
constexpr std::string_view kC1 = "C1";
constexpr std::string_view kFunctionExponent = "N";

// Form XObjects (8.10.2, Table 95).
constexpr std::string_view kSubtype = "Subtype";
constexpr std::string_view kSubtypeForm = "Form";
constexpr std::string_view kBBox = "BBox";
constexpr std::string_view kMatrix = "Matrix";
constexpr std::string_view kFormType = "FormType";
constexpr std::string_view kTypeXObject = "XObject";

// Group attributes and transparency groups (8.10.3, Table 96; 11.6.6, Table 147).
constexpr std::string_view kGroupType = "S";
constexpr std::string_view kGroupTransparency = "Transparency";
constexpr std::string_view kGroupColorSpace = "CS";
constexpr std::string_view kGroupIsolated = "I";
constexpr std::string_view kGroupKnockout = "K";

// Fonts (9.6.2, Table 111; 9.7.4, Table 117; 9.7.6, Table 121), their descriptors (9.8,
// Tables 122 and 124) and CID system information (9.7.3, Table 116).
constexpr std::string_view kBaseFont = "BaseFont";
constexpr std::string_view kFirstChar = "FirstChar";
constexpr std::string_view kLastChar = "LastChar";
constexpr std::string_view kWidths = "Widths";
constexpr std::string_view kEncoding = "Encoding";
constexpr std::string_view kToUnicode = "ToUnicode";
constexpr std::string_view kDescendantFonts = "DescendantFonts";
constexpr std::string_view kCIDSystemInfo = "CIDSystemInfo";
constexpr std::string_view kRegistry = "Registry";
constexpr std::string_view kOrdering = "Ordering";
constexpr std::string_view kSupplement = "Supplement";
constexpr std::string_view kDW = "DW";
constexpr std::string_view kCIDWidths = "W";
constexpr std::string_view kCIDToGIDMap = "CIDToGIDMap";
constexpr std::string_view kType1 = "Type1";
constexpr std::string_view kMMType1 = "MMType1";
constexpr std::string_view kTrueType = "TrueType";
constexpr std::string_view kType3 = "Type3";
constexpr std::string_view kType0 = "Type0";
constexpr std::string_view kCIDFontType0 = "CIDFontType0";
constexpr std::string_view kCIDFontType2 = "CIDFontType2";
constexpr std::string_view kWinAnsiEncoding = "WinAnsiEncoding";
constexpr std::string_view kMacRomanEncoding = "MacRomanEncoding";
constexpr std::string_view kIdentityH = "Identity-H";
constexpr std::string_view kFontDescriptor = "FontDescriptor";
constexpr std::string_view kFontName = "FontName";
constexpr std::string_view kFlags = "Flags";
constexpr std::string_view kFontBBox = "FontBBox";
constexpr std::string_view kItalicAngle = "ItalicAngle";
constexpr std::string_view kAscent = "Ascent";
constexpr std::string_view kDescent = "Descent";
constexpr std::string_view kCapHeight = "CapHeight";
constexpr std::string_view kStemV = "StemV";
constexpr std::string_view kFontFile = "FontFile";
constexpr std::string_view kFontFile2 = "FontFile2";
constexpr std::string_view kFontFile3 = "FontFile3";
constexpr std::string_view kLength1 = "Length1";
constexpr std::string_view kMissingWidth = "MissingWidth";
constexpr std::string_view kLength2 = "Length2";
constexpr std::string_view kLength3 = "Length3";
constexpr std::string_view kMaxWidth = "MaxWidth";
constexpr std::string_view kAvgWidth = "AvgWidth";
// Type 3 fonts (9.6.5, Table 112).
constexpr std::string_view kCharProcs = "CharProcs";
constexpr std::string_view kFontMatrix = "FontMatrix";
// Encoding dictionaries (9.6.6.1, Table 114).
constexpr std::string_view kBaseEncoding = "BaseEncoding";
constexpr std::string_view kDifferences = "Differences";

// Document information (14.3.3, Table 317).
constexpr std::string_view kTitle = "Title";
constexpr std::string_view kAuthor = "Author";
constexpr std::string_view kSubject = "Subject";
constexpr std::string_view kKeywords = "Keywords";
constexpr std::string_view kCreator = "Creator";
constexpr std::string_view kProducer = "Producer";
constexpr std::string_view kCreationDate = "CreationDate";
constexpr std::string_view kModDate = "ModDate";

// Linearization parameters (F.2.2, Table F.1).
constexpr std::string_view kLinearized = "Linearized";

// Annotation dictionaries (12.5.2, Table 164), markup annotations (12.5.6.2, Table 170),
// widgets (12.5.6.19, Table 188) and their appearance characteristics (Table 189).
constexpr std::string_view kAnnot = "Annot";
constexpr std::string_view kSubtypeWidget = "Widget";
constexpr std::string_view kSubtypeLink = "Link";
constexpr std::string_view kRect = "Rect";
constexpr std::string_view kP = "P";
constexpr std::string_view kNM = "NM";
constexpr std::string_view kLastModified = "M";
constexpr std::string_view kF = "F";
constexpr std::string_view kAP = "AP";
constexpr std::string_view kAS = "AS";
constexpr std::string_view kMK = "MK";
constexpr std::string_view kBS = "BS";
constexpr std::string_view kA = "A";
constexpr std::string_view kH = "H";  // highlighting mode
constexpr std::string_view kBorder = "Border";
constexpr std::string_view kAnnotColor = "C";
// Text annotations (12.5.6.4, Table 172), their icons, and pop-ups (12.5.6.14, Table 183).
constexpr std::string_view kSubtypeText = "Text";
constexpr std::string_view kSubtypePopup = "Popup";
constexpr std::string_view kSubtypeStamp = "Stamp";
constexpr std::string_view kTextIcon = "Name";
constexpr std::string_view kOpen = "Open";
constexpr std::string_view kPopup = "Popup";
constexpr std::string_view kTextIcons[] = {"Note", "Comment", "Help", "Insert", "Key", "NewParagraph", "Paragraph"};
constexpr std::string_view kMKRotation = "R";
constexpr std::string_view kMKBorderColor = "BC";
constexpr std::string_view kMKBackground = "BG";
constexpr std::string_view kMKCaption = "CA";
constexpr std::string_view kMKIcon = "I";
constexpr std::string_view kMKRolloverIcon = "RI";
constexpr std::string_view kMKDownIcon = "IX";
constexpr std::string_view kMKTextPosition = "TP";
constexpr std::string_view kMKIconFit = "IF";
// This library's own /MK entries: the separation colour space (a resource name of /DR
// /ColorSpace) of a one-component /BC or /BG.
constexpr std::string_view kMKBorderColorSpace = "KavoBCColorSpace";
constexpr std::string_view kMKBackgroundColorSpace = "KavoBGColorSpace";

// Border style dictionaries (12.5.4, Table 166) and the border styles they name.
constexpr std::string_view kBSType = "Border";
constexpr std::string_view kBSWidth = "W";
constexpr std::string_view kBSStyle = "S";
constexpr std::string_view kBSDash = "D";
constexpr std::string_view kBorderSolid = "S";
constexpr std::string_view kBorderDashed = "D";
constexpr std::string_view kBorderBeveled = "B";
constexpr std::string_view kBorderInset = "I";
constexpr std::string_view kBorderUnderline = "U";

// Appearance dictionaries (12.5.5, Table 168).
constexpr std::string_view kAPNormal = "N";
constexpr std::string_view kAPRollover = "R";
constexpr std::string_view kAPDown = "D";

// Destinations (12.3.2.2, Table 151), outline dictionaries and items (12.3.3, Tables 152 and
// 153; their /Parent and /Count are kParent and kCount) and page labels (12.4.2, Table 159).
constexpr std::string_view kDestXYZ = "XYZ";
constexpr std::string_view kDestFit = "Fit";
constexpr std::string_view kDestFitH = "FitH";
constexpr std::string_view kDestFitV = "FitV";
constexpr std::string_view kDestFitR = "FitR";
constexpr std::string_view kDestFitB = "FitB";
constexpr std::string_view kDestFitBH = "FitBH";
constexpr std::string_view kDestFitBV = "FitBV";
// In the order of the destination type numbers (1 XYZ ... 8 FitBV).
constexpr std::string_view kDestTypes[] = {kDestXYZ,  kDestFit,  kDestFitH,  kDestFitV,
                                           kDestFitR, kDestFitB, kDestFitBH, kDestFitBV};
constexpr std::string_view kOutlineFirst = "First";
constexpr std::string_view kOutlineLast = "Last";
constexpr std::string_view kOutlineNext = "Next";
constexpr std::string_view kOutlinePrev = "Prev";
constexpr std::string_view kOutlineTitle = "Title";
constexpr std::string_view kDest = "Dest";
constexpr std::string_view kOutlineColor = "C";
constexpr std::string_view kOutlineFlags = "F";
constexpr std::string_view kLabelStyle = "S";
constexpr std::string_view kLabelPrefix = "P";
constexpr std::string_view kLabelStart = "St";
constexpr std::string_view kLabelDecimal = "D";
constexpr std::string_view kLabelUpperRoman = "R";
constexpr std::string_view kLabelLowerRoman = "r";
constexpr std::string_view kLabelUpperLetters = "A";
constexpr std::string_view kLabelLowerLetters = "a";

// Actions (12.6.2, Table 193; 12.6.4.7, Table 206; 12.6.4.16, Table 217).
constexpr std::string_view kAction = "Action";
constexpr std::string_view kActionType = "S";
constexpr std::string_view kActionJavaScript = "JavaScript";
constexpr std::string_view kActionURI = "URI";
constexpr std::string_view kActionGoTo = "GoTo";
constexpr std::string_view kActionLaunch = "Launch";
constexpr std::string_view kActionGoToR = "GoToR";
constexpr std::string_view kNewWindow = "NewWindow";
constexpr std::string_view kGoToDest = "D";
constexpr std::string_view kLaunchFile = "F";
constexpr std::string_view kJS = "JS";
constexpr std::string_view kURI = "URI";
// The mouse-up trigger names the field's own /A rather than an /AA entry.
constexpr std::string_view kTriggerMouseUp = "U";
// Form field triggers (12.6.3, Table 196).
constexpr std::string_view kTriggerKeystroke = "K";
constexpr std::string_view kTriggerFormat = "F";
constexpr std::string_view kTriggerValidate = "V";
constexpr std::string_view kTriggerCalculate = "C";

// Interactive form dictionary (12.7.2, Table 218).
constexpr std::string_view kAcroForm = "AcroForm";
constexpr std::string_view kFields = "Fields";
constexpr std::string_view kNeedAppearances = "NeedAppearances";
constexpr std::string_view kSigFlags = "SigFlags";
constexpr std::string_view kCO = "CO";
constexpr std::string_view kDR = "DR";

// Fields common to all field dictionaries (12.7.3.1, Table 220), variable text (Table 222),
// text fields (Table 229) and choice fields (Table 231).
constexpr std::string_view kFT = "FT";
constexpr std::string_view kT = "T";
constexpr std::string_view kTU = "TU";
constexpr std::string_view kFf = "Ff";
constexpr std::string_view kV = "V";
constexpr std::string_view kDV = "DV";
constexpr std::string_view kAA = "AA";
constexpr std::string_view kDA = "DA";
constexpr std::string_view kQ = "Q";
constexpr std::string_view kMaxLen = "MaxLen";
constexpr std::string_view kOpt = "Opt";
constexpr std::string_view kTI = "TI";  // choice fields: the first option shown
constexpr std::string_view kI = "I";
// Field type names (Table 220).
constexpr std::string_view kTypeButton = "Btn";
constexpr std::string_view kTypeText = "Tx";
constexpr std::string_view kTypeChoice = "Ch";
constexpr std::string_view kTypeSignature = "Sig";
// The appearance state every check box has besides its on states (12.7.4.2.3).
constexpr std::string_view kStateOff = "Off";

// Icon fit dictionaries (12.7.4.2.6, Table 247).
constexpr std::string_view kIFScaleWhen = "SW";
constexpr std::string_view kIFScaleType = "S";
constexpr std::string_view kIFAlign = "A";

// FDF catalog (12.7.7.3.2, Table 242): the FDF dictionary below the trailer's /Root.
constexpr std::string_view kFDF = "FDF";

// Signature dictionaries (12.8.1, Table 252; /Filter and /SubFilter above) and document
// timestamps (12.8.5).
constexpr std::string_view kTypeSig = "Sig";
constexpr std::string_view kDocTimeStamp = "DocTimeStamp";
constexpr std::string_view kSigHandler = "Adobe.PPKLite";
constexpr std::string_view kPubSecHandler = "Adobe.PubSec";
constexpr std::string_view kSigSubFilter = "adbe.x509.rsa_sha1";
constexpr std::string_view kByteRange = "ByteRange";
constexpr std::string_view kCert = "Cert";
constexpr std::string_view kSigName = "Name";
constexpr std::string_view kSigDate = "M";
constexpr std::string_view kLocation = "Location";
constexpr std::string_view kReason = "Reason";
constexpr std::string_view kContactInfo = "ContactInfo";

// Document-level entries of the catalog (7.7.2, Table 28; later versions' keys too), the
// name dictionary's trees (7.7.4, Table 31), page layouts and modes, and viewer preferences
// (12.2, Table 150).
constexpr std::string_view kVersion = "Version";
constexpr std::string_view kViewerPreferences = "ViewerPreferences";
constexpr std::string_view kPageLayout = "PageLayout";
constexpr std::string_view kPageMode = "PageMode";
constexpr std::string_view kThreads = "Threads";
constexpr std::string_view kOpenAction = "OpenAction";
constexpr std::string_view kCatalogURI = "URI";
constexpr std::string_view kStructTreeRoot = "StructTreeRoot";
constexpr std::string_view kMarkInfo = "MarkInfo";
constexpr std::string_view kLang = "Lang";
constexpr std::string_view kSpiderInfo = "SpiderInfo";
constexpr std::string_view kOutputIntents = "OutputIntents";
constexpr std::string_view kPieceInfo = "PieceInfo";
constexpr std::string_view kLegal = "Legal";
constexpr std::string_view kCollection = "Collection";
constexpr std::string_view kAF = "AF";
constexpr std::string_view kNeedsRendering = "NeedsRendering";
constexpr std::string_view kDPartRoot = "DPartRoot";
constexpr std::string_view kRequirements = "Requirements";
constexpr std::string_view kDSS = "DSS";
constexpr std::string_view kNamesJavaScript = "JavaScript";
constexpr std::string_view kEmbeddedFiles = "EmbeddedFiles";
constexpr std::string_view kSinglePage = "SinglePage";
constexpr std::string_view kOneColumn = "OneColumn";
constexpr std::string_view kTwoColumnLeft = "TwoColumnLeft";
constexpr std::string_view kTwoColumnRight = "TwoColumnRight";
constexpr std::string_view kUseNone = "UseNone";
constexpr std::string_view kUseOutlines = "UseOutlines";
constexpr std::string_view kUseThumbs = "UseThumbs";
constexpr std::string_view kFullScreen = "FullScreen";
constexpr std::string_view kHideToolbar = "HideToolbar";
constexpr std::string_view kHideMenubar = "HideMenubar";
constexpr std::string_view kHideWindowUI = "HideWindowUI";
constexpr std::string_view kFitWindow = "FitWindow";
constexpr std::string_view kCenterWindow = "CenterWindow";
constexpr std::string_view kDisplayDocTitle = "DisplayDocTitle";
constexpr std::string_view kNonFullScreenPageMode = "NonFullScreenPageMode";

// Named actions (12.6.4.11, Table 211) and the document's and pages' trigger events (12.6.3,
// Tables 195 and 197).
constexpr std::string_view kActionNamed = "Named";
constexpr std::string_view kNamedAction = "N";
constexpr std::string_view kTriggerDocClose = "DC";
constexpr std::string_view kTriggerWillSave = "WS";
constexpr std::string_view kTriggerDidSave = "DS";
constexpr std::string_view kTriggerWillPrint = "WP";
constexpr std::string_view kTriggerDidPrint = "DP";
constexpr std::string_view kTriggerPageOpen = "O";
constexpr std::string_view kTriggerPageClose = "C";

// File dictionaries (/Filespec, 7.11.3, Table 44), embedded file streams and their parameters (7.11.4,
// Tables 45 and 46), and metadata streams (14.3.2, Table 315).
constexpr std::string_view kFilespec = "Filespec";
constexpr std::string_view kFileSpecF = "F";
constexpr std::string_view kFileSpecUF = "UF";
constexpr std::string_view kEF = "EF";
constexpr std::string_view kEmbeddedFile = "EmbeddedFile";
constexpr std::string_view kParams = "Params";
constexpr std::string_view kParamsSize = "Size";
constexpr std::string_view kMetadataXML = "XML";

// Optional content (8.11.2, Table 98; 8.11.4, Tables 100 and 101) and the marked-content tag
// that makes content optional (8.11.3.2).
constexpr std::string_view kOCProperties = "OCProperties";
constexpr std::string_view kOCGs = "OCGs";
constexpr std::string_view kOCDefault = "D";
constexpr std::string_view kOrder = "Order";
constexpr std::string_view kOCG = "OCG";
constexpr std::string_view kOCName = "Name";
constexpr std::string_view kOC = "OC";

// Graphics state parameter dictionaries (8.4.5, Table 58).
constexpr std::string_view kSMask = "SMask";
constexpr std::string_view kFillAlpha = "ca";
constexpr std::string_view kStrokeAlpha = "CA";

// Image dictionaries (8.9.5, Table 89), the colour spaces images name (8.6.5.5, 8.6.6.3), and
// the parameters of the DCT and CCITT fax filters (7.4.8, Table 11; 7.4.9), with their
// inline-image abbreviations (Table 94).
constexpr std::string_view kSubtypeImage = "Image";
constexpr std::string_view kWidth = "Width";
constexpr std::string_view kHeight = "Height";
constexpr std::string_view kImageMask = "ImageMask";
constexpr std::string_view kMask = "Mask";
constexpr std::string_view kDecode = "Decode";
constexpr std::string_view kIndexed = "Indexed";
constexpr std::string_view kICCBased = "ICCBased";
constexpr std::string_view kICCComponents = "N";
constexpr std::string_view kCalGray = "CalGray";
constexpr std::string_view kCalRGB = "CalRGB";
constexpr std::string_view kDCTDecode = "DCTDecode";
constexpr std::string_view kCCITTFaxDecode = "CCITTFaxDecode";
constexpr std::string_view kDCT = "DCT";
constexpr std::string_view kCCF = "CCF";
constexpr std::string_view kCCITTK = "K";
constexpr std::string_view kRows = "Rows";
constexpr std::string_view kBlackIs1 = "BlackIs1";

// The mark of a content stream this library made and may draw into: /LC /Kavo.
constexpr std::string_view kLibraryContentKey = "LC";
constexpr std::string_view kLibraryContentName = "Kavo";

}  // namespace pdfkey

namespace pdfflag {

// The mask of a 1-based bit number, the way ISO 32000 numbers flag bits.
constexpr int32_t Bit(int32_t number) { return int32_t(1) << (number - 1); }

// Field flags common to all fields (12.7.3.1, Table 221).
constexpr int32_t kReadOnly = Bit(1);
// Button fields (12.7.4.2.1, Table 226).
constexpr int32_t kRadio = Bit(16);
constexpr int32_t kPushbutton = Bit(17);
// Text fields (12.7.4.3, Table 228), as bit numbers: hosts name them so.
constexpr int32_t kBitMultiline = 13;
constexpr int32_t kBitPassword = 14;
constexpr int32_t kBitFileSelect = 21;
constexpr int32_t kBitDoNotSpellCheck = 23;
constexpr int32_t kBitDoNotScroll = 24;
constexpr int32_t kBitComb = 25;
constexpr int32_t kMultiline = Bit(kBitMultiline);
constexpr int32_t kPassword = Bit(kBitPassword);
constexpr int32_t kFileSelect = Bit(kBitFileSelect);
constexpr int32_t kComb = Bit(kBitComb);
// Choice fields (12.7.4.4, Table 230).
constexpr int32_t kCombo = Bit(18);
constexpr int32_t kComboEdit = Bit(19);
constexpr int32_t kMultiSelect = Bit(22);
// A new push button, and a new signature field's /SigFlags (12.7.2, Table 219:
// SignaturesExist | AppendOnly).
constexpr int32_t kNewPushButtonFlags = kPushbutton;
constexpr int32_t kNewSignatureFlags = 3;

// Annotation flags (12.5.3, Table 165).
constexpr int32_t kAnnotHidden = Bit(2);
constexpr int32_t kAnnotPrint = Bit(3);
constexpr int32_t kAnnotNoRotate = Bit(5);
constexpr int32_t kAnnotNoView = Bit(6);

}  // namespace pdfflag
