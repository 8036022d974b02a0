/*
 * Implements the control tree. TControl keeps a parent pointer, bounds, visibility, cursor, and
 * the font and colour it may inherit; TWinControl keeps the ordered child list, lays out aligned
 * children and creates its native window lazily. A child joins through InsertControl, which copies
 * the parent's font and colour and realigns. Later font or colour changes flow down through
 * ParentFontChanged and ParentColorChanged, and followingParent_ tells an inherited change apart
 * from the user's own. Windows messages reach a control through WindowProc, which finds it from
 * the window's user data. Painting controls prepare a canvas, then repaint at once when no display
 * is active, or invalidate otherwise.
 */
#include "vcl/controls.h"

#include <algorithm>

#include "rtl/format.h"
#include "vcl/application.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/owned.h"

namespace vcl {

namespace {
// Maps cursor values to the identifier names used for the Cursor and DragCursor properties.
constexpr TIdentMapEntry kCursors[] = {
    {crDefault, "crDefault"},   {crNone, "crNone"},         {crArrow, "crArrow"},
    {crCross, "crCross"},       {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
    {crAppStart, "crAppStart"}, {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"}};
}  // namespace

std::span<const TIdentMapEntry> CursorIdents() { return kCursors; }

VCL_CLASS_IMPLEMENT(TControl,
                    Property<&TControl::Left, &TControl::SetLeft>("Left"),
                    Property<&TControl::Top, &TControl::SetTop>("Top"),
                    Property<&TControl::Width, &TControl::SetWidth>("Width"),
                    Property<&TControl::Height, &TControl::SetHeight>("Height"),
                    Property<&TControl::Align, &TControl::SetAlign>("Align").Default(alNone),
                    Property<&TControl::Color, &TControl::SetColor>("Color").Stored(&TControl::ColorStored),
                    Property<&TControl::ParentColor, &TControl::SetParentColor>("ParentColor").Default(true),
                    Property<&TControl::Font, &TControl::SetFont>("Font").Stored(&TControl::FontStored),
                    Property<&TControl::ParentFont, &TControl::SetParentFont>("ParentFont").Default(true),
                    Property<&TControl::Enabled, &TControl::SetEnabled>("Enabled").Default(true),
                    Property<&TControl::Visible, &TControl::SetVisible>("Visible").Default(true),
                    Property<&TControl::Hint, &TControl::SetHint>("Hint"),
                    Property<&TControl::ShowHint, &TControl::SetShowHint>("ShowHint").Default(false),
                    Property<&TControl::ParentShowHint, &TControl::SetParentShowHint>("ParentShowHint")
                        .Default(true),
                    Property<&TControl::Cursor, &TControl::SetCursor>("Cursor")
                        .Default(crDefault)
                        .IdentNames(&CursorIdents),
                    Property<&TControl::DragCursor>("DragCursor").Default(crDrag).IdentNames(&CursorIdents),
                    Property<&TControl::DragMode>("DragMode").Default(dmManual),
                    Property<&TControl::HelpContext>("HelpContext").Default(0),
                    Property<&TControl::PopupMenu, &TControl::SetPopupMenu>("PopupMenu"),
                    Property<&TControl::OnClick>("OnClick"), Property<&TControl::OnDblClick>("OnDblClick"),
                    Property<&TControl::OnDragDrop>("OnDragDrop"), Property<&TControl::OnDragOver>("OnDragOver"),
                    Property<&TControl::OnEndDrag>("OnEndDrag"), Property<&TControl::OnMouseDown>("OnMouseDown"),
                    Property<&TControl::OnMouseMove>("OnMouseMove"), Property<&TControl::OnMouseUp>("OnMouseUp"));
VCL_CLASS_IMPLEMENT(TPopupMenu);
VCL_CLASS_IMPLEMENT(TWinControl,
                    Property<&TWinControl::BorderWidth, &TWinControl::SetBorderWidth>("BorderWidth").Default(0),
                    Property<&TWinControl::TabOrder, &TWinControl::SetTabOrder>("TabOrder").Default(-1),
                    Property<&TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop").Default(false));
VCL_CLASS_IMPLEMENT(TGraphicControl);
VCL_CLASS_IMPLEMENT(TCustomControl);

// --- TControl ---

void TControl::Construct(TComponent* owner) {
  // Font and colour start out inherited; the font's OnChange sends every change through
  // OwnFontChanged.
  TComponent::Construct(owner);
  width_ = 65;
  height_ = 17;
  visible_ = true;
  enabled_ = true;
  color_ = clWindow;
  parentColor_ = true;
  parentFont_ = true;
  parentShowHint_ = true;
  DragCursor = crDrag;
  font_ = TFont::Create();
  // The handler captures this; font_ is owned and freed in Destroy.
  font_->OnChange = [this](TObject*) { OwnFontChanged(); };
}

void TControl::Destroy() {
  // SetParent(nullptr) takes the control out of its parent's list before the component teardown.
  display::ControlDestroyed(this);
  SetParent(nullptr);
  FreeAndNil(font_);
  TComponent::Destroy();
}

// Font and Color are stored only when they are not inherited from the parent.
bool TControl::FontStored(const TObject* obj) { return !static_cast<const TControl*>(obj)->parentFont_; }
bool TControl::ColorStored(const TObject* obj) { return !static_cast<const TControl*>(obj)->parentColor_; }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Refuses this control or any descendant of it as the parent: ContainsControl walks up from the
  // proposed parent, since accepting one would make the parent chain loop.
  if (parent && (parent == this || (Is<TWinControl>() && static_cast<TWinControl*>(this)->ContainsControl(parent))))
    throw rtl::EInvalidOperation(rtl::Format("Control '%s' cannot have itself as parent", {Name()}));
  // parent_ itself is set and cleared by InsertControl and RemoveControl.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  if (parent && parent->Is<TWinControl>()) SetParent(static_cast<TWinControl*>(parent));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // An unchanged rectangle triggers nothing, which also stops layout from repeating once the
  // children are in place.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged();
  // An aligned control that is moved by hand asks its parent for a new layout, which may put it
  // back.
  if (align_ != alNone) RequestAlign();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  RequestAlign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
  if (align_ != alNone) RequestAlign();
}

bool TControl::Showing() const {
  // Walks up through the parents: a visible button on a hidden panel is not showing.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TControl::BringToFront() {
  if (!parent_) return;
  std::vector<TControl*>& siblings = parent_->controls_;
  // Moves the control to the end of its parent's controls_, after all its siblings.
  std::erase(siblings, this);
  siblings.push_back(this);
  display::Invalidate(parent_);
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  // The display hears of the cursor change only while the control is on screen.
  if (Showing()) display::CursorChanged();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  popupMenu_ = menu;
  // Subscribing means the menu's destruction reaches Notification below, which clears popupMenu_.
  if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The base call first unhooks the free-notification link.
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TControl::SetText(const AnsiString& text) {
  if (text == GetText()) return;
  SetTextValue(text);
  TextChanged();
}

void TControl::OwnFontChanged() {
  // A font change made directly ends inheritance; one made while followingParent_ is set keeps it.
  if (!followingParent_) parentFont_ = false;
  FontChanged();
}

void TControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  parentFont_ = value;
  // Turning inheritance on copies the parent's font now; turning it off keeps the current font.
  if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  followingParent_ = true;
  // The guard resets the flag even if Assign throws; Assign's OnChange reaches OwnFontChanged
  // while the flag is still set.
  ScopeGuard restore([this] { followingParent_ = false; });
  font_->Assign(parent_->font_);
}

void TControl::SetColor(TColor color) {
  // parentColor_ becomes true only when the call comes from ParentColorChanged, so any direct
  // SetColor, even one with the same colour, ends inheritance.
  parentColor_ = followingParent_;
  if (color == color_) return;
  color_ = color;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  if (value == parentColor_) return;
  parentColor_ = value;
  if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parentColor_ || !parent_) return;
  followingParent_ = true;
  // SetColor sees followingParent_ set and keeps parentColor_ true.
  SetColor(parent_->color_);
  followingParent_ = false;
}

void TControl::RequestAlign() {
  // Layout is done by the parent; an unparented control has nothing to be aligned within.
  if (parent_) parent_->Realign();
}

void TControl::Dispatch(const std::function<void()>& handler) {
  // Goes through Application when one exists; otherwise the handler runs at once.
  if (Application)
    Application->Dispatch(handler, this);
  else
    handler();
}

void TControl::Click() {
  if (OnClick) Dispatch([this]() { OnClick(this); });
}

void TControl::DblClick() {
  if (OnDblClick) Dispatch([this]() { OnDblClick(this); });
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Applies the inherited font and colour again once all streamed properties have been read.
  ParentFontChanged();
  ParentColorChanged();
}

// --- TWinControl ---

void TWinControl::Construct(TComponent* owner) {
  TControl::Construct(owner);
  tabOrder_ = -1;
}

void TWinControl::Destroy() {
  while (!controls_.empty()) {
    // Children are freed from the last; each is removed first, so its own SetParent(nullptr) finds
    // parent_ already cleared and returns.
    TControl* child = controls_.back();
    RemoveControl(child);
    child->Free();
  }
  // Runs once the children are gone, so only this control's own window is left to destroy.
  DestroyHandle();
  TControl::Destroy();
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Text();
  // A control with a parent becomes a clipped child window, and its visibility and enabled state
  // become style flags.
  params.Style = (Parent() ? win::WS_CHILD | win::WS_CLIPSIBLINGS : 0) | (Visible() ? win::WS_VISIBLE : 0) |
                 (Enabled() ? 0 : win::WS_DISABLED);
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  // Asking for the parent's Handle creates the parent's window first, so windows are built from
  // the top down.
  params.WndParent = Parent() ? Parent()->Handle() : nullptr;
  params.WinClassName = ClassName();
}

win::HWND TWinControl::Handle() {
  if (handle_) return handle_;
  TCreateParams params{};
  CreateParams(params);
  handle_ = win::CreateWindowEx(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                                params.X, params.Y, params.Width, params.Height, params.WndParent, 0);
  if (!handle_)
    throw rtl::EInvalidOperation(rtl::Format("Error creating window of %s", {AnsiString(ClassName())}));
  // The user data and the replaced window procedure are what FindControl checks to map a window
  // back to its control.
  win::SetWindowLongPtr(handle_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
  win::SetWindowLongPtr(handle_, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&TWinControl::WindowProc));
  return handle_;
}

void TWinControl::DestroyHandle() {
  // Children's windows are destroyed before this control's own.
  for (TControl* c : controls_)
    if (c->Is<TWinControl>()) static_cast<TWinControl*>(c)->DestroyHandle();
  if (!handle_) return;
  win::DestroyWindow(handle_);
  handle_ = nullptr;
}

TWinControl* TWinControl::FindControl(win::HWND handle) {
  // A window whose procedure is not WindowProc was not made by Handle, so its user data is not
  // read.
  if (!win::IsWindow(handle) ||
      win::GetWindowLongPtr(handle, win::GWLP_WNDPROC) != reinterpret_cast<win::LONG_PTR>(&TWinControl::WindowProc))
    return nullptr;
  return reinterpret_cast<TWinControl*>(win::GetWindowLongPtr(handle, win::GWLP_USERDATA));
}

win::LRESULT TWinControl::WindowProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  TWinControl* control = FindControl(window);
  switch (message) {
    case win::BM_CLICK:
      // BM_CLICK presses only enabled controls and is fully handled here.
      if (control && control->Enabled()) control->Press();
      return 0;
    case win::WM_SETTEXT: {
      // The default handler stores the window text first; SetText then updates the control, and it
      // does nothing if the text already matches.
      win::LRESULT result = win::DefWindowProc(window, message, wParam, lParam);
      if (control) control->SetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
      return result;
    }
    case win::WM_CLOSE:
      // WM_CLOSE closes forms through Close and is swallowed for every other window.
      if (control && control->Is<TCustomForm>()) static_cast<TCustomForm*>(control)->Close();
      return 0;
  }
  return win::DefWindowProc(window, message, wParam, lParam);
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  DestroyHandle();  // the window is made again under the new parent when asked for
  TControl::SetParent(parent);
}

void TWinControl::TextChanged() {
  TControl::TextChanged();
  // Calls DefWindowProc directly rather than WindowProc, so updating the window text does not loop
  // back into SetText.
  if (handle_) win::DefWindowProc(handle_, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(Text().c_str()));
}

void TWinControl::VisibleChanged() {
  TControl::VisibleChanged();
  if (handle_) win::ShowWindow(handle_, Visible() ? win::SW_SHOW : win::SW_HIDE);
}

void TWinControl::EnabledChanged() {
  TControl::EnabledChanged();
  if (handle_) win::EnableWindow(handle_, Enabled());
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
  return controls_[index];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // Walks up from control, so a control also counts as containing itself.
  for (const TControl* c = control; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  // The child copies the parent's font and colour now if it inherits them.
  control->ParentFontChanged();
  control->ParentColorChanged();
  if (control->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  // Removing a control that is not a child does nothing.
  if (it == controls_.end()) return;
  controls_.erase(it);
  control->parent_ = nullptr;
  if (control->align_ != alNone) Realign();
}

void TWinControl::EnableAlign() {
  // Realigns only when the counter drops back to zero.
  if (--alignDisabled_ == 0) Realign();
}

void TWinControl::SetBorderWidth(int value) {
  if (value == borderWidth_) return;
  borderWidth_ = value;
  Realign();
}

void TWinControl::Realign() {
  // Skipped while alignment is held off, already running, loading or being destroyed; aligning_
  // stops a child's SetBounds from coming back in through RequestAlign.
  if (alignDisabled_ > 0 || aligning_ || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csDestroying))
    return;
  aligning_ = true;
  // The guard resets aligning_ even if the layout throws.
  ScopeGuard restore([this] { aligning_ = false; });
  AlignControls();
}

TRect TWinControl::AlignRect() const {
  TRect r = ClientRect();
  // Client rect 0,0,200,100 with border 4 gives 4,4,196,96.
  return Rect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_, r.Bottom - borderWidth_);
}

void TWinControl::AlignControls() {
  TRect r = AlignRect();
  auto placed = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == align && c->visible_) list.push_back(c);
    // Keeps the user's order: top-aligned controls sort by top, bottom-aligned ones by lower edge
    // with the largest first so that the lowest sits at the bottom, and likewise for left and
    // right; stable_sort keeps list order for ties.
    std::stable_sort(list.begin(), list.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case alTop: return a->top_ < b->top_;
        case alBottom: return a->top_ + a->height_ > b->top_ + b->height_;
        case alLeft: return a->left_ < b->left_;
        case alRight: return a->left_ + a->width_ > b->left_ + b->width_;
        default: return false;
      }
    });
    return list;
  };
  // Edges take space in a fixed order (top, bottom, left, right), so top and bottom bars span the
  // full width, left and right ones fill only the height between them, and client ones get what
  // remains.
  for (TControl* c : placed(alTop)) {
    // Rect 0,0,200,100 and a top control of height 20 give bounds 0,0,200,20, and the remaining
    // rect then starts at top 20.
    c->SetBounds(r.Left, r.Top, r.Width(), c->height_);
    r.Top += c->height_;
  }
  for (TControl* c : placed(alBottom)) {
    c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_);
    r.Bottom -= c->height_;
  }
  for (TControl* c : placed(alLeft)) {
    c->SetBounds(r.Left, r.Top, c->width_, r.Height());
    r.Left += c->width_;
  }
  for (TControl* c : placed(alRight)) {
    c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height());
    r.Right -= c->width_;
  }
  // Every client-aligned control gets the same remaining rectangle, so they overlap.
  for (TControl* c : placed(alClient)) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Each inheriting child copies the new font, and a child that is a TWinControl passes it on
  // through its own FontChanged.
  for (TControl* c : controls_) c->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* c : controls_) c->ParentColorChanged();
}

