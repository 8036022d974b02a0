/*
 * Downloads one remote file at a time from an FTP or HTTP server into a local file, calling
 * WININET through function pointers resolved from the library at run time. GetFile first runs
 * ConnectToServer, which loads the library once, opens the session and connection once and, for
 * FTP, sets the working directory on every call. It then opens the remote file by protocol and
 * hands it to DownloadToFile, which reads blocks, reports each to the events, pumps messages so a
 * cancel can arrive, and writes the blocks to disk. Every location joins GlobalNetLocationList on
 * construction, so StartNetLocations must have created the list first.
 */
#include "archive/cmp_TNetInstallLocation.h"

#include <climits>
#include <cstring>

#include "archive/routines_ArchiveFiles.h"
#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "vcl/application.h"
#include "vcl/file_stream.h"
#include "vcl/message_pump.h"
#include "vcl/owned.h"
#include "win/last_error.h"
#include "win/libraries.h"

namespace archive {

// Created by StartNetLocations and freed by StopNetLocations; Destroy checks it for null, so a
// location destroyed after the list is gone still cleans up.
TCustomNetInstallLocationList* GlobalNetLocationList = nullptr;
TCustomNetInstallLocation* DefaultNetLocation = nullptr;
TCustomNetInstallLocation* ConnectingNetLocation = nullptr;

namespace {

// Sent with every HTTP request.
constexpr char kRequestHeaders[] = "Accept: */*\r\n\r\n";
// Always fetch from the server rather than the cache, reuse an existing connection, and add
// nothing to the cache.
constexpr inet::DWORD kHttpFlags = inet::INTERNET_FLAG_RELOAD | inet::INTERNET_FLAG_EXISTING_CONNECT |
                                   inet::INTERNET_FLAG_NO_CACHE_WRITE;

// A "404" in the first 30 bytes of the first block (up to a zero byte), in any case,
// marks a server's "not found" page.
bool LooksLikeNotFoundPage(const char* block, inet::DWORD length) {
  // Only the first 30 bytes are checked, and strnlen stops at a zero byte because the block is raw
  // data with no terminator; a block starting "<h1>404 Not Found" yields true.
  size_t n = std::min<size_t>(length, 30);
  AnsiString start(block, strnlen(block, n));
  return rtl::UpperCase(start).find("404") != AnsiString::npos;
}

}  // namespace

// The defaults registered here match the values Construct sets, so a change to one needs the same
// change to the other.
VCL_CLASS_IMPLEMENT(TCustomLoginInformation,
                    vcl::Property<&TCustomLoginInformation::Anonymous>("Anonymous").Default(true),
                    vcl::Property<&TCustomLoginInformation::Directory>("Directory"),
                    vcl::Property<&TCustomLoginInformation::Hostname>("Hostname"),
                    vcl::Property<&TCustomLoginInformation::Password>("Password"),
                    vcl::Property<&TCustomLoginInformation::Protocol>("Protocol").Default(ipHTTP),
                    vcl::Property<&TCustomLoginInformation::Username>("Username"));
VCL_CLASS_IMPLEMENT(TLoginInformation);
VCL_CLASS_IMPLEMENT(TCustomNetInstallLocation, vcl::Property<&TCustomNetInstallLocation::GetLoginInformation>(
                                                    "LoginInformation"));
VCL_CLASS_IMPLEMENT(TCustomNetInstallLocationList);

void TCustomLoginInformation::Construct() {
  inherited::Construct();
  Anonymous = true;
  Protocol = ipHTTP;
}

void TCustomLoginInformation::Assign(vcl::TPersistent* source) {
  // Only another login information is copied field by field; null or any other class goes to the
  // inherited assignment.
  if (source && source->Is<TCustomLoginInformation>()) {
    auto* s = static_cast<TCustomLoginInformation*>(source);
    Anonymous = s->Anonymous;
    Directory = s->Directory;
    Hostname = s->Hostname;
    Password = s->Password;
    Protocol = s->Protocol;
    Username = s->Username;
  } else {
    inherited::Assign(source);
  }
}

// With Anonymous set, a Hostname of "  " gives false; without it, a Username of "u" alone gives
// true.
bool TCustomLoginInformation::IsFilledIn() const {
  bool host = !rtl::Trim(Hostname).empty();
  if (Anonymous) return host;
  return host || !rtl::Trim(Password).empty() || !rtl::Trim(Username).empty();
}

int TCustomNetInstallLocationList::Add(void* item) {
  // A null entry is refused, so every entry in the list can be cast to a location.
  if (!item) throw IENetList();
  return inherited::Add(item);
}

void TCustomNetInstallLocation::Construct(vcl::TComponent* owner) {
  inherited::Construct(owner);
  WinInetLoaded = false;
  LoginInformation = TLoginInformation::Create();
  winInet_ = nullptr;
  internet_ = connection_ = remoteFile_ = nullptr;
  // GlobalNetLocationList is used without a null check, so StartNetLocations must run before any
  // location is constructed.
  GlobalNetLocationList->Add(this);
}

void TCustomNetInstallLocation::Destroy() {
  // The global pointers are cleared so that none of them is left pointing at a destroyed location.
  if (ConnectingNetLocation == this) ConnectingNetLocation = nullptr;
  if (winInet_) {
    // The handles are closed while the library is still loaded, because InternetCloseHandle_
    // points into it.
    Disconnect();
    win::FreeLibrary(winInet_);
    winInet_ = nullptr;
  }
  vcl::FreeAndNil(LoginInformation);
  if (DefaultNetLocation == this) DefaultNetLocation = nullptr;
  if (GlobalNetLocationList) GlobalNetLocationList->Remove(this);
  inherited::Destroy();
}

void TCustomNetInstallLocation::LoadWinInet() {
  // An already loaded module is reused, so a retry after a missing entry point does not load the
  // library again.
  if (!winInet_) winInet_ = win::LoadLibrary("WININET.DLL");
  if (!winInet_) throw ENIL_FailLoadWININET();
  // The response-info entry point is not kept in a member; it is passed to SetLastResponseEntry as
  // soon as it is resolved.
  TInternetGetLastResponseInfo response = nullptr;
  struct Entry {
    const char* name;
    void* slot;
  } entries[] = {
      {"InternetGetLastResponseInfoA", &response},
      {"InternetOpenA", &InternetOpenA_},
      {"InternetConnectA", &InternetConnectA_},
      {"FtpSetCurrentDirectoryA", &FtpSetCurrentDirectoryA_},
      {"InternetCloseHandle", &InternetCloseHandle_},
      {"InternetQueryDataAvailable", &InternetQueryDataAvailable_},
      {"InternetReadFile", &InternetReadFile_},
      {"FtpOpenFileA", &FtpOpenFileA_},
      {"HttpOpenRequestA", &HttpOpenRequestA_},
      {"HttpSendRequestA", &HttpSendRequestA_},
      {"HttpQueryInfoA", &HttpQueryInfoA_},
      {"FtpGetCurrentDirectoryA", &FtpGetCurrentDirectoryA_},
  };
  // Entries are resolved in table order, and the first one missing raises. For example, a missing
  // "InternetOpenA" is reported as "InternetOpen". WinInetLoaded stays false, so the next connect
  // resolves the whole table again.
  for (const Entry& e : entries) {
    win::FARPROC proc = win::GetProcAddress(winInet_, e.name);
    if (!proc) {
      AnsiString name = e.name;
      if (name.back() == 'A') name.pop_back();
      throw ENIL_FailLoadDLLProc(name);
    }
    // The resolved address is copied byte for byte into each typed slot, which avoids a separate
    // cast for every function pointer type.
    std::memcpy(e.slot, &proc, sizeof proc);
    if (e.slot == &response) SetLastResponseEntry(response);
  }
  // Optional: without it an FTP download has no size to show its progress against.
  win::FARPROC size = win::GetProcAddress(winInet_, "FtpGetFileSize");
  std::memcpy(&FtpGetFileSize_, &size, sizeof size);
  // Set only after every required entry point has been resolved.
  WinInetLoaded = true;
}

void TCustomNetInstallLocation::SetLoginInformation(TCustomLoginInformation* value) {
  // The value is copied into the location's own object, so the caller keeps ownership of what it
  // passes in.
  LoginInformation->Assign(value);
}

void TCustomNetInstallLocation::ConnectToServer() {
  // Set before anything can fail, so a failed attempt still leaves this location marked as the one
  // connecting.
  ConnectingNetLocation = this;
  if (!WinInetLoaded) LoadWinInet();
  const TLoginInformation& login = *LoginInformation;
  bool ftp = login.Protocol == ipFTP;
  // The session is opened once per location and uses the application's name as the agent, or an
  // empty one when there is no application.
  if (!internet_) {
    AnsiString agent = vcl::Application ? vcl::Application->Name() : AnsiString();
    internet_ = InternetOpenA_(agent.c_str(), inet::INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet_) throw ENIL_OpenSession();
  }
  if (!connection_) {
    if (OnConnecting) OnConnecting(this);
    // Anonymous FTP sends no credentials at all, so that WININET logs in anonymously.
    const char* user = login.Anonymous ? (ftp ? nullptr : "") : login.Username.c_str();
    const char* password = login.Anonymous ? (ftp ? nullptr : "") : login.Password.c_str();
    inet::HINTERNET connection =
        InternetConnectA_(internet_, login.Hostname.c_str(), inet::INTERNET_INVALID_PORT_NUMBER, user,
                          password, ftp ? inet::INTERNET_SERVICE_FTP : inet::INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) throw ENIL_OpenService(login.Hostname);
    if (ftp) {
      char directory[win::MAX_PATH];
      inet::DWORD length = sizeof directory;
      // On failure the error is built before the connection is closed; connection_ stays null, so
      // the next call connects afresh.
      if (!FtpGetCurrentDirectoryA_(connection, directory, &length)) {
        ENIL_FTPSetDir error(ToServerPath(login.Directory));
        InternetCloseHandle_(connection);
        throw error;
      }
      // The returned length gives the directory's size, so the text is taken without relying on a
      // terminator.
      loginDirectory_.assign(directory, length);
    }
    // The connection is stored only after the FTP directory query has succeeded.
    connection_ = connection;
    if (OnConnected) OnConnected(this);
  }
  if (ftp) {
    // Relative directories stay relative to the login directory, however often
    // the location connects.
    AnsiString path = ToServerPath(login.Directory);
    // Example: if the login directory is "/home/u" and Directory is "pub\data", the first call
    // changes to "/home/u" and the second to "pub/data", which gives "/home/u/pub/data" on every
    // connect.
    if (!FtpSetCurrentDirectoryA_(connection_, loginDirectory_.c_str()) ||
        !FtpSetCurrentDirectoryA_(connection_, path.c_str()))
      throw ENIL_FTPSetDir(path);
  }
}

void TCustomNetInstallLocation::Disconnect() {
  // A handle is cleared only when its close succeeds; a failed close leaves it set, so a later
  // call tries again.
  if (connection_ && InternetCloseHandle_(connection_)) connection_ = nullptr;
  if (internet_ && InternetCloseHandle_(internet_)) internet_ = nullptr;
}

AnsiString TCustomNetInstallLocation::ToServerPath(const AnsiString& text) {
  if (rtl::Trim(text).empty()) return "/";
  AnsiString path = text;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

void TCustomNetInstallLocation::GetFile(const AnsiString& remoteName, const AnsiString& localFileName) {
  ConnectToServer();
  // Stored as members because the helpers and the event handlers read them.
  LocalFileName = localFileName;
  RemoteName = remoteName;
  if (OnBeforeGetFile) OnBeforeGetFile(this);
  if (LoginInformation->Protocol == ipFTP) {
    GetFileFTP();
  } else {
    GetFileHTTP();
  }
  // Reached only when the download raised nothing, and it passes on whether the download was
  // cancelled.
  if (OnAfterGetFile) OnAfterGetFile(this, NetDownloadAborted);
}

void TCustomNetInstallLocation::GetFileFTP() {
  remoteFile_ = FtpOpenFileA_(connection_, RemoteName.c_str(), inet::GENERIC_READ,
                              inet::FTP_TRANSFER_TYPE_BINARY, 0x80000000);
  if (!remoteFile_) throw ENIL_FTPOpenFile(RemoteName);
  // On failure the close is told not to raise, so a failed close cannot hide the first error.
  try {
    DownloadToFile();
  } catch (...) {
    CloseRemoteFile(false);
    throw;
  }
  CloseRemoteFile(true);
}

void TCustomNetInstallLocation::GetFileHTTP() {
  // A blank directory is no directory: trimmed before the separator is added.
  AnsiString object = ToServerPath(support::AddTrailingBackslash(rtl::Trim(LoginInformation->Directory))) + RemoteName;
  // An accept-types list that holds only its null terminator.
  const char* noAcceptTypes[] = {nullptr};
  remoteFile_ = HttpOpenRequestA_(connection_, "GET", object.c_str(), nullptr, nullptr, noAcceptTypes,
                                  kHttpFlags, 0);
  if (!remoteFile_) throw ENIL_HTTPOpenFile(RemoteName);
  try {
    // The length excludes the terminating zero.
    if (!HttpSendRequestA_(remoteFile_, kRequestHeaders, sizeof kRequestHeaders - 1, nullptr, 0))
      throw ENIL_HTTPSendRequest(RemoteName);
    // An error page is never saved as the file; the status line goes into the message
    // as the server's last response.
    inet::DWORD status = 0;
    inet::DWORD length = sizeof status;
    // The number flag returns the status as a DWORD rather than as text.
    if (!HttpQueryInfoA_(remoteFile_, inet::HTTP_QUERY_STATUS_CODE | inet::HTTP_QUERY_FLAG_NUMBER, &status,
                         &length, nullptr))
      throw ENIL_HTTPOpenFile(RemoteName);
    if (status == 404 || status == 410) throw ENIL_FileNotFound(RemoteName);
    // Example: a status of 301 or 500 raises the open error, while 200 through 299 go on to the
    // download.
    if (status < 200 || status > 299) throw ENIL_HTTPOpenFile(RemoteName);
    DownloadToFile();
  } catch (...) {
    CloseRemoteFile(false);
    throw;
  }
  CloseRemoteFile(true);
}

void TCustomNetInstallLocation::CloseRemoteFile(bool raise) {
  // remoteFile_ is cleared whether or not the close succeeded, so the handle is never closed
  // twice.
  bool closed = InternetCloseHandle_(remoteFile_);
  remoteFile_ = nullptr;
  if (!closed && raise) throw ENIL_FTPCloseFile(RemoteName);
}

void TCustomNetInstallLocation::DownloadToFile() {
  // A size of 0 means the size is unknown; it is passed to the events as it is.
  int fileSize = QueryFileSize();
  // Owned closes the stream on every exit, and fmCreate empties an existing local file.
  vcl::Owned<vcl::TFileStream> local(vcl::TFileStream::Create(LocalFileName, vcl::fmCreate));
  // The blocks go to the file together, eight a write; a failure still leaves the file
  // holding every block before it.
  TGatheredWrites writes;
  writes.Start(*local, [&](const uint8_t* data, int64_t count) {
    if (local->Write(data, count) < count) throw ENIL_WriteDestFile(Name(), LocalFileName);
  });
  int total = 0;
  try {
    char buffer[kBlockSize];
    inet::DWORD n = 0;
    // The first block is read outside the loop so that an HTTP reply can be checked for a
    // not-found page before anything is written.
    if (!InternetReadFile_(remoteFile_, buffer, sizeof buffer, &n)) throw ENIL_ReadFile(RemoteName);
    if (LoginInformation->Protocol == ipHTTP && LooksLikeNotFoundPage(buffer, n))
      throw ENIL_FileNotFound(RemoteName);
    // A read of zero bytes marks the end of the data.
    while (n > 0) {
      int bytes = static_cast<int>(n);
      total += bytes;
      if (OnDataReceived) OnDataReceived(this, RemoteName, bytes, total, fileSize, buffer);
      if (OnRelatedDataReceived) OnRelatedDataReceived(this, RemoteName, bytes, total, fileSize, buffer);
      // Pumping messages lets the interface set NetDownloadAborted; it is checked after the events
      // but before the write, so the block received as the cancel arrives is never written.
      vcl::PumpMessages();
      if (NetDownloadAborted) break;
      writes.Add(buffer, bytes);
      if (!InternetReadFile_(remoteFile_, buffer, sizeof buffer, &n)) throw ENIL_ReadFile(RemoteName);
    }
    writes.Flush();
  } catch (...) {
    // A block that does not fit came before the failure, and is the one reported.
    writes.Flush();
    throw;
  }
  // A cancel returns quietly and leaves the partial file. A download that ended with nothing
  // received, such as an empty remote file, is reported as not found.
  if (NetDownloadAborted) return;
  if (total == 0) throw ENIL_FileNotFound(RemoteName);
}

int TCustomNetInstallLocation::QueryFileSize() {
  if (LoginInformation->Protocol == ipFTP) {
    inet::DWORD available = 0;
    // A failed query raises, even though the size comes from FtpGetFileSize below.
    if (!InternetQueryDataAvailable_(remoteFile_, &available, 0, 0)) throw ENIL_FailDataQuery(RemoteName);
    // What is available is only what has arrived so far; the size is what the server
    // reports, and none (no percentage) without the entry point, when the server
    // reports none (INVALID_FILE_SIZE) or when it is too large.
    if (!FtpGetFileSize_) return 0;
    inet::DWORD high = 0;
    inet::DWORD low = FtpGetFileSize_(remoteFile_, &high);
    // Example: high 0 and low 5000 give 5000; any nonzero high, or a low of 0xFFFFFFFF above
    // INT_MAX, gives 0.
    return high == 0 && low <= static_cast<inet::DWORD>(INT_MAX) ? static_cast<int>(low) : 0;
  }
  char text[33];
  inet::DWORD length = sizeof text;
  inet::DWORD index = 0;
  // Content-Length is read as text; length passes the buffer size in and the text length out, and
  // index 0 asks for the first occurrence.
  if (!HttpQueryInfoA_(remoteFile_, inet::HTTP_QUERY_CONTENT_LENGTH, text, &length, &index)) {
    // A reply without Content-Length counts as unknown size (0); any other query failure raises.
    if (win::GetLastError() != inet::ERROR_HTTP_HEADER_NOT_FOUND) throw ENIL_FailDataQuery(RemoteName);
    return 0;
  }
  // Text that is not a number gives 0.
  return rtl::StrToIntDef(AnsiString(text, length), 0);
}

// True as soon as any live location has loaded the library, and false when the list does not
// exist.
bool AnyLocationHoldsWinInet() {
  if (!GlobalNetLocationList) return false;
  for (int i = 0; i < GlobalNetLocationList->Count(); ++i)
    if (static_cast<TCustomNetInstallLocation*>(GlobalNetLocationList->Get(i))->HoldsWinInet()) return true;
  return false;
}

void StartNetLocations() {
  NetDownloadAborted = false;
  GlobalNetLocationList = TCustomNetInstallLocationList::Create();
}

void StopNetLocations() { vcl::FreeAndNil(GlobalNetLocationList); }

}  // namespace archive
