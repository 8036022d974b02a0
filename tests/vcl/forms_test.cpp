// Forms in the message loop, headless: modal showings closed by scripted actions,
// exceptions in handlers, Terminate, the main form's activation, the script's
// errors, and the window records behind the controls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/temp_machine.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/ext_ctrls.h"
#include "vcl/forms.h"
#include "win/script.h"

namespace vcl {
namespace {

// A fresh application and machine for each test, and the script it writes.
class FormsTest : public ::testing::Test {
protected:
  // Replaces whatever Application exists, so no state from an earlier test carries over.
  void SetUp() override {
    FreeAndNil(Application);
    Application = TApplication::Create(nullptr);
  }
  void TearDown() override {
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) (*it)->Free();  // an embedded form before its frame
    ::unsetenv("TAMBERLY_SCRIPT");
    // Reset once the variable is gone, matching what Script does after setting it.
    win::ResetScriptAnswers();
    FreeAndNil(Application);
    // A new Application is made again so one exists between tests.
    Application = TApplication::Create(nullptr);
  }
  void Script(const std::string& text) {
    // The script file lives in the machine's root, and the environment variable points the loop at
    // it.
    scriptPath = machine.Root() + "/script.txt";
    std::ofstream(scriptPath) << text;
    ::setenv("TAMBERLY_SCRIPT", scriptPath.c_str(), 1);
    win::ResetScriptAnswers();
  }
  TForm* Form(const char* name) {
    // No owner, so nothing frees these forms but TearDown, which walks the forms list.
    TForm* form = TCustomForm::CreateNew<TForm>(nullptr);
    form->SetName(name);
    forms.push_back(form);
    return form;
  }
  TButton* Button(TForm* form, const char* name, TModalResult result = mrNone) {
    // Owned and parented by the form; the default mrNone means a click runs OnClick but does not
    // close the form.
    TButton* button = TButton::Create(form);
    button->SetName(name);
    button->ModalResult = result;
    button->SetParent(form);
    return button;
  }
  // Returns the message of an EScriptError, or "no error" when run ends normally; any other
  // exception passes through.
  std::string ScriptError(const std::function<void()>& run) {
    try {
      run();
    } catch (const win::EScriptError& e) {
      return e.Message();
    }
    return "no error";
  }

  tests::TempMachine machine;
  std::string scriptPath;
  std::vector<TForm*> forms;
  std::vector<std::string> seen;
};

// Each button closes the modal showing with its own ModalResult, after OnShow, OnActivate and
// OnClose in that order.
TEST_F(FormsTest, ScriptedButtonsCloseModalShowingsWithTheirResults) {
  struct Case {
    const char* button;
    TModalResult result;
  };
  for (const Case& c : {Case{"OkBtn", mrOk}, Case{"AbortBtn", mrAbort}}) {
    SCOPED_TRACE(c.button);
    TForm* page = Form("Page");
    Button(page, "OkBtn", mrOk);
    Button(page, "AbortBtn", mrAbort);
    page->OnShow = [&](TObject*) { seen.push_back("show"); };
    page->OnActivate = [&](TObject*) { seen.push_back("activate"); };
    page->OnClose = [&](TObject*, TCloseAction&) { seen.push_back("close"); };
    Script(std::string("click Page.") + c.button + "\n");
    EXPECT_EQ(page->ShowModal(), c.result);
    EXPECT_FALSE(page->Visible());
    EXPECT_FALSE(page->Modal());
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "activate", "close"}));
    seen.clear();
  }
}

TEST_F(FormsTest, CloseQueryAndCloseActionNoneKeepTheModalFormOpen) {
  TForm* page = Form("Page");
  Button(page, "OkBtn", mrOk);
  int refusals = 2;
  // Trace: the first click refuses (2 != 2 is false) and leaves 1; the second allows it and leaves
  // 0, but OnClose sets caNone; the third allows it, leaves -1, and closes with mrOk.
  page->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = refusals-- != 2; };
  page->OnClose = [&](TObject*, TCloseAction& action) {
    if (refusals == 0) action = caNone;
  };
  Script("click Page.OkBtn\nclick Page.OkBtn\nclick Page.OkBtn\n");
  EXPECT_EQ(page->ShowModal(), mrOk);
  EXPECT_EQ(refusals, -1);
}

