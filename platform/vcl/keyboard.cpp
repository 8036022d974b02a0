/*
 * Works out keyboard navigation from a form's control tree. Reachable filters the controls;
 * CollectStops walks the tree depth first into an ordered list of tab stops, which NextTabStop,
 * FocusedControl and EnterButton use. The button and accelerator searches walk the same tree in
 * each parent's list order, and the first reachable match wins. Nothing is cached, so every call
 * recomputes from the controls' current state.
 */
#include "vcl/keyboard.h"

#include <algorithm>
#include <cctype>

#include "vcl/forms.h"

namespace vcl {

namespace {

// An embedded form with a visible sibling form after it lies behind that one.
bool Behind(const TControl* control) {
  // A later sibling in the parent's list counts as in front, so one visible form after this one
  // hides it.
  if (!control->Is<TCustomForm>() || !control->Parent()) return false;
  TWinControl* parent = control->Parent();
  bool after = false;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* sibling = parent->Controls(i);
    if (after && sibling->Visible() && sibling->Is<TCustomForm>()) return true;
    // after turns true once the control itself is passed, so only siblings that follow it are
    // tested.
    after = after || sibling == control;
  }
  return false;
}

void CollectStops(TWinControl* parent, std::vector<TWinControl*>& stops) {
  std::vector<TWinControl*> children;
  // An unreachable child is dropped together with its whole subtree, so the controls on a hidden
  // panel are never stops.
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(parent->Controls(i)); child && Reachable(child))
      children.push_back(child);
  // Creation order is the order the owner made them in; the parent's list follows
  // BringToFront.
  auto created = [](const TWinControl* c) { return c->Owner() ? c->ComponentIndex() : -1; };
  // The stable sort keeps the parent's list order for pairs the comparison leaves unordered.
  // Example: children with TabOrder 1, 0, 1 and component indexes 5, 3, 2 come out as TabOrder 0
  // first, then the two with TabOrder 1 in index order 2, 5.
  std::stable_sort(children.begin(), children.end(), [&](const TWinControl* a, const TWinControl* b) {
    if (a->TabOrder() != b->TabOrder()) return a->TabOrder() < b->TabOrder();
    return a->Owner() == b->Owner() && created(a) < created(b);
  });
  for (TWinControl* child : children) {
    // A container that is not itself a stop still adds its children, right after itself and before
    // its next sibling.
    if (child->TabStop()) stops.push_back(child);
    // The radio group's own children are not walked, so only the group itself can be a stop.
    if (!child->Is<TCustomRadioGroup>()) CollectStops(child, stops);
  }
}

}  // namespace

bool Reachable(const TControl* control) {
  for (const TControl* c = control; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled() || Behind(c)) return false;
  return true;
}

std::vector<TWinControl*> TabStops(TCustomForm* form) {
  std::vector<TWinControl*> stops;
  if (Reachable(form)) CollectStops(form, stops);
  return stops;
}

TWinControl* NextTabStop(TCustomForm* form, TWinControl* from, bool forward) {
  std::vector<TWinControl*> stops = TabStops(form);
  if (stops.empty()) return nullptr;
  auto at = std::find(stops.begin(), stops.end(), from);
  if (at == stops.end()) return forward ? stops.front() : stops.back();
  size_t index = static_cast<size_t>(at - stops.begin());
  size_t count = stops.size();
  // Adding count keeps the unsigned index from wrapping below zero. With 3 stops: forward from
  // index 2 gives (2 + 1) % 3 = 0, and backward from 0 gives (0 + 3 - 1) % 3 = 2.
  return stops[forward ? (index + 1) % count : (index + count - 1) % count];
}

TWinControl* FocusedControl(TCustomForm* form) {
  TWinControl* active = form->ActiveControl();
  // An ActiveControl outside this form, or one that cannot be reached, falls back to the first tab
  // stop.
  if (active && form->ContainsControl(active) && Reachable(active)) return active;
  std::vector<TWinControl*> stops = TabStops(form);
  return stops.empty() ? nullptr : stops.front();
}

namespace {

template <class Test> TButton* FindButton(TWinControl* parent, const Test& test) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!Reachable(child)) continue;
    if (auto* button = dynamic_cast<TButton*>(child); button && test(button)) return button;
    if (auto* inner = dynamic_cast<TWinControl*>(child))
      if (TButton* found = FindButton(inner, test)) return found;
  }
  return nullptr;
}

TControl* FindAccelerated(TWinControl* parent, char letter) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!Reachable(child)) continue;
    // letter arrives already lowered, so lowering the marked character makes 'S' and 's' match; an
    // unmarked caption yields 0.
    bool marked = std::tolower(static_cast<unsigned char>(AcceleratorOf(child->Caption()))) == letter;
    if (marked && (child->Is<TButton>() || child->Is<TCheckBox>())) return child;
    // A label counts only when it shows accelerators and its FocusControl can be reached; the
    // label itself is returned, not that control.
    if (auto* label = dynamic_cast<TCustomLabel*>(child);
        marked && label && label->ShowAccelChar() && label->FocusControl() && Reachable(label->FocusControl()))
      return label;
    if (auto* inner = dynamic_cast<TWinControl*>(child))
      if (TControl* found = FindAccelerated(inner, letter)) return found;
  }
  return nullptr;
}

}  // namespace

TButton* EnterButton(TCustomForm* form) {
  // A focused button is pressed even when another button is the Default one.
  if (auto* focused = dynamic_cast<TButton*>(FocusedControl(form))) return focused;
  return Reachable(form) ? FindButton(form, [](TButton* b) { return b->Default; }) : nullptr;
}

TButton* EscapeButton(TCustomForm* form) {
  return Reachable(form) ? FindButton(form, [](TButton* b) { return b->Cancel; }) : nullptr;
}

TControl* AcceleratorTarget(TCustomForm* form, char letter) {
  // Letter 0 would match every caption without a mark, since AcceleratorOf returns 0 for those, so
  // it finds nothing.
  if (!letter || !Reachable(form)) return nullptr;
  return FindAccelerated(form, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
}

char AcceleratorOf(const AnsiString& caption) {
  // Stopping at size - 1 leaves a trailing '&' marking nothing. "Fish && &Chips" skips the "&&"
  // pair and returns 'C'.
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == '&') {
      if (caption[i + 1] != '&') return caption[i + 1];
      ++i;
    }
  return 0;
}

}  // namespace vcl
