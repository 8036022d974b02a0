// The digest list: build mode records the SHA-256 digest of every net archive and of
// filelist.lst in "digests.lst", which travels as the last entry of setup.1 and so
// reaches the user inside setup.exe. During the install run every download is
// checked against the list in the program's directory (in a debug run, the build
// directory) before anything reads it.
#pragma once
#include <vector>

#include "translator/exceptions_Translator.h"

namespace engine {

using rtl::AnsiString;

TRANSLATOR_DECLARE_IEXCEPTION(IEDigestList, translator::IException);

inline constexpr const char* kDigestListName = "digests.lst";

// The SHA-256 digest of the file, as 64 lower-case hex digits.
AnsiString FileDigest(const AnsiString& path);
// Writes one line "DIGEST NAME" per file, NAME being the file's name without its
// directory, as a download asks for it.
void WriteDigestList(const AnsiString& listPath, const std::vector<AnsiString>& files);
// During the install run: the downloaded file localPath, fetched as remoteName, must
// have the digest the list gives that name. Otherwise the file is deleted
// and IEDigestList raised. Outside an install run nothing is checked.
void VerifyDownload(const AnsiString& remoteName, const AnsiString& localPath);
// VerifyDownload before a download is read, unless this process checked it already:
// a download an earlier run kept is checked again.
void VerifyBeforeReading(const AnsiString& remoteName, const AnsiString& localPath);

}  // namespace engine
