// The version resource of a file (TVersionResource with its TVersionInfo) and the
// overwrite decision: whether an existing file is replaced by the one being
// installed, by version and by date.
#pragma once
#include <string>

#include "rtl/datetime.h"
#include "support/types_Tamberly.h"
#include "vcl/component.h"

namespace support {

using AnsiString = std::string;

// Languages of a version resource, each with its Windows language identifier.
VCL_ENUM(TVersionLanguage, lnArabic, lnBulgarian, lnCatalan, lnTraditionalChinese, lnCzech,
         lnDanish, lnGerman, lnGreek, lnUSEnglish, lnCastilianSpanish, lnFinnish, lnFrench,
         lnHebrew, lnHungarian, lnIcelandic, lnItalian, lnJapanese, lnKorean, lnDutch,
         lnNorwegianBokmal, lnPolish, lnBrazilianPortuguese, lnRhaetoRomanic, lnRomanian,
         lnRussian, lnCroatoSerbian, lnSlovak, lnAlbanian, lnSwedish, lnThai, lnTurkish, lnUrdu,
         lnBahasa, lnSimplifiedChinese, lnSwissGerman, lnUKEnglish, lnMexicanSpanish,
         lnBelgianFrench, lnSwissItalian, lnBelgianDutch, lnNorwegianNynorsk, lnPortuguese,
         lnSerboCroatian, lnCanadianFrench, lnSwissFrench)
// Code pages of a version resource's string table.
VCL_ENUM(TVersionCharacterSet, csASCII, csJapan, csKorea, csTaiwan, csUnicode, csLatin2,
         csCyrillic, csMultilingual, csGreek, csTurkish, csHebrew, csArabic)

unsigned LanguageIdentifier(TVersionLanguage language);  // lnUSEnglish 1033
unsigned CodePageOf(TVersionCharacterSet characterSet);  // csMultilingual 1252

// The texts of a version resource; all empty until a file with one is read.
class TVersionInfo : public vcl::TPersistent {
  VCL_CLASS(TVersionInfo, vcl::TPersistent)
public:
  const AnsiString& Comment() const { return comment_; }
  const AnsiString& CompanyName() const { return companyName_; }
  const AnsiString& FileDescription() const { return fileDescription_; }
  const AnsiString& FileVersion() const { return fileVersion_; }
  const AnsiString& InternalName() const { return internalName_; }
  const AnsiString& LegalCopyright() const { return legalCopyright_; }
  const AnsiString& LegalTradeMarks() const { return legalTradeMarks_; }
  const AnsiString& OriginalFileName() const { return originalFileName_; }
  const AnsiString& PrivateBuild() const { return privateBuild_; }
  const AnsiString& ProductName() const { return productName_; }
  const AnsiString& ProductVersion() const { return productVersion_; }
  const AnsiString& SpecialBuild() const { return specialBuild_; }
  const AnsiString& FileOS() const { return fileOS_; }
  const AnsiString& FileType() const { return fileType_; }
  const AnsiString& FileSubType() const { return fileSubType_; }

private:
  friend class TVersionResource;
  void Clear();

  AnsiString comment_, companyName_, fileDescription_, fileVersion_, internalName_,
      legalCopyright_, legalTradeMarks_, originalFileName_, privateBuild_, productName_,
      productVersion_, specialBuild_, fileOS_, fileType_, fileSubType_;
};

class TVersionResource : public vcl::TComponent {
  VCL_CLASS(TVersionResource, vcl::TComponent)
public:
  using TLanguage = TVersionLanguage;
  using TCharacterSet = TVersionCharacterSet;

  // Creates VersionInfo, sets the defaults (the program's own file, lnUSEnglish,
  // csMultilingual) and reads.
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;  // frees VersionInfo

  // Each setter stores its value and reads again, also when it is unchanged.
  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& fileName);
  TLanguage Language() const { return language_; }
  void SetLanguage(TLanguage language);
  TCharacterSet CharacterSet() const { return characterSet_; }
  void SetCharacterSet(TCharacterSet characterSet);
  TVersionInfo* VersionInfo() const { return versionInfo_; }
  // FileName is stored in a form only when it is not the program's own file.
  bool FileNameStored() const { return notOwnFile_; }

  // Empties VersionInfo and reads the version resource of FileName again. A file
  // without one, or one that cannot be read, leaves every text empty.
  void Refresh();
  // "\StringFileInfo\" with the language and code page in hex, and "\".
  AnsiString StringPath() const;

  // Dotted versions: 0 equal, 1 a is greater, 2 b is greater.
  static int CompareVersions(const AnsiString& a, const AnsiString& b);
  // The overwrite decision: 0 no decision (a file failed to open, or an unknown
  // rule), 1 the same by the rule, 2 replace, 3 keep.
  static int IsFileNewerByName(const AnsiString& source, const AnsiString& target,
                               TOverwriteType mode);
  static int IsFileNewer(const AnsiString& sourceVersion, const AnsiString& target,
                         TOverwriteType mode, rtl::TDateTime sourceDate);

private:
  void ParseVersionBlock(const void* block);

  AnsiString fileName_;
  bool notOwnFile_;
  TLanguage language_;
  TCharacterSet characterSet_;
  TVersionInfo* versionInfo_;
};

// The process-wide version reader, made on first use (a decision makes it too);
// every version query changes its FileName. Freed at the library's shutdown.
TVersionResource* GlobalVersionResource();
void FreeGlobalVersionResource();

}  // namespace support