TEST_F(FormsTest, AnExceptionInAHandlerReachesOnExceptionAndTheLoopGoesOn) {
  TForm* page = Form("Page");
  // The handler's exception goes to OnException with the button as sender, and the next script
  // line still runs.
  Button(page, "Fails")->OnClick = [](TObject*) { throw rtl::EConvertError("bad value"); };
  Button(page, "OkBtn", mrOk);
  Application->OnException = [&](TObject* sender, rtl::Exception& e) {
    seen.push_back(static_cast<TComponent*>(sender)->Name() + ": " + e.Message());
  };
  Script("click Page.Fails\nclick Page.OkBtn\n");
  EXPECT_EQ(page->ShowModal(), mrOk);
  EXPECT_EQ(seen, std::vector<std::string>{"Fails: bad value"});
}

// Terminate ends both modal loops with mrCancel, though neither form has a cancel button.
TEST_F(FormsTest, TerminateEndsEveryNestedModalLoopWithCancel) {
  TForm* outer = Form("Outer");
  TForm* inner = Form("Inner");
  TModalResult innerResult = mrNone;
  Button(outer, "Open")->OnClick = [&](TObject*) { innerResult = inner->ShowModal(); };
  Button(inner, "Quit")->OnClick = [](TObject*) { Application->Terminate(); };
  Script("click Outer.Open\nclick Inner.Quit\n");
  EXPECT_EQ(outer->ShowModal(), mrCancel);
  EXPECT_EQ(innerResult, mrCancel);
  EXPECT_FALSE(inner->Visible());
  EXPECT_FALSE(outer->Visible());
}

TEST_F(FormsTest, TheActiveFormComesBackAfterModalPromptsShownOneAfterTheOther) {
  TForm* outer = Form("Outer");
  TForm* first = Form("First");
  TForm* second = Form("Second");
  Button(first, "OkBtn", mrOk);
  Button(second, "OkBtn", mrOk);
  // The second prompt comes up before the loop has brought the outer form back.
  Button(outer, "Ask")->OnClick = [&](TObject*) {
    first->ShowModal();
    second->ShowModal();
  };
  Button(outer, "Check")->OnClick = [&](TObject*) {
    // Records the form that is active once both prompts have closed.
    seen.push_back(Screen->ActiveForm() ? Screen->ActiveForm()->Name() : "none");
  };
  Button(outer, "OkBtn", mrOk);
  Script("click Outer.Ask\nclick First.OkBtn\nclick Second.OkBtn\nclick Outer.Check\nclick Outer.OkBtn\n");
  EXPECT_EQ(outer->ShowModal(), mrOk);
  EXPECT_EQ(seen, std::vector<std::string>{"Outer"});
}

TEST_F(FormsTest, AModalFormWithNothingLeftToCloseItFailsAtOnceNamingIt) {
  TForm* page = Form("Page");
  Button(page, "OkBtn", mrOk);
  // With no script set, the error names the form and "script none"; the form is hidden again
  // afterwards.
  EXPECT_EQ(ScriptError([&] { page->ShowModal(); }), "No scripted action to close the form Page (script none)");
  EXPECT_FALSE(page->Visible());
  // Also when the script's own lines run out, and through a handler's OnException.
  TForm* question = Form("Question");
  Button(page, "Ask")->OnClick = [&](TObject*) { question->ShowModal(); };
  Application->OnException = [&](TObject*, rtl::Exception& e) { seen.push_back(e.Message()); };
  Script("click Page.Ask\n");
  EXPECT_EQ(ScriptError([&] { page->ShowModal(); }),
            "No scripted action to close the form Question (script " + scriptPath + ")");
  // The script error passed through the handler without reaching OnException.
  EXPECT_TRUE(seen.empty());
}

