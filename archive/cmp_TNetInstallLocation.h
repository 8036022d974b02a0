// Net install locations: a directory of an FTP or HTTP server that archives and file
// lists are downloaded from, through WININET loaded by name at run time. A location
// connects on its first download and keeps its internet handle and connection until
// it is destroyed; every failure raises the ENIL family (archive/exceptions_NetInstall.h).
#pragma once
#include "archive/exceptions_NetInstall.h"
#include "inet/wininet.h"
#include "vcl/component.h"
#include "vcl/list.h"
#include "win/types.h"

namespace archive {

VCL_ENUM(TInternetProtocol, ipFTP, ipHTTP)

class TCustomLoginInformation : public vcl::TPersistent {
  VCL_CLASS(TCustomLoginInformation, vcl::TPersistent)
public:
  void Construct() override;
  // From another login information all six properties; otherwise the class
  // library's assignment (its conversion error).
  void Assign(vcl::TPersistent* source) override;
  // Enough to connect: a host name, or when not anonymous any of host, user and password.
  bool IsFilledIn() const;

  bool Anonymous;
  AnsiString Directory;  // backslashes allowed, sent as "/"
  AnsiString Hostname;   // may carry ":port"
  AnsiString Password;   // never put into a message or a log
  TInternetProtocol Protocol;
  AnsiString Username;
};

class TLoginInformation : public TCustomLoginInformation {
  VCL_CLASS(TLoginInformation, TCustomLoginInformation)
};

// (Sender, FileName, Bytes of this block, TotalBytes so far, FileSize, Buffer).
using TDataReceivedEvent =
    vcl::TEvent<void(vcl::TObject* Sender, const AnsiString& FileName, int Bytes, int TotalBytes,
                     int FileSize, const void* Buffer)>;
using TAfterGetFileEvent = vcl::TEvent<void(vcl::TObject* Sender, bool Aborted)>;

class TCustomNetInstallLocation : public vcl::TComponent {
  VCL_CLASS(TCustomNetInstallLocation, vcl::TComponent)
public:
  static constexpr int kBlockSize = 8192;

  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;

  virtual void LoadWinInet();
  virtual void SetLoginInformation(TCustomLoginInformation* value);
  // Loads WININET once, opens the internet handle and the connection once and, for
  // FTP, changes to Directory from the login directory on every call.
  virtual void ConnectToServer();
  // Downloads RemoteName from the location's directory into LocalFileName. A cancel
  // (NetDownloadAborted) ends it quietly: OnAfterGetFile is told, nothing is raised.
  virtual void GetFile(const AnsiString& remoteName, const AnsiString& localFileName);
  void Disconnect();

  // "/" for a blank text, else the text with every "\" turned into "/".
  static AnsiString ToServerPath(const AnsiString& text);
  bool HoldsWinInet() const { return winInet_ != nullptr; }

  TLoginInformation* GetLoginInformation() const { return LoginInformation; }

  TLoginInformation* LoginInformation;  // stored in place in a definition
  bool WinInetLoaded;
  AnsiString RemoteName;
  AnsiString LocalFileName;

  TAfterGetFileEvent OnAfterGetFile;
  vcl::TNotifyEvent OnBeforeGetFile;
  vcl::TNotifyEvent OnConnected;
  vcl::TNotifyEvent OnConnecting;
  TDataReceivedEvent OnDataReceived;
  TDataReceivedEvent OnRelatedDataReceived;

protected:
  void GetFileFTP();
  void GetFileHTTP();
  void DownloadToFile();
  int QueryFileSize();

private:
  // Closes the remote file; a failing close raises unless another error is on its way.
  void CloseRemoteFile(bool raise);

  win::HMODULE winInet_;  // kept from the first successful LoadLibrary until destruction
  inet::HINTERNET internet_;
  inet::HINTERNET connection_;
  inet::HINTERNET remoteFile_;
  AnsiString loginDirectory_;  // FTP: where the server put us at login

  decltype(&inet::InternetOpenA) InternetOpenA_;
  decltype(&inet::InternetConnectA) InternetConnectA_;
  decltype(&inet::FtpSetCurrentDirectoryA) FtpSetCurrentDirectoryA_;
  decltype(&inet::InternetCloseHandle) InternetCloseHandle_;
  decltype(&inet::InternetQueryDataAvailable) InternetQueryDataAvailable_;
  decltype(&inet::InternetReadFile) InternetReadFile_;
  decltype(&inet::FtpOpenFileA) FtpOpenFileA_;
  decltype(&inet::HttpOpenRequestA) HttpOpenRequestA_;
  decltype(&inet::HttpSendRequestA) HttpSendRequestA_;
  decltype(&inet::HttpQueryInfoA) HttpQueryInfoA_;
  decltype(&inet::FtpGetCurrentDirectoryA) FtpGetCurrentDirectoryA_;
  decltype(&inet::FtpGetFileSize) FtpGetFileSize_;  // optional: null when WININET lacks it
};

// The live locations; adding an empty reference raises IENetList.
class TCustomNetInstallLocationList : public vcl::TList {
  VCL_CLASS(TCustomNetInstallLocationList, vcl::TList)
public:
  int Add(void* item) override;
};

// Process-wide state, set up by the archive library's start-up.
extern TCustomNetInstallLocationList* GlobalNetLocationList;
extern TCustomNetInstallLocation* DefaultNetLocation;     // the install driver's location
extern TCustomNetInstallLocation* ConnectingNetLocation;  // the latest to start connecting

bool AnyLocationHoldsWinInet();
void StartNetLocations();  // clears the abort flag, creates the list
void StopNetLocations();   // frees the list (the locations belong to their owners)

}  // namespace archive
