// The script's actions on the shown forms (win/script.h): "click FORM.CONTROL"
// presses a control as the user would, "set FORM.CONTROL TEXT" types an edit's
// text, "select FORM.CONTROL ITEM" picks a list's item by its text, and
// "screenshot NAME" saves the active form as NAME.png. A line naming a form that
// is not shown, a control that it does not hold or cannot take the action, or an
// item that is not there is a win::EScriptError naming it and the script.
// "during ACTION" is one of those carried out while the program works: by the first
// pass of the loop, ProcessMessages included, that finds its control shown and
// enabled (a screenshot: a form active), so that a script can press Cancel during a
// copy. Actions keep their order: none is taken before a "during" line that waits.
#pragma once
#include <optional>
#include <string>

#include "rtl/strings.h"

namespace vcl {

class TCustomForm;

// The script's next action when it can be carried out now, taken from the script:
// a plain action only when the loop is idle, a "during" action whenever it can.
std::optional<std::string> TakeReadyScriptAction(bool idle);
void PerformScriptAction(const std::string& line);

// With TAMBERLY_SCREENSHOTS naming a directory and a display: saves the form's
// picture there as NAME.png.
void SaveScreenshot(TCustomForm* form, const rtl::AnsiString& name);

// Headless, the script's failure to give the form an action that closes it: the
// message names the form and the script.
rtl::AnsiString NoScriptedActionMessage(const TCustomForm* form);

}  // namespace vcl