TEST_F(FormsTest, ScriptLinesNamingWhatIsNotThereFailNamingItAndTheScript) {
  TForm* page = Form("Page");
  Button(page, "OkBtn", mrOk);
  TButton* off = Button(page, "Off");
  off->SetEnabled(false);
  // The list gives the select case real items to name in its message.
  TListBox* list = TListBox::Create(page);
  list->SetName("Choices");
  list->SetParent(page);
  list->Items()->Add("Typical");
  list->Items()->Add("Custom");
  struct Case {
    const char* line;
    std::string message;
  };
  // Each line fails with its own message, followed by the line and the script path.
  for (const Case& c : {Case{"click Wizard.OkBtn", "There is no shown form Wizard"},
                        Case{"click Page.NextBtn", "The form Page has no control NextBtn"},
                        Case{"click Page", "\"Page\" names no FORM.CONTROL"},
                        Case{"click Page.Off", "The control Page.Off is hidden or disabled"},
                        Case{"set Page.OkBtn text", "Page.OkBtn is no edit"},
                        Case{"during answer Yes",
                             "\"during\" needs one of the actions click, set, select or screenshot"},
                        Case{"select Page.Choices Full",
                             "Page.Choices has no item \"Full\"; its items: Typical, Custom"}}) {
    Script(std::string(c.line) + "\n");
    EXPECT_EQ(ScriptError([&] { page->ShowModal(); }),
              c.message + " (line \"" + c.line + "\" of the script " + scriptPath + ")");
  }
}

// Work inside a handler that pumps the loop, as a copy does: a "during" line acts
// there once its control is shown, a plain line waits for the idle loop.
TEST_F(FormsTest, DuringActionsActWhileTheProgramWorksOnceTheirControlIsShown) {
  TForm* page = Form("Page");
  Button(page, "OkBtn", mrOk);
  TForm* copy = Form("Copy");
  bool cancelled = false;
  Button(copy, "CancelBtn")->OnClick = [&](TObject*) {
    seen.push_back("cancel");
    cancelled = true;
  };
  // The first ProcessMessages runs before Copy shows, so the during line cannot act yet; the one
  // in step 0 finds CancelBtn shown and clicks it, which ends the loop.
  Button(page, "StartBtn")->OnClick = [&](TObject*) {
    Application->ProcessMessages();
    seen.push_back("before the copy shows");
    copy->Show();
    for (int step = 0; step < 3 && !cancelled; ++step) {
      seen.push_back("step " + std::to_string(step));
      Application->ProcessMessages();
      if (page->ModalResult != mrNone) seen.push_back("a plain click taken during the work");
    }
    copy->Hide();
  };
  Script("click Page.StartBtn\nduring click Copy.CancelBtn\nclick Page.OkBtn\n");
  EXPECT_EQ(page->ShowModal(), mrOk);
  // The plain click on OkBtn was not taken inside the work; it closes the form only once the idle
  // loop runs.
  EXPECT_EQ(seen, (std::vector<std::string>{"before the copy shows", "step 0", "cancel"}));

  // A "during" line whose control never shows holds back the lines after it.
  seen.clear();
  Script("during click Copy.Missing\nclick Page.OkBtn\n");
  // Nothing follows the held line, so no action ever closes Page.
  EXPECT_EQ(ScriptError([&] { page->ShowModal(); }),
            "No scripted action to close the form Page (script " + scriptPath + ")");
}

TEST_F(FormsTest, SetAndSelectChangeTheControlsAsTheUserWould) {
  TForm* page = Form("Page");
  Button(page, "OkBtn", mrOk);
  TEdit* edit = TEdit::Create(page);
  edit->SetName("Folder");
  edit->SetParent(page);
  edit->OnChange = [&](TObject*) { seen.push_back("changed to " + edit->Text()); };
  TListBox* list = TListBox::Create(page);
  list->SetName("Choices");
  list->SetParent(page);
  list->Items()->Add("Typical");
  list->Items()->Add("Custom");
  list->OnClick = [&](TObject*) { seen.push_back("picked " + std::to_string(list->ItemIndex())); };
  // set fires the edit's OnChange with the new text, and select sets ItemIndex to 1 and fires
  // OnClick.
  Script("set Page.Folder C:\\Program Files\\Prod\nselect Page.Choices Custom\nclick Page.OkBtn\n");
  EXPECT_EQ(page->ShowModal(), mrOk);
  EXPECT_EQ(seen, (std::vector<std::string>{"changed to C:\\Program Files\\Prod", "picked 1"}));
}

