/*
 * Implements the digest list. WriteDigestList hashes each file with FileDigest. VerifyDownload
 * looks up the download's name in the list, hashes the local file and compares the two lower-case
 * hex strings. Each failure deletes the downloaded file before raising IEDigestList. Only a
 * download that passes goes into the process-wide VerifiedDownloads set, which VerifyBeforeReading
 * consults so that it does not hash again a path this process already passed.
 */
#include "engine/routines_DigestList.h"

#include <set>

#include "engine/cmp_TInstall.h"
#include "rtl/strings.h"
#include "rtl/sha256.h"
#include "support/routines_Strings.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"

namespace engine {

namespace {

// The downloads this process has checked, by upper-cased path.
std::set<AnsiString>& VerifiedDownloads() {
  static std::set<AnsiString> verified;
  return verified;
}

constexpr int kDigestLength = 64;

// The digest the list gives name, or "" when it lists none.
AnsiString ListedDigest(const AnsiString& listPath, const AnsiString& name) {
  vcl::Owned<vcl::TStringList> lines(vcl::TStringList::Create());
  lines->LoadFromFile(listPath);
  for (int i = 0; i < lines->Count(); ++i) {
    const AnsiString line = lines->Get(i);
    // A line is 64 hex digits, a space, then the name. The name matches case-insensitively and the
    // first match wins. The digest is lower-cased so it compares with HexDigest's output.
    if (line.size() > kDigestLength + 1 && line[kDigestLength] == ' ' &&
        rtl::SameText(line.substr(kDigestLength + 1), name))
      return rtl::LowerCase(line.substr(0, kDigestLength));
  }
  return "";
}

}  // namespace

AnsiString FileDigest(const AnsiString& path) {
  vcl::Owned<vcl::TFileStream> stream(vcl::TFileStream::Create(path, vcl::fmOpenRead | vcl::fmShareDenyWrite));
  rtl::TSha256 sha;
  uint8_t buffer[65536];
  // The file is read 64 KiB at a time until Read returns 0, so an empty file yields the digest of
  // no bytes.
  for (int64_t n; (n = stream->Read(buffer, sizeof buffer)) > 0;) sha.Update(buffer, static_cast<size_t>(n));
  return sha.HexDigest();
}

void WriteDigestList(const AnsiString& listPath, const std::vector<AnsiString>& files) {
  AnsiString text;
  for (const AnsiString& file : files) text += FileDigest(file) + " " + vcl::ExtractFileName(file) + "\r\n";
  vcl::WriteWholeFile(listPath, text);
}

void VerifyDownload(const AnsiString& remoteName, const AnsiString& localPath) {
  if (!TheInstall || !TheInstall->Installing) return;
  // A debug run starts the program where it was built: the list is in the build
  // directory that -s names, where build mode wrote it.
  const AnsiString listDir =
      TheInstall->Switches.Contains(swDebug) ? TheInstall->SourceDir : TheInstall->ProgramDirectory();
  const AnsiString listPath = support::AddTrailingBackslash(listDir) + kDigestListName;
  auto fail = [&](const char* format, const rtl::FormatArgs& args) {
    vcl::DeleteFile(localPath);
    throw IEDigestList::CreateFmt(format, args);
  };
  AnsiString expected, actual;
  try {
    if (vcl::FileExists(listPath)) expected = ListedDigest(listPath, remoteName);
    actual = FileDigest(localPath);
  } catch (const rtl::Exception& e) {
    fail("The download %s cannot be checked: %s", {remoteName, e.Message()});
  }
  // This is tested after the reading step, so a missing list is reported as missing rather than as
  // an unlisted download even though expected is empty then too.
  if (!vcl::FileExists(listPath))
    fail("The digest list %s is missing, so the download %s cannot be checked", {listPath, remoteName});
  if (expected.empty()) fail("The download %s is not listed in the digest list %s", {remoteName, listPath});
  if (actual != expected)
    fail("The download %s does not match its digest in %s: it was changed or damaged on the way",
         {remoteName, listPath});
  VerifiedDownloads().insert(rtl::AnsiUpperCase(localPath));
}

void VerifyBeforeReading(const AnsiString& remoteName, const AnsiString& localPath) {
  // The key is the upper-cased path, so case variants of one path count as the same download.
  if (VerifiedDownloads().count(rtl::AnsiUpperCase(localPath))) return;
  VerifyDownload(remoteName, localPath);
}

}  // namespace engine
