/*
 * Holds the service and topic of a DDE link and the server found for them. The link counts as open
 * exactly while a server pointer is held.
 */
#include "vcl/dde_client.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TDdeClientConv);

void TDdeClientConv::Destroy() {
  CloseLink();
  inherited::Destroy();
}

bool TDdeClientConv::SetLink(const AnsiString& service, const AnsiString& topic) {
  CloseLink();
  service_ = service;
  topic_ = topic;
  // In manual mode the names are only stored and the link stays closed; otherwise the result tells
  // whether a server answered.
  return ConnectMode == ddeManual || OpenLink();
}

bool TDdeClientConv::OpenLink() {
  if (!server_) server_ = win::FindDdeServer(service_, topic_);
  return server_ != nullptr;
}

void TDdeClientConv::CloseLink() { server_ = nullptr; }

bool TDdeClientConv::ExecuteMacro(const char* cmd, bool) { return server_ && cmd && server_->Execute(cmd); }

AnsiString TDdeClientConv::RequestData(const AnsiString& item) {
  std::string data;
  if (!server_ || !server_->Request(item, data)) return "";
  return data;
}

}  // namespace vcl
