/*
 * Reads a file's version resource into TVersionInfo and decides whether an installed file should
 * replace an existing one. TVersionResource::Refresh clears the texts, loads the resource of
 * FileName and fills the texts from the fixed numbers and from the string table chosen by Language
 * and CharacterSet; every setter calls it. The overwrite decision runs through Decide, which reads
 * versions through the one global reader. Each query therefore repoints that reader's FileName and
 * leaves its VersionInfo describing the last file read.
 */
#include "support/cmp_TVersion.h"

#include <cstring>
#include <functional>
#include <vector>

#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_Strings.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/system_info.h"
#include "win/version_info.h"

namespace support {

namespace {

// Stored-test for the FileName property; the streaming code hands over the object as a TObject,
// and the test is registered only on TVersionResource.
bool FileNameIsStored(const vcl::TObject* obj) {
  return static_cast<const TVersionResource*>(obj)->FileNameStored();
}

// One identifier per TVersionLanguage enumerator, in declaration order, so LanguageIdentifier
// indexes it directly; reordering either list breaks the pairing.
constexpr unsigned kLanguageIdentifiers[] = {
    1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039,
    1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054,
    1055, 1056, 1057, 2052, 2055, 2057, 2058, 2060, 2064, 2067, 2068, 2070, 2074, 3084, 4108};
// The same pairing for TVersionCharacterSet; csMultilingual, the eighth enumerator, reads 1252
// here.
constexpr unsigned kCodePages[] = {0,    932,  949,  950,  1200, 1250,
                                   1251, 1252, 1253, 1254, 1255, 1256};

// The buffer has a spare zeroed byte, and the returned length sizes the string, so a truncated
// name still ends inside the buffer.
AnsiString ProgramFileName() {
  char name[win::MAX_PATH + 1] = {};
  const win::DWORD length = win::GetModuleFileName(nullptr, name, win::MAX_PATH);
  return AnsiString(name, length);
}

AnsiString VersionText(win::DWORD high, win::DWORD low) {
  return rtl::IntToStr(high >> 16) + "." + rtl::IntToStr(high & 0xFFFF) + "." +
         rtl::IntToStr(low >> 16) + "." + rtl::IntToStr(low & 0xFFFF);
}

// Combined codes are matched whole, so an unlisted combination yields "Unknown".
AnsiString FileOSText(win::DWORD os) {
  switch (os) {
    case 0x00000001: return "Windows 3.0 or later";
    case 0x00000002: return "16 bit OS/2 Presentation Manager";
    case 0x00000003: return "32 bit OS/2 Presentation Manager";
    case 0x00000004: return "32 bit Windows";
    case 0x00010000: return "MS-Dos";
    case 0x00010001: return "Windows 3.0 or later with MS-Dos";
    case 0x00010004: return "32 bit Windows with MS-Dos";
    case 0x00020000: return "16 bit OS/2";
    case 0x00020002: return "16 bit OS/2 with Presentation Manager";
    case 0x00030000: return "32 bit OS/2";
    case 0x00030003: return "32 bit OS/2 with Presentation Manager";
    case 0x00040000: return "Windows NT";
    case 0x00040004: return "Windows NT with 32 bit Windows";
    default: return "Unknown";
  }
}

constexpr win::DWORD kDriver = 3, kFont = 4;

AnsiString FileTypeText(win::DWORD type) {
  switch (type) {
    case 1: return "Application";
    case 2: return "Dynamic-Link Library";
    case kDriver: return "Device Driver";
    case kFont: return "Font";
    case 5: return "Virtual Device Driver";
    case 7: return "Static-Link Library";
    default: return "Unknown";
  }
}

// Subtypes mean something only for drivers and fonts: subtype n picks entry n-1 (driver subtype 4
// gives "Display"), numbers out of range give "Unknown", and other file types get an empty text.
AnsiString FileSubTypeText(win::DWORD type, win::DWORD subType) {
  static const char* const drivers[] = {"Printer", "Keyboard", "Language", "Display",
                                        "Mouse",   "Network",  "System",   "Installable",
                                        "Sound",   "Communications"};
  static const char* const fonts[] = {"Raster", "Vector", "TrueType"};
  if (type == kDriver) return subType >= 1 && subType <= 10 ? drivers[subType - 1] : "Unknown";
  if (type == kFont) return subType >= 1 && subType <= 3 ? fonts[subType - 1] : "Unknown";
  return "";
}

// The strings of a string table and the fields they fill.
struct StringField {
  const char* name;
  AnsiString TVersionInfo::*field;
};

// Created lazily by GlobalVersionResource and reset to null by FreeGlobalVersionResource.
TVersionResource* global = nullptr;

// Directories do not count as files.
bool FileExists(const AnsiString& name) {
  const win::DWORD attributes = win::GetFileAttributes(name.c_str());
  return attributes != win::INVALID_FILE_ATTRIBUTES &&
         (attributes & win::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A blank or all-space name counts as absent without asking the file system.
bool TargetExists(const AnsiString& target) {
  return !rtl::Trim(target).empty() && FileExists(target);
}

// Repoints the shared reader at file and returns a copy of its version text, which stays valid
// after the reader moves on; empty when the file has no version resource.
AnsiString FileVersionOf(const AnsiString& file) {
  TVersionResource* reader = GlobalVersionResource();
  reader->SetFileName(file);
  return reader->VersionInfo()->FileVersion();
}

// A file opened for reading with all sharing allowed, closed when it goes.
class OpenedFile {
public:
  // Read access with every sharing flag, so a file another program holds open can still be dated;
  // a failure leaves INVALID_HANDLE_VALUE, which IsOpen checks.
  explicit OpenedFile(const AnsiString& name)
      : handle_(win::CreateFile(name.c_str(), win::GENERIC_READ,
                                win::FILE_SHARE_READ | win::FILE_SHARE_WRITE |
                                    win::FILE_SHARE_DELETE,
                                nullptr, win::OPEN_EXISTING, 0, nullptr)) {}
  ~OpenedFile() {
    if (IsOpen()) win::CloseHandle(handle_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  bool IsOpen() const { return handle_ != win::INVALID_HANDLE_VALUE; }
  // The last-write time as GetFileDate gives it, clamped to what DOS holds.
  bool Date(rtl::TDateTime& date) const { return GetFileDate(handle_, date); }

private:
  win::HANDLE handle_;
};

// False when the file cannot be opened or its date cannot be read.
bool FileDateOf(const AnsiString& name, rtl::TDateTime& date) {
  const OpenedFile file(name);
  return file.IsOpen() && file.Date(date);
}

// The decision for the target against a source whose version and date (false when
// its file cannot be opened) are asked only when the rule needs them, version first.
int Decide(TOverwriteType mode, const AnsiString& target,
           const std::function<AnsiString()>& sourceVersion,
           const std::function<bool(rtl::TDateTime&)>& sourceDate) {
  // Makes sure the shared reader exists before any rule runs, even a rule that reads no versions.
  GlobalVersionResource();
  switch (mode) {
    case owAlways: return 2;
    // owNever replaces only a target that is not there.
    case owNever: return TargetExists(target) ? 3 : 2;
    case owVersion:
    case owVersionDate: {
      // The source version is copied before FileVersionOf repoints the shared reader at the
      // target, so the second read cannot overwrite the first.
      const AnsiString source = sourceVersion();
      // Read before the existence check; a missing target just leaves the reader with empty texts.
      const AnsiString targetVersion = FileVersionOf(target);
      // A target that is not there is replaced, whatever the versions say.
      if (!TargetExists(target)) return 2;
      // Shifts CompareVersions into decision codes: equal 0 becomes 1, source greater 1 becomes 2
      // (replace), target greater 2 becomes 3 (keep).
      const int decision = TVersionResource::CompareVersions(source, targetVersion) + 1;
      // owVersionDate settles equal versions by date; any other outcome, and every owVersion
      // outcome, returns here.
      if (mode == owVersion || decision != 1) return decision;
      [[fallthrough]];
    }
    case owDate: {
      rtl::TDateTime source = 0, targetDate = 0;
      // A missing date on either side gives 0, no decision.
      if (!sourceDate(source) || !FileDateOf(target, targetDate)) return 0;
      // A newer source replaces the target, equal dates give 1, and an older source keeps the
      // target.
      if (source > targetDate) return 2;
      return source == targetDate ? 1 : 3;
    }
    default: return 0;
  }
}

}  // namespace

// No range check: the value must be one of the enumerators.
unsigned LanguageIdentifier(TVersionLanguage language) { return kLanguageIdentifiers[language]; }
unsigned CodePageOf(TVersionCharacterSet characterSet) { return kCodePages[characterSet]; }

void TVersionInfo::Clear() {
  for (AnsiString* text :
       {&comment_, &companyName_, &fileDescription_, &fileVersion_, &internalName_,
        &legalCopyright_, &legalTradeMarks_, &originalFileName_, &privateBuild_, &productName_,
        &productVersion_, &specialBuild_, &fileOS_, &fileType_, &fileSubType_})
    text->clear();
}

// Every text is NotStored: it comes from the file when read, never from a form.
VCL_CLASS_IMPLEMENT(TVersionInfo,
                    vcl::Property<&TVersionInfo::Comment>("Comment").NotStored(),
                    vcl::Property<&TVersionInfo::CompanyName>("CompanyName").NotStored(),
                    vcl::Property<&TVersionInfo::FileDescription>("FileDescription").NotStored(),
                    vcl::Property<&TVersionInfo::FileVersion>("FileVersion").NotStored(),
                    vcl::Property<&TVersionInfo::InternalName>("InternalName").NotStored(),
                    vcl::Property<&TVersionInfo::LegalCopyright>("LegalCopyright").NotStored(),
                    vcl::Property<&TVersionInfo::LegalTradeMarks>("LegalTradeMarks").NotStored(),
                    vcl::Property<&TVersionInfo::OriginalFileName>("OriginalFileName").NotStored(),
                    vcl::Property<&TVersionInfo::PrivateBuild>("PrivateBuild").NotStored(),
                    vcl::Property<&TVersionInfo::ProductName>("ProductName").NotStored(),
                    vcl::Property<&TVersionInfo::ProductVersion>("ProductVersion").NotStored(),
                    vcl::Property<&TVersionInfo::SpecialBuild>("SpecialBuild").NotStored(),
                    vcl::Property<&TVersionInfo::FileOS>("FileOS").NotStored(),
                    vcl::Property<&TVersionInfo::FileType>("FileType").NotStored(),
                    vcl::Property<&TVersionInfo::FileSubType>("FileSubType").NotStored());

// The defaults match Construct, so unchanged Language and CharacterSet are not written; FileName
// is written only when FileNameIsStored allows it.
VCL_CLASS_IMPLEMENT(
    TVersionResource,
    vcl::Property<&TVersionResource::FileName, &TVersionResource::SetFileName>("FileName")
        .Stored(&FileNameIsStored),
    vcl::Property<&TVersionResource::Language, &TVersionResource::SetLanguage>("Language")
        .Default(lnUSEnglish),
    vcl::Property<&TVersionResource::CharacterSet, &TVersionResource::SetCharacterSet>(
        "CharacterSet")
        .Default(csMultilingual),
    vcl::Property<&TVersionResource::VersionInfo>("VersionInfo"));

void TVersionResource::Construct(vcl::TComponent* owner) {
  inherited::Construct(owner);
  // versionInfo_ must exist before Refresh, which clears it first.
  versionInfo_ = TVersionInfo::Create();
  fileName_ = ProgramFileName();
  notOwnFile_ = false;
  language_ = lnUSEnglish;
  characterSet_ = csMultilingual;
  Refresh();
}

void TVersionResource::Destroy() {
  vcl::FreeAndNil(versionInfo_);
  inherited::Destroy();
}

void TVersionResource::SetFileName(const AnsiString& fileName) {
  fileName_ = fileName;
  // An exact string comparison, so the program's own path spelled in a different letter case
  // counts as another file.
  notOwnFile_ = fileName != ProgramFileName();
  Refresh();
}

void TVersionResource::SetLanguage(TLanguage language) {
  language_ = language;
  Refresh();
}

void TVersionResource::SetCharacterSet(TCharacterSet characterSet) {
  characterSet_ = characterSet;
  Refresh();
}

// Example: lnUSEnglish (1033) and csMultilingual (1252) give "\StringFileInfo\040904E4\".
AnsiString TVersionResource::StringPath() const {
  return "\\StringFileInfo\\" + rtl::IntToHex(uint64_t{LanguageIdentifier(language_)}, 4) +
         rtl::IntToHex(uint64_t{CodePageOf(characterSet_)}, 4) + "\\";
}

void TVersionResource::Refresh() {
  // Clearing first means a failed read never leaves the texts of an earlier file behind.
  versionInfo_->Clear();
  win::DWORD handle = 0;
  const win::DWORD size = win::GetFileVersionInfoSize(fileName_.c_str(), &handle);
  // Zero means no resource or an unreadable file; the texts stay empty.
  if (size == 0) return;
  std::vector<uint8_t> block(size);
  if (win::GetFileVersionInfo(fileName_.c_str(), handle, size, block.data()))
    ParseVersionBlock(block.data());
}

void TVersionResource::ParseVersionBlock(const void* block) {
  void* value = nullptr;
  win::UINT length = 0;
  // The root query gives the fixed info; a block too short to hold it returns with every text
  // still empty.
  if (!win::VerQueryValue(block, "\\", &value, &length) ||
      length < sizeof(win::VS_FIXEDFILEINFO))
    return;
  win::VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  TVersionInfo& info = *versionInfo_;
  // FileVersion always comes from the fixed numbers, never from the string table, so
  // CompareVersions always sees this dotted numeric form.
  info.fileVersion_ = VersionText(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
  // ProductVersion is set here and then overwritten by the string table's entry when the chosen
  // table has one.
  info.productVersion_ = VersionText(fixed.dwProductVersionMS, fixed.dwProductVersionLS);
  info.fileOS_ = FileOSText(fixed.dwFileOS);
  info.fileType_ = FileTypeText(fixed.dwFileType);
  info.fileSubType_ = FileSubTypeText(fixed.dwFileType, fixed.dwFileSubtype);

  static const StringField strings[] = {
      {"Comments", &TVersionInfo::comment_},
      {"CompanyName", &TVersionInfo::companyName_},
      {"FileDescription", &TVersionInfo::fileDescription_},
      {"InternalName", &TVersionInfo::internalName_},
      {"LegalCopyright", &TVersionInfo::legalCopyright_},
      {"LegalTradeMarks", &TVersionInfo::legalTradeMarks_},
      {"OriginalFileName", &TVersionInfo::originalFileName_},
      {"PrivateBuild", &TVersionInfo::privateBuild_},
      {"ProductName", &TVersionInfo::productName_},
      {"ProductVersion", &TVersionInfo::productVersion_},
      {"SpecialBuild", &TVersionInfo::specialBuild_},
  };
  const AnsiString path = StringPath();
  // Only entries present under the chosen language and code page are copied; a resource written
  // for another pair leaves these texts empty.
  for (const StringField& s : strings)
    if (win::VerQueryValue(block, (path + s.name).c_str(), &value, &length))
      info.*s.field = static_cast<const char*>(value);
}

// Fields are compared in turn from the first: two numeric fields compare as numbers ("10" beats
// "9"), any other pair compares as text.
int TVersionResource::CompareVersions(const AnsiString& a, const AnsiString& b) {
  int i = 1;
  AnsiString fieldA = ExtractField(a, i, '.'), fieldB = ExtractField(b, i, '.');
  while (!fieldA.empty() && !fieldB.empty()) {
    int numberA = 0, numberB = 0;
    if (rtl::TryStrToInt(fieldA, numberA) && rtl::TryStrToInt(fieldB, numberB)) {
      if (numberB > numberA) return 2;
      if (numberA > numberB) return 1;
    } else {
      const int order = fieldA.compare(fieldB);
      if (order < 0) return 2;
      if (order > 0) return 1;
    }
    ++i;
    fieldA = ExtractField(a, i, '.');
    fieldB = ExtractField(b, i, '.');
  }
  // When one version runs out first, the longer one wins: "1.2" against "1.2.1" gives 2.
  if (fieldA.empty() && fieldB.empty()) return 0;
  return fieldB.empty() ? 1 : 2;
}

// The source's version and date are read from its file only when the rule asks for them.
int TVersionResource::IsFileNewerByName(const AnsiString& source, const AnsiString& target,
                                        TOverwriteType mode) {
  return Decide(mode, target, [&] { return FileVersionOf(source); },
                [&](rtl::TDateTime& date) { return FileDateOf(source, date); });
}

// For a source whose version text and date are already known; the date is always reported as
// available.
int TVersionResource::IsFileNewer(const AnsiString& sourceVersion, const AnsiString& target,
                                  TOverwriteType mode, rtl::TDateTime sourceDate) {
  return Decide(mode, target, [&] { return sourceVersion; },
                [&](rtl::TDateTime& date) {
                  date = sourceDate;
                  return true;
                });
}

TVersionResource* GlobalVersionResource() {
  // Created without an owner, so nothing frees it except FreeGlobalVersionResource.
  if (!global) global = TVersionResource::Create(nullptr);
  return global;
}

// Nulls the pointer, so a later use makes a new reader.
void FreeGlobalVersionResource() { vcl::FreeAndNil(global); }

}  // namespace support
