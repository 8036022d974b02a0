// What the keyboard reaches on a form, as Windows has it: the controls a person can
// see and use (showing and enabled, with their parents, and not on an embedded form
// stacked behind a sibling form), walked by Tab in tab order; Enter's and Escape's
// buttons; the control an Alt+letter names. The display maps its keys to these.
#pragma once
#include <vector>

#include "vcl/std_ctrls.h"

namespace vcl {

class TCustomForm;

// The virtual-key codes the layer hands to OnKeyDown.
enum : uint16_t { VK_LEFT = 0x25, VK_RIGHT = 0x27, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D };

// Showing and enabled up to its form, and in front of any sibling embedded form.
bool Reachable(const TControl* control);
// The reachable tab stops of form in Tab's order: each parent's controls by
// TabOrder (equal ones in creation order), the controls inside one before the next.
std::vector<TWinControl*> TabStops(TCustomForm* form);
// The stop after (before, when not forward) from, round the end; the first (last)
// when from is none of them; nil when there is none.
TWinControl* NextTabStop(TCustomForm* form, TWinControl* from, bool forward);
// The control the form's focus is on: ActiveControl when reachable, else the first
// tab stop; nil when there is none.
TWinControl* FocusedControl(TCustomForm* form);
// The reachable button Enter presses: the focused one, else the Default one.
TButton* EnterButton(TCustomForm* form);
// The reachable button Escape presses (Cancel set).
TButton* EscapeButton(TCustomForm* form);
// The reachable control whose caption marks letter with '&' (case ignored): a
// button or check box, or a label that names its FocusControl; nil when none.
TControl* AcceleratorTarget(TCustomForm* form, char letter);
// The character a caption marks with '&' ("&&" marks none), or 0.
char AcceleratorOf(const AnsiString& caption);

}  // namespace vcl
