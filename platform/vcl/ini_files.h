// TIniFile: an INI file of the machine through Windows' profile functions, so
// sections and keys compare without case, other sections and comments stay as they
// are, and every change reaches the file at once. A file name without a directory
// lies in the Windows directory.
#pragma once
#include "vcl/string_list.h"

namespace vcl {

RTL_DECLARE_EXCEPTION(EIniFileException, rtl::Exception);

class TIniFile : public TObject {
  VCL_CLASS(TIniFile, TObject)
public:
  void Construct(const AnsiString& fileName);
  const AnsiString& FileName() const { return fileName_; }

  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue);
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue);
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue);
  // EIniFileException "Unable to write to %s" when the file cannot be written.
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);

  void ReadSection(const AnsiString& section, TStrings* strings);         // the keys
  void ReadSections(TStrings* strings);                                    // the section names
  void ReadSectionValues(const AnsiString& section, TStrings* strings);   // "key=value" lines
  bool SectionExists(const AnsiString& section);
  bool ValueExists(const AnsiString& section, const AnsiString& ident);
  void EraseSection(const AnsiString& section);  // EIniFileException when it cannot be written
  void DeleteKey(const AnsiString& section, const AnsiString& ident);
  void UpdateFile();

private:
  // A zero-separated list of the profile functions, in a buffer that grows until it fits.
  void ReadList(const char* section, TStrings* strings);
  void Written(bool ok);
  AnsiString fileName_;
};

}  // namespace vcl
