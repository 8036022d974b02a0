// TDdeClientConv: the client side of a DDE conversation with a server of the machine
// (win/progman.h). SetLink names the service and topic, OpenLink connects; macros and
// requests go to the server only while the link is open.
#pragma once
#include "vcl/component.h"
#include "win/progman.h"

namespace vcl {

enum TDataMode { ddeAutomatic, ddeManual };

class TDdeClientConv : public TComponent {
  VCL_CLASS(TDdeClientConv, TComponent)
public:
  void Destroy() override;

  TDataMode ConnectMode = ddeAutomatic;
  const AnsiString& DdeService() const { return service_; }
  const AnsiString& DdeTopic() const { return topic_; }
  bool SetLink(const AnsiString& service, const AnsiString& topic);  // closes an open link
  bool OpenLink();  // false when no server answers the service and topic
  void CloseLink();
  bool Connected() const { return server_ != nullptr; }
  // False when no link is open or the server refuses the macro. waitFlg is accepted
  // for the class library's signature; the server carries the macro out at once.
  bool ExecuteMacro(const char* cmd, bool waitFlg);
  // The server's data for item; empty when no link is open or the server has none.
  AnsiString RequestData(const AnsiString& item);

private:
  AnsiString service_, topic_;
  win::DdeServer* server_;
};

}  // namespace vcl
