/*
 * Reads each script line as a keyword and the rest, and carries it out against the forms on
 * Screen. TakeReadyScriptAction decides whether the script's next line may run now and only then
 * removes it, so a waiting "during" line holds back every line behind it. PerformScriptAction then
 * runs the taken line, drops "during", and resolves FORM.CONTROL through FindNamedControl. Every
 * failure goes through Fail.
 */
#include "vcl/script_actions.h"

#include <stdlib.h>

#include <optional>

#include "rtl/format.h"
#include "vcl/display.h"
#include "vcl/ext_ctrls.h"
#include "vcl/forms.h"
#include "vcl/png_file.h"
#include "win/script.h"

namespace vcl {

namespace {

// Always throws, so callers such as ItemIndexOf need no return after it; the message quotes the
// line and the script's path.
[[noreturn]] void Fail(const AnsiString& what, const std::string& line) {
  throw win::EScriptError(rtl::Format("%s (line \"%s\" of the script %s)",
                                      {what, AnsiString(line), AnsiString(win::ScriptPath())}));
}

// The control FORM.CONTROL names, shown and enabled on a shown form; otherwise
// nullptr and why not.
TControl* FindNamedControl(const std::string& target, AnsiString& whyNot) {
  // Only the first dot splits, so "Main.Edit.X" asks the form Main for a component named "Edit.X".
  size_t dot = target.find('.');
  if (dot == std::string::npos) {
    whyNot = rtl::Format("\"%s\" names no FORM.CONTROL", {AnsiString(target)});
    return nullptr;
  }
  AnsiString formName = target.substr(0, dot), controlName = target.substr(dot + 1);
  TCustomForm* form = Screen ? Screen->FindForm(formName) : nullptr;
  if (!form || !form->Showing()) {
    whyNot = rtl::Format("There is no shown form %s", {formName});
    return nullptr;
  }
  TComponent* component = form->FindComponent(controlName);
  if (!component || !component->Is<TControl>()) {
    whyNot = rtl::Format("The form %s has no control %s", {formName, controlName});
    return nullptr;
  }
  auto* control = static_cast<TControl*>(component);
  if (!control->Showing() || !control->Enabled()) {
    whyNot = rtl::Format("The control %s.%s is hidden or disabled", {formName, controlName});
    return nullptr;
  }
  return control;
}

TControl* NamedControl(const std::string& target, const std::string& line) {
  AnsiString whyNot;
  TControl* control = FindNamedControl(target, whyNot);
  if (!control) Fail(whyNot, line);
  return control;
}

// For "click Main.OK", KeywordOf gives "click" and RestOf "Main.OK"; a line without a blank is all
// keyword, with an empty rest.
std::string KeywordOf(const std::string& line) { return line.substr(0, line.find(' ')); }
std::string RestOf(const std::string& line) {
  size_t blank = line.find(' ');
  return blank == std::string::npos ? "" : line.substr(blank + 1);
}

// Whether the action can be carried out now: its control is there to take it, or
// for a screenshot a form is active.
bool CanPerform(const std::string& action, const std::string& line) {
  std::string keyword = KeywordOf(action);
  if (keyword == "screenshot") return Screen && Screen->ActiveForm();
  // Checked before the line is taken, so an unsupported "during" action fails while it waits, not
  // when performed.
  if (keyword != "click" && keyword != "set" && keyword != "select")
    Fail("\"during\" needs one of the actions click, set, select or screenshot", line);
  AnsiString whyNot;
  std::string rest = RestOf(action);
  // Only the control's readiness is tested; a missing item or a control that is no edit fails
  // later, in PerformScriptAction.
  return FindNamedControl(rest.substr(0, rest.find(' ')), whyNot) != nullptr;
}

// The index of the item of that text, or a failure listing the items.
int ItemIndexOf(TStrings* items, const AnsiString& text, const AnsiString& control, const std::string& line) {
  int index = items->IndexOf(text);
  if (index >= 0) return index;
  AnsiString valid;
  for (int i = 0; i < items->Count(); ++i) valid += (i ? ", " : "") + items->Get(i);
  Fail(rtl::Format("%s has no item \"%s\"; its items: %s", {control, text, valid}), line);
}

void Select(TControl* control, const AnsiString& item, const AnsiString& target, const std::string& line) {
  if (auto* list = dynamic_cast<TCustomListBox*>(control)) {
    list->SetItemIndex(ItemIndexOf(list->Items(), item, target, line));
    // A list box's SetItemIndex fires nothing itself, so Click runs its handlers as a user's pick
    // would; a combo box reports through SetText instead.
    list->Click();
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    combo->SetItemIndex(ItemIndexOf(combo->Items(), item, target, line));
  } else if (auto* group = dynamic_cast<TCustomRadioGroup*>(control)) {
    group->SetItemIndex(ItemIndexOf(group->Items(), item, target, line));
  } else {
    Fail(rtl::Format("%s is no list", {target}), line);
  }
}

}  // namespace

std::optional<std::string> TakeReadyScriptAction(bool idle) {
  std::optional<std::string> next = win::NextScriptAction();
  if (!next) return std::nullopt;
  if (KeywordOf(*next) == "during") {
    // A "during" line is offered on every pass, idle or not, but stays in the script until its
    // control is ready.
    if (!CanPerform(RestOf(*next), *next)) return std::nullopt;
  } else if (!idle) {
    return std::nullopt;
  }
  // Removed only once it will be performed, so until then each call sees the same line again.
  win::TakeScriptAction();
  return next;
}

void PerformScriptAction(const std::string& line) {
  std::string keyword = KeywordOf(line);
  std::string rest = RestOf(line);
  if (keyword == "during") {
    PerformScriptAction(rest);
    return;
  }
  if (keyword == "screenshot") {
    if (rest.empty()) Fail("A screenshot needs a name", line);
    TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
    if (!form) Fail("There is no active form to take a screenshot of", line);
    SaveScreenshot(form, rest);
    return;
  }
  // Only the first blank after the target splits, so "set Main.Name John Smith" sets the text
  // "John Smith".
  size_t split = rest.find(' ');
  std::string target = rest.substr(0, split);
  AnsiString argument = split == std::string::npos ? "" : rest.substr(split + 1);
  TControl* control = NamedControl(target, line);
  if (keyword == "click") {
    control->Press();
  } else if (keyword == "set") {
    if (!control->Is<TCustomEdit>()) Fail(rtl::Format("%s is no edit", {AnsiString(target)}), line);
    control->SetText(argument);
  } else {
    Select(control, argument, target, line);
  }
}

void SaveScreenshot(TCustomForm* form, const AnsiString& name) {
  const char* dir = ::getenv("TAMBERLY_SCREENSHOTS");
  // Without the variable, or when Capture gives no picture (as the screenless display's always
  // does), the screenshot is skipped without an error.
  if (!dir || !*dir) return;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  if (!display::Capture(form, width, height, rgb)) return;
  std::string path = std::string(dir) + "/" + name + ".png";
  if (!WritePng(path, width, height, rgb))
    throw rtl::EInvalidOperation(rtl::Format("Cannot write the screenshot %s", {AnsiString(path)}));
}

AnsiString NoScriptedActionMessage(const TCustomForm* form) {
  const AnsiString script = win::ScriptPath();
  // A form without a Name is named by its class; with no script path the message says "none".
  return rtl::Format("No scripted action to close the form %s (script %s)",
                     {form->Name().empty() ? AnsiString(form->ClassName()) : form->Name(),
                      script.empty() ? AnsiString("none") : script});
}

}  // namespace vcl