TEST_F(FormsTest, RunActivatesTheMainFormAndEndsWhenItCloses) {
  TForm* main = nullptr;
  // CreateForm makes this the main form that Run shows and waits on.
  Application->CreateForm(main);
  main->SetName("Main");
  TButton* close = TButton::Create(main);
  close->SetName("CloseBtn");
  close->SetParent(main);
  close->OnClick = [&](TObject*) { main->Close(); };
  main->OnActivate = [&](TObject*) { seen.push_back("activate"); };
  Script("click Main.CloseBtn\nclick Main.CloseBtn\n");
  Application->Run();
  // The main form is activated only once, and closing it ends Run.
  EXPECT_EQ(seen, std::vector<std::string>{"activate"});
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(win::TakeScriptAction(), "click Main.CloseBtn");  // the loop ended after the first
}

// caMinimize leaves the form shown but minimized, caHide hides it, and caFree hides it and has it
// freed later.
TEST_F(FormsTest, CloseActionsHideMinimizeOrFreeAModelessForm) {
  TForm* status = TCustomForm::CreateNew<TForm>(nullptr);
  status->SetName("Status");
  TCloseAction next = caMinimize;
  status->OnClose = [&](TObject*, TCloseAction& action) { action = next; };
  status->Show();
  status->Close();
  EXPECT_TRUE(status->Visible());
  EXPECT_EQ(status->WindowState, wsMinimized);
  next = caHide;
  status->Close();
  EXPECT_FALSE(status->Visible());
  status->Show();
  next = caFree;
  status->Close();
  EXPECT_FALSE(status->Visible());
  EXPECT_EQ(Screen->FindForm("Status"), status);  // freed by the loop, not inside Close
  // Runs the queued messages until HandleMessage returns false; the queued free happens here.
  while (Application->HandleMessage()) {
  }
  EXPECT_EQ(Screen->FindForm("Status"), nullptr);
}

TEST_F(FormsTest, TheApplicationsTitleIsTheProgramsNameUntilOneIsSet) {
  // The default title is the program's name, and setting an empty title keeps it empty.
  EXPECT_EQ(Application->Title(), "test_vcl");
  Application->SetTitle("");
  EXPECT_EQ(Application->Title(), "");
}

TEST_F(FormsTest, ShowExceptionIsAnErrorBoxInTheMachinesLog) {
  Application->ShowException(rtl::Exception("Disk full"));
  std::ifstream log(machine.Root() + "/messages.log");
  std::string line;
  std::getline(log, line);
  // The machine logs the message box as its text and the button taken, separated by a tab.
  EXPECT_EQ(line, "Disk full\tOK");
}

TEST_F(FormsTest, PromptsTakeTheirAnswersAndListTheValidOnes) {
  // One line per prompt, used in order: the bad answer, two input answers, and one disk answer.
  Script("answer Maybe\ninput C:\\Data\ninput cancel\ndisk 3\n");
  EXPECT_EQ(ScriptError([] { MessageDlg("Replace?", mtConfirmation, {mbYes, mbNo}, 0); }),
            "Scripted answer Maybe is not a button of the message box \"Replace?\"; valid: Yes, No");
  AnsiString value = "old";
  // input cancel makes InputQuery return false and leaves the value unchanged.
  EXPECT_TRUE(InputQuery("New folder", "Name", value));
  EXPECT_EQ(value, "C:\\Data");
  EXPECT_FALSE(InputQuery("New folder", "Name", value));
  EXPECT_EQ(value, "C:\\Data");
  EXPECT_TRUE(AskForDisk("Please insert disk #3", "A:", mtInformation));
  // Only disk 3 was scripted, so asking for disk 4 finds no answer left.
  EXPECT_EQ(ScriptError([] { AskForDisk("Please insert disk #4", "A:", mtInformation); }),
            "No scripted answer to the message box \"Please insert disk #4\" (script " + scriptPath + ")");
}

