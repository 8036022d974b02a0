// TApplication: the process's application object. Every event handler is called
// through Dispatch, which hands an exception to OnException (or shows it) and lets
// the program go on; ProcessMessages delivers the posted messages the same way.
#pragma once
#include <deque>
#include <functional>

#include "vcl/component.h"

namespace vcl {

using TExceptionEvent = TEvent<void(TObject* Sender, rtl::Exception& E)>;

class TApplication : public TComponent {
  VCL_CLASS(TApplication, TComponent)
public:
  void Destroy() override;

  // Calls handler; an exception it raises goes to HandleException (EAbort silently),
  // anything else thrown as "Unknown exception".
  void Dispatch(const std::function<void()>& handler, TObject* sender = nullptr);
  void HandleException(TObject* sender, rtl::Exception& e);
  void ShowException(const rtl::Exception& e);

  // Queues a message for the next ProcessMessages.
  void PostMessage(std::function<void()> message);
  // Runs the layer's hook, then delivers every posted message, those posted meanwhile
  // included, each through Dispatch.
  void ProcessMessages();

  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }

  TExceptionEvent OnException;
  // Set by the windowing layer or a test: pumps the layer's own queue.
  std::function<void()> ProcessMessagesHook;
  // How an exception nobody handles is shown (standard error when unset).
  std::function<void(const rtl::Exception&)> ShowExceptionHook;

private:
  std::deque<std::function<void()>> queue_;
  bool terminated_;
  AnsiString title_;
};

// The one application object, made at the library's start-up.
extern TApplication* Application;

}  // namespace vcl