void TWinControl::BoundsChanged() {
  TControl::BoundsChanged();
  // Moves the native window if one exists, then lays the children out in the new size.
  if (handle_) win::MoveWindow(handle_, Left(), Top(), Width(), Height(), win::TRUE);
  Realign();
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // Lists only the children whose owner is root.
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Layout was skipped while csLoading was set, so it runs here once loading ends.
  Realign();
}

// --- painting controls ---

void TGraphicControl::Construct(TComponent* owner) {
  TControl::Construct(owner);
  canvas_ = TCanvas::Create();
}

void TGraphicControl::Destroy() {
  // The canvas is freed after the base teardown.
  TControl::Destroy();
  FreeAndNil(canvas_);
}

// The canvas as a paint starts: the control's font, a solid brush in its colour.
static void PrepareCanvas(TCanvas* canvas, TControl* control) {
  // The font is copied before every paint, so later font changes show on the next one.
  canvas->Font()->Assign(control->Font());
  canvas->Brush()->Color = control->Color();
  canvas->Brush()->Style = bsSolid;
}

void TGraphicControl::Repaint() {
  PrepareCanvas(canvas_, this);
  Paint();
}

// Paints at once headless; with a display the screen repaints the control.
static void InvalidateControl(TControl* control, const std::function<void()>& repaint) {
  // Nothing is painted during loading or destruction.
  if (control->ComponentState().Contains(csLoading) || control->ComponentState().Contains(csDestroying)) return;
  if (display::Active())
    display::Invalidate(control);
  else
    repaint();
}

void TGraphicControl::Invalidate() {
  // Repaint only runs when there is no active display.
  InvalidateControl(this, [this]() { Repaint(); });
}

void TCustomControl::Construct(TComponent* owner) {
  TWinControl::Construct(owner);
  canvas_ = TCanvas::Create();
}

void TCustomControl::Destroy() {
  TWinControl::Destroy();
  FreeAndNil(canvas_);
}

void TCustomControl::Repaint() {
  PrepareCanvas(canvas_, this);
  Paint();
}

void TCustomControl::Invalidate() {
  InvalidateControl(this, [this]() { Repaint(); });
}

}  // namespace vcl