TEST_F(FormsTest, WindowRecordsComeFromCreateParamsAndDriveTheControls) {
  TForm* page = Form("Page");
  page->SetBorderStyle(bsDialog);
  page->SetCaption("Setup");
  TButton* ok = Button(page, "OkBtn");
  ok->Default = true;
  ok->SetBounds(10, 20, 75, 25);
  ok->OnClick = [&](TObject*) { seen.push_back("clicked"); };
  TEdit* edit = TEdit::Create(page);
  edit->SetParent(page);

  // Reading Handle makes the window, with a class name and style drawn from the control's
  // CreateParams.
  win::HWND button = ok->Handle();
  win::HWND form = page->Handle();
  EXPECT_EQ(win::GetParent(button), form);
  char name[32];
  win::GetClassName(button, name, sizeof name);
  EXPECT_STREQ(name, "TButton");
  auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(button, win::GWL_STYLE));
  EXPECT_EQ(style & (win::WS_CHILD | win::BS_DEFPUSHBUTTON), win::WS_CHILD | win::BS_DEFPUSHBUTTON);
  auto formStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(form, win::GWL_STYLE));
  // The form has not been shown, so WS_VISIBLE is not set.
  EXPECT_EQ(formStyle & (win::WS_CAPTION | win::WS_POPUP | win::WS_VISIBLE), win::WS_CAPTION | win::WS_POPUP);
  EXPECT_EQ(TWinControl::FindControl(form), page);

  // BM_CLICK runs OnClick, and text set on the edit's window reads back through Text.
  win::SendMessage(button, win::BM_CLICK, 0, 0);
  win::SetWindowText(edit->Handle(), "typed");
  EXPECT_EQ(edit->Text(), "typed");
  // Changing bounds after the window exists moves it; a left of 30 counted from the form shows the
  // new position.
  ok->SetBounds(30, 40, 80, 25);
  ok->SetEnabled(false);
  win::SendMessage(button, win::BM_CLICK, 0, 0);  // a disabled button does not click
  win::RECT r{};
  win::GetWindowRect(button, &r);
  EXPECT_EQ(r.left - page->Left(), 30);
  EXPECT_EQ(seen, std::vector<std::string>{"clicked"});
  ok->Free();
  // Freeing the control destroys its window.
  EXPECT_FALSE(win::IsWindow(button));
}

TEST_F(FormsTest, AnEmbeddedFormIsABorderlessChildAndResizesWithItsParent) {
  TForm* frame = Form("Frame");
  frame->SetBounds(0, 0, 500, 400);
  TPanel* area = TPanel::Create(frame);
  area->SetParent(frame);
  area->SetBevelOuter(bvNone);
  area->SetAlign(alClient);
  TForm* page = Form("Welcome");
  page->OnResize = [&](TObject*) { seen.push_back(std::to_string(page->ClientWidth()) + "x" +
                                                  std::to_string(page->ClientHeight())); };
  // Parented to the panel, the form becomes a child window with no caption and fills the panel
  // through alClient.
  page->SetParent(area);
  page->SetAlign(alClient);
  page->Show();
  EXPECT_EQ(page->ClientRect(), Rect(0, 0, area->Width(), area->Height()));
  EXPECT_EQ(win::GetParent(page->Handle()), area->Handle());
  auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(page->Handle(), win::GWL_STYLE));
  EXPECT_EQ(style & (win::WS_CHILD | win::WS_CAPTION), win::WS_CHILD);
  // Widening the frame resizes the panel and with it the embedded form, so a second OnResize
  // reports the panel's new size.
  frame->SetBounds(0, 0, 600, 400);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back(), std::to_string(area->Width()) + "x" + std::to_string(area->Height()));
  EXPECT_EQ(area->Width(), frame->ClientWidth());
}

}  // namespace
}  // namespace vcl
