#include "vcl/application.h"

#include <cstdio>

namespace vcl {

VCL_CLASS_IMPLEMENT(TApplication);

TApplication* Application = nullptr;

void TApplication::Destroy() {
  queue_.clear();
  OnException = nullptr;
  TComponent::Destroy();
}

void TApplication::Dispatch(const std::function<void()>& handler, TObject* sender) {
  try {
    handler();
  } catch (rtl::Exception& e) {
    HandleException(sender, e);
  } catch (std::exception& e) {
    rtl::Exception wrapped(e.what());
    HandleException(sender, wrapped);
  } catch (...) {
    rtl::Exception unknown("Unknown exception");
    HandleException(sender, unknown);
  }
}

void TApplication::HandleException(TObject* sender, rtl::Exception& e) {
  if (dynamic_cast<rtl::EAbort*>(&e)) return;
  if (OnException)
    OnException(sender ? sender : this, e);
  else
    ShowException(e);
}

void TApplication::ShowException(const rtl::Exception& e) {
  if (ShowExceptionHook)
    ShowExceptionHook(e);
  else
    std::fprintf(stderr, "%s\n", e.Message().c_str());
}

void TApplication::PostMessage(std::function<void()> message) { queue_.push_back(std::move(message)); }

void TApplication::ProcessMessages() {
  if (ProcessMessagesHook) Dispatch(ProcessMessagesHook, this);
  while (!queue_.empty()) {
    std::function<void()> message = std::move(queue_.front());
    queue_.pop_front();
    Dispatch(message, this);
  }
}

}  // namespace vcl
