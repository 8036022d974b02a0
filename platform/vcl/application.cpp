/*
 * Runs the application loop. Run shows the main form through Dispatch and repeats HandleMessage.
 * Each round delivers queued messages, else a ready script action, else waits on the display.
 */
#include "vcl/application.h"

#include <cstdio>

#include "vcl/dialogs.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/script_actions.h"
#include "win/help_engine.h"
#include "win/message_box.h"
#include "win/script.h"
#include "win/system_info.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TApplication);

TApplication* Application = nullptr;
int ExitCode = 0;

int EndWithScriptError(const rtl::Exception& e) {
  std::fprintf(stderr, "%s\n", e.Message().c_str());
  return kScriptErrorExitCode;
}

AnsiString TApplication::Title() const {
  return titleSet_ ? title_ : win::ProgramTitle();
}

void TApplication::Destroy() {
  if (!helpFile_.empty()) win::WinHelp(nullptr, helpFile_.c_str(), win::HELP_QUIT, 0);
  queue_.clear();
  OnException = nullptr;
  TComponent::Destroy();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Forgets the main form when it is removed, so Run and CreateForm never touch a freed form.
  if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
}

void TApplication::Run() {
  if (!mainForm_) return;
  Dispatch([this]() { mainForm_->Show(); }, this);
  while (!terminated_ && HandleMessage()) {
  }
}

bool TApplication::HandleMessage() {
  // Taken before ProcessMessages empties the queue: a round that delivered posted messages counts
  // as work and skips the script and the wait.
  bool pending = !queue_.empty();
  ProcessMessages();
  if (pending || terminated_) return true;
  if (std::optional<std::string> action = TakeReadyScriptAction(true)) {
    // Capturing action by reference holds because Dispatch calls the handler before returning.
    Dispatch([&action]() { PerformScriptAction(*action); }, this);
    return true;
  }
  // Headless, an idle round returns false, which ends Run.
  if (!display::Active()) return false;
  display::Sync();
  display::Wait(0.25);
  return true;
}

void TApplication::Dispatch(const std::function<void()>& handler, TObject* sender) {
  try {
    handler();
  } catch (win::EScriptError&) {
    throw;  // the script is wrong, not the program: it ends the run
  } catch (rtl::Exception& e) {
    HandleException(sender, e);
  } catch (std::exception& e) {
    // Standard exceptions are wrapped so OnException and ShowException get an rtl::Exception
    // carrying what().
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
  if (ShowExceptionHook) {
    ShowExceptionHook(e);
    return;
  }
  std::fprintf(stderr, "%s\n", e.Message().c_str());
  MessageDlg(e.Message(), mtError, {mbOK}, 0);
}

void TApplication::PostMessage(std::function<void()> message) { queue_.push_back(std::move(message)); }

void TApplication::ProcessMessages() {
  display::Wait(0);
  while (!queue_.empty()) {
    // Moved out before the pop. A message a handler posts is delivered in this same call, since
    // the loop rechecks the queue.
    std::function<void()> message = std::move(queue_.front());
    queue_.pop_front();
    Dispatch(message, this);
  }
  if (std::optional<std::string> action = TakeReadyScriptAction(false))
    Dispatch([&action]() { PerformScriptAction(*action); }, this);
}

}  // namespace vcl
