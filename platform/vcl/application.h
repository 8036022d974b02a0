// TApplication: the process's application object and its message loop. Every event
// handler is called through Dispatch, which hands an exception to OnException (or
// shows it in an error box) and lets the loop go on; ProcessMessages delivers the
// screen's events and the posted messages the same way. When nothing else is
// pending the loop carries out the script's next action (win/script.h); with a
// display it then waits for the screen, headless nothing more can happen.
// A script that cannot be carried out (win::EScriptError) is never handled: it
// leaves every loop and ends the program.
#pragma once
#include <deque>
#include <functional>

#include "vcl/component.h"
#include "vcl/parameters.h"
#include "win/script.h"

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
  // Shows the main form, then runs the loop until the program is terminated
  // (closing the main form terminates it); headless also when nothing is left to do.
  void Run();
  // One round of the loop; false when headless and there was nothing to do.
  bool HandleMessage();

  // Calls handler; an exception it raises goes to HandleException (EAbort silently),
  // anything else thrown as "Unknown exception".
  void Dispatch(const std::function<void()>& handler, TObject* sender = nullptr);
  void HandleException(TObject* sender, rtl::Exception& e);
  // The message in an error box (and on standard error).
  void ShowException(const rtl::Exception& e);

  // Queues a message for the next ProcessMessages.
  void PostMessage(std::function<void()> message);
  // Delivers the screen's pending events, then every posted message, those posted
  // meanwhile included, each through Dispatch; then a "during" action of the script
  // that can be carried out now.
  void ProcessMessages();

  // Ends the program's loop and every running modal loop (with mrCancel).
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // The title of message boxes: the program's file name without its extension
  // until one is set.
  AnsiString Title() const;
  void SetTitle(const AnsiString& title) {
    title_ = title;
    titleSet_ = true;
  }
  const AnsiString& HelpFile() const { return helpFile_; }
  void SetHelpFile(const AnsiString& helpFile) { helpFile_ = helpFile; }

  TExceptionEvent OnException;
  // How an exception nobody handles is shown (an error box when unset).
  std::function<void(const rtl::Exception&)> ShowExceptionHook;

private:
  std::deque<std::function<void()>> queue_;
  bool terminated_;
  AnsiString title_;
  bool titleSet_;
  AnsiString helpFile_;
  TCustomForm* mainForm_;
};

// The one application object, made at the library's start-up.
extern TApplication* Application;

// The program's exit status, as the runtime's ExitCode: 0 until the program's job
// fails and sets it.
extern int ExitCode;
// The exit status of a broken test script (win::EScriptError).
inline constexpr int kScriptErrorExitCode = 2;

// A broken script ends the program: it shows nothing and writes its one line to
// standard error. Returns kScriptErrorExitCode.
int EndWithScriptError(const rtl::Exception& e);

// The main of a program whose main form, of class T, is made from its stored
// definition: a failure while the definition loads is shown and ends the program
// with 1; otherwise prepare gets the form, the loop runs, and the form goes before
// the libraries its components use. Returns ExitCode, or kScriptErrorExitCode when
// the script broke (the form is freed all the same, so that its components clean up).
template <class T> int RunStoredMainForm(const std::function<void(T*)>& prepare = nullptr) {
  RegisterClass(T::StaticClass());
  T* form = nullptr;
  int status = 0;
  try {
    try {
      Application->CreateForm(form);
    } catch (const win::EScriptError&) {
      throw;
    } catch (const rtl::Exception& e) {
      Application->ShowException(e);
      return 1;
    }
    if (prepare) prepare(form);
    Application->Run();
    status = ExitCode;
  } catch (const win::EScriptError& e) {
    status = EndWithScriptError(e);
  }
  Free(form);
  UnregisterClass(T::StaticClass());
  return status;
}

}  // namespace vcl
