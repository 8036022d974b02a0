// The script's actions on the shown forms (win/script.h): "click FORM.CONTROL"
// presses a control as the user would, "set FORM.CONTROL TEXT" types an edit's
// text, "select FORM.CONTROL ITEM" picks a list's item by its text, and
// "screenshot NAME" saves the active form as NAME.png. A line naming a form that
// is not shown, a control that it does not hold or cannot take the action, or an
// item that is not there is a win::EScriptError naming it and the script.
#pragma once
#include <string>

#include "rtl/strings.h"

namespace vcl {

class TCustomForm;

void PerformScriptAction(const std::string& line);

// With TAMBERLY_SCREENSHOTS naming a directory and a display: saves the form's
// picture there as NAME.png.
void SaveScreenshot(TCustomForm* form, const rtl::AnsiString& name);

}  // namespace vcl
