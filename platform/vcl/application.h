// TApplication: the process's application object. Every event handler is called
// through Dispatch, which hands an exception to OnException (or shows it) and lets
// the program go on; ProcessMessages delivers the posted messages the same way.
#pragma once
#include <deque>
#include <functional>

#include "vcl/component.h"

namespace vcl {

using TExceptionEvent = TEvent<void(TObject* Sender, rtl::Exception& E)>;

class TCustomForm;

class TApplication : public TComponent {
  VCL_CLASS(TApplication, TComponent)
public:
  // With a help file set, asks the help engine to close it (HELP_QUIT).
  void Destroy() override;
  void Notification(TComponent* component, TOperation operation) override;

  void Initialize() {}
  // Makes a form of class T owned by the application; the first one becomes the main form.
  template <class T> void CreateForm(T*& reference) {
    reference = T::Create(this);
    if (!mainForm_) mainForm_ = reference;
  }
  TCustomForm* MainForm() const { return mainForm_; }
  // Shows the main form, then delivers messages until the program is terminated
  // (closing the main form terminates it); without a layer hook the loop also ends
  // when no message is left.
  void Run();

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
  const AnsiString& HelpFile() const { return helpFile_; }
  void SetHelpFile(const AnsiString& helpFile) { helpFile_ = helpFile; }

  TExceptionEvent OnException;
  // Set by the windowing layer or a test: pumps the layer's own queue.
  std::function<void()> ProcessMessagesHook;
  // How an exception nobody handles is shown (standard error when unset).
  std::function<void(const rtl::Exception&)> ShowExceptionHook;

private:
  std::deque<std::function<void()>> queue_;
  bool terminated_;
  AnsiString title_;
  AnsiString helpFile_;
  TCustomForm* mainForm_;
};

// The one application object, made at the library's start-up.
extern TApplication* Application;

// The program's parameters as Delphi gives them: ParamStr(0) is the program's file,
// 1 to ParamCount() the arguments of the Windows command line; "" beyond.
int ParamCount();
AnsiString ParamStr(int index);

}  // namespace vcl
